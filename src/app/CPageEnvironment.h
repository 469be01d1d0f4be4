#pragma once
// The program around the page handlers: pages built by the program's markup
// controller, texts from its dictionary, its message box, the main window's
// handler while the main window runs, and its loop.
#include "pages/IHandlerEnvironment.h"

class CCmlController;
class CLanguageDictionary;
class CMainApp;
class CMainDlg;

namespace platform {
class UiLoop;
}

class CPageEnvironment : public IHandlerEnvironment {
  public:
    CPageEnvironment(CCmlController& controller, CLanguageDictionary& dictionary,
                     platform::UiLoop* loop);

    IxSkinObject* LoadPage(const std::wstring& name, IxSkinObject& parent,
                           const platform::Rect& rect) override;
    std::wstring LookUpText(const std::wstring& key) override;
    std::wstring TakeText(const std::wstring& key) override;
    int ShowMessageBox(CLayerDialog* parent, int style, const std::wstring& text1,
                       const std::optional<std::wstring>& text2, int type, int x, int y) override;
    int RunWithWaitingDialog(const CWaitingWorker::Job& job, void* context,
                             const std::wstring& prompt, bool alternateBackground,
                             const platform::Rect& rect) override;
    IHandler* MainHandler() override;
    void PostTask(std::function<void()> task) override;
    bool Exiting() override;

    // While the main window runs.
    void SetMainWindow(CMainApp* app, CMainDlg* window);

  private:
    CCmlController& controller_;
    CLanguageDictionary& dictionary_;
    platform::UiLoop* loop_;
    CMainApp* app_ = nullptr;
    CMainDlg* window_ = nullptr;
};
