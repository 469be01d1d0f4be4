#pragma once
// The shell's dialogs on a headless loop: a skin folder with the waiting
// dialog's pictures, the language dictionary the message box reads its
// parameters from, a main window, and the environment that builds the
// message box as the markup layer does (its controls, then the handler
// registered under its name, told once that the document is built) and
// records which dialogs are open.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/startup/CLanguageDictionary.h"
#include "pages/CRegisteredHandlers.h"
#include "pages/CShellDialogs.h"
#include "pages/IHandlerEnvironment.h"
#include "platform/clock/Clock.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UiLoop.h"
#include "support/TempDir.h"
#include "ui/cml/CCmlController.h"
#include "ui/cml/CCmlDictionaryLanguage.h"
#include "ui/controls/CUIDialog.h"
#include "ui/controls/IxUIDialogEnvironment.h"

namespace pages_test {

// Builds markup dialogs through the controller and keeps the open ones,
// newest last.
class DialogEnvironment : public IxUIDialogEnvironment {
  public:
    explicit DialogEnvironment(platform::UiLoop& loop) : loop_(loop) {}
    // Builds the documents with this controller instead (null: in code).
    CCmlController* controller = nullptr;
    bool LoadWindow(CUIDialog& dialog, const std::wstring& name) override;
    // Keeps the dialog and hands it to onOpen (once) from its modal loop.
    void RegisterDialog(CUIDialog& dialog) override;
    void UnregisterDialog(CUIDialog& dialog) override;
    void ShowMessage(std::intptr_t) override {}
    std::vector<CUIDialog*> open;
    std::function<void(CUIDialog&)> onOpen;
    // False: the message box's document cannot be built.
    bool buildable = true;

  private:
    platform::UiLoop& loop_;
};

// What the message box's handler reads: the dictionary, and the dialogs.
class DictionaryEnvironment : public IHandlerEnvironment {
  public:
    DictionaryEnvironment(CLanguageDictionary& dictionary, CShellDialogs*& dialogs)
        : dictionary_(dictionary), dialogs_(dialogs) {}
    IxSkinObject* LoadPage(const std::wstring&, IxSkinObject&, const platform::Rect&) override {
        return nullptr;
    }
    std::wstring LookUpText(const std::wstring& key) override { return dictionary_.Lookup(key); }
    std::wstring TakeText(const std::wstring& key) override { return dictionary_.TakeOneShot(key); }
    int ShowMessageBox(CLayerDialog* parent, int style, const std::wstring& text1,
                       const std::optional<std::wstring>& text2, int type, int x, int y) override {
        return dialogs_->ShowMessageBox(parent, style, text1, text2, type, x, y);
    }
    int RunWithWaitingDialog(const CWaitingWorker::Job& job, void* context,
                             const std::wstring& prompt, bool alternateBackground,
                             const platform::Rect& rect) override {
        return dialogs_->RunWithWaitingDialog(job, context, prompt, alternateBackground, rect);
    }
    IHandler* MainHandler() override { return nullptr; }
    void PostTask(std::function<void()>) override {}
    bool Exiting() override { return false; }

  private:
    CLanguageDictionary& dictionary_;
    CShellDialogs*& dialogs_;
};

class DialogsFixture : public ::testing::Test {
  protected:
    static constexpr platform::Rect kMainRect{100, 50, 900, 650};
    // The waiting dialog's background sizes.
    static constexpr int kBackgroundWidth = 320;
    static constexpr int kBackgroundHeight = 90;
    static constexpr int kAlternateWidth = 200;
    static constexpr int kAlternateHeight = 60;
    static constexpr int kAnimationSize = 40;
    static constexpr int kBarWidth = 240;
    static constexpr int kBarHeight = 12;

    DialogsFixture();
    ~DialogsFixture() override;

    // A PNG of one colour at name (relative to the skin folder).
    void Picture(const std::string& name, int width, int height);
    // Dialogs are built from the documents of tests/pages/fixture by the
    // markup controller.
    void UseMarkup();
    // Runs on the next dialog that opens, inside its modal loop, once it is
    // built and shown.
    void WhenOpen(std::function<void(CUIDialog&)> action);
    // Clicks the element named name of dialog at its centre.
    void Click(CUIDialog& dialog, const std::wstring& name);
    // The newest open dialog.
    CUIDialog& Newest();
    // Handles what is pending now.
    void Pump();

    testing_support::TempDir folder_;
    std::wstring skin_;
    platform::HeadlessBackend backend_;
    platform::MonotonicClock clock_;
    platform::UiLoop loop_{backend_, clock_};
    CLanguageDictionary dictionary_;
    std::unique_ptr<DialogEnvironment> environment_;
    CCmlDictionaryLanguage language_{dictionary_};
    CRegisteredHandlers handlers_;
    std::unique_ptr<CCmlController> controller_;
    std::unique_ptr<CxSkinDialog> main_;
    std::unique_ptr<CShellDialogs> dialogs_;
    CShellDialogs* dialogsPointer_ = nullptr;
    DictionaryEnvironment handlerEnvironment_{dictionary_, dialogsPointer_};
};

}  // namespace pages_test
