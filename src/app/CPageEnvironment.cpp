#include "app/CPageEnvironment.h"

#include "app/CMainDlg.h"
#include "app/MainApp.h"
#include "app/startup/CLanguageDictionary.h"
#include "pages/IHandler.h"
#include "platform/debug/DebugLog.h"
#include "platform/ui/UiLoop.h"
#include "ui/cml/CCmlController.h"
#include "ui/controls/IxSkinDialogHandler.h"

CPageEnvironment::CPageEnvironment(CCmlController& controller, CLanguageDictionary& dictionary,
                                   platform::UiLoop* loop)
    : controller_(controller), dictionary_(dictionary), loop_(loop) {}

IxSkinObject* CPageEnvironment::LoadPage(const std::wstring& name, IxSkinObject& parent,
                                         const platform::Rect& rect) {
    return controller_.LoadContent(controller_.DocumentPath(name), parent, rect);
}

std::wstring CPageEnvironment::LookUpText(const std::wstring& key) {
    return dictionary_.Lookup(key);
}

std::wstring CPageEnvironment::TakeText(const std::wstring& key) {
    return dictionary_.TakeOneShot(key);
}

int CPageEnvironment::ShowMessageBox(CLayerDialog*, int style, const std::wstring& text1,
                                     const std::optional<std::wstring>& text2, int type, int, int) {
    CMainApp* app = app_ ? app_ : GetMainApp();
    return app ? app->ShowMessageBox(style, text1, text2.value_or(std::wstring()), type)
               : CWaitingWorker::kResultCancel;
}

int CPageEnvironment::RunWithWaitingDialog(const CWaitingWorker::Job&, void*, const std::wstring&,
                                           bool, const platform::Rect&) {
    platform::DebugOutput("The waiting dialog is not part of this build yet.\n");
    return CWaitingWorker::kResultCancel;
}

IHandler* CPageEnvironment::MainHandler() {
    return window_ ? dynamic_cast<IHandler*>(window_->GetPageHandler()) : nullptr;
}

void CPageEnvironment::PostTask(std::function<void()> task) {
    if (loop_) {
        loop_->PostTask(std::move(task));
    }
}

bool CPageEnvironment::Exiting() {
    CMainApp* app = app_ ? app_ : GetMainApp();
    return app && app->exiting != 0;
}

void CPageEnvironment::SetMainWindow(CMainApp* app, CMainDlg* window) {
    app_ = app;
    window_ = window;
}
