#pragma once
// The program's message box and waiting dialog. The message box hands its
// parameters to its page handler through the language dictionary (the
// texts, the type and the style under fixed keys) and runs the markup
// dialog "DialogMessageBox" modally; the waiting dialog runs its job on a
// worker thread. Both run on the user-interface thread: a call from another
// thread is handed to the loop and waits there for the answer.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "pages/IShellDialogs.h"

class CLanguageDictionary;
namespace platform {
class UiLoop;
}

class CShellDialogs : public IShellDialogs {
  public:
    static constexpr const wchar_t* kMessageBoxDocument = L"DialogMessageBox";
    static constexpr const wchar_t* kText1Key = L"ml_Message_Text_1";
    static constexpr const wchar_t* kText2Key = L"ml_Message_Text_2";
    static constexpr const wchar_t* kTypeKey = L"ml_Message_Type";
    static constexpr const wchar_t* kStyleKey = L"ml_Message_Style";
    static constexpr int kNotShown = 2;

    // mainWindow gives the main window, or null while there is none;
    // skinFolder ends with '/'.
    CShellDialogs(platform::UiLoop& loop, CLanguageDictionary& dictionary,
                  std::function<CLayerDialog*()> mainWindow, std::wstring skinFolder);

    int ShowMessageBox(CLayerDialog* parent, int style, const std::wstring& text1,
                       const std::optional<std::wstring>& text2, int type, int x, int y) override;
    int RunWithWaitingDialog(const CWaitingWorker::Job& job, void* context,
                             const std::wstring& prompt, bool alternateBackground,
                             const platform::Rect& rect) override;

    // The program is ending: calls waiting on other threads give up with
    // kNotShown, so no thread that the exit joins stays blocked on the loop.
    void Close();

  private:
    // Runs show on the loop's thread and returns its result; kNotShown when
    // the loop ends first.
    int OnLoopThread(const std::function<int()>& show);
    platform::WindowId MainWindowId() const;

    platform::UiLoop& loop_;
    CLanguageDictionary& dictionary_;
    std::function<CLayerDialog*()> mainWindow_;
    std::wstring skinFolder_;
    std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
};
