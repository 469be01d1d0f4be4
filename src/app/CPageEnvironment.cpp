/*
 * Gives pages their access to the program. Page content loads through the markup controller into a
 * parent object, and text comes from the language dictionary. Message boxes and waiting dialogs go
 * to the application object, and tasks are posted to the UI loop. SetMainWindow supplies the
 * application and window. Before that, the application falls back to GetMainApp() and there is no
 * main handler.
 */
#include "app/CPageEnvironment.h"

#include "app/CMainDlg.h"
#include "app/MainApp.h"
#include "app/startup/CLanguageDictionary.h"
#include "pages/IHandler.h"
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

int CPageEnvironment::ShowMessageBox(CLayerDialog* parent, int style, const std::wstring& text1,
                                     const std::optional<std::wstring>& text2, int type, int x,
                                     int y) {
    // With no application object at all, CWaitingWorker::kResultCancel is returned and nothing is
    // shown.
    CMainApp* app = app_ ? app_ : GetMainApp();
    return app ? app->ShowMessageBox(parent, style, text1, text2, type, x, y)
               : CWaitingWorker::kResultCancel;
}

int CPageEnvironment::RunWithWaitingDialog(const CWaitingWorker::Job& job, void* context,
                                           const std::wstring& prompt, bool alternateBackground,
                                           const platform::Rect& rect) {
    CMainApp* app = app_ ? app_ : GetMainApp();
    return app ? app->RunWithWaitingDialog(job, context, prompt, alternateBackground, rect)
               : CWaitingWorker::kResultCancel;
}

IHandler* CPageEnvironment::MainHandler() {
    // Null when no main window is set or its page handler is not an IHandler.
    return window_ ? dynamic_cast<IHandler*>(window_->GetPageHandler()) : nullptr;
}

void CPageEnvironment::PostTask(std::function<void()> task) {
    // Without a loop the task is dropped, not run.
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
