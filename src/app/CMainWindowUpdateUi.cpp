#include "app/CMainWindowUpdateUi.h"

#include <utility>

#include "app/MainApp.h"
#include "pages/CWaitingDialog.h"
#include "pages/CWaitingWorker.h"
#include "platform/ui/UiLoop.h"
#include "ui/controls/CUIDialog.h"
#include "update/UpdateMessages.h"

CMainWindowUpdateUi::CMainWindowUpdateUi(
    platform::UiLoop& loop, platform::WindowId mainWindow, CMainApp& app,
    std::function<void(const std::wstring&, const std::wstring&)> setText)
    : loop_(loop), mainWindow_(mainWindow), app_(app), setText_(std::move(setText)) {}

void CMainWindowUpdateUi::RunWaiting(std::wstring_view promptKey, bool progress,
                                     const std::function<void()>& job) {
    // The job is copied: the dialog may return before its worker ends.
    const CWaitingWorker::Job run = [slot = worker_, job](CWaitingWorker& worker) {
        slot->store(&worker);
        job();
        slot->store(nullptr);
        return true;
    };
    const std::wstring prompt = app_.LookUpText(std::wstring(promptKey));
    if (!progress) {
        app_.RunWithWaitingDialog(run, nullptr, prompt, false, {});
        return;
    }
    // The download's dialog shows a bar and the percentage.
    CWaitingDialog dialog(loop_, mainWindow_, app_.SkinFolder());
    dialog.SetPrompt(prompt);
    dialog.SetJob(run, nullptr);
    dialog.SetProgressMode(true);
    dialog.DoModal();
}

void CMainWindowUpdateUi::PostProgress(int percent) {
    // Called from the job, on the worker's own thread.
    if (CWaitingWorker* worker = worker_->load()) {
        worker->PostProgress(percent);
    }
}

void CMainWindowUpdateUi::PostInstall() {
    loop_.Post(mainWindow_, update::kMsgInstall);
}

void CMainWindowUpdateUi::PostDownloadFailed(int result) {
    loop_.Post(mainWindow_, update::kMsgDownloadFailed, 0, result);
}

void CMainWindowUpdateUi::PostVersionChecked() {
    loop_.Post(mainWindow_, update::kMsgVersionChecked);
}

int CMainWindowUpdateUi::ShowUpdateOffer(std::wstring_view /*version*/,
                                         std::wstring_view /*content*/, bool forced) {
    // The dialog's handler reads the version and its changes from the
    // version manager, and its buttons from the message type.
    setText_(L"ml_Message_Type", std::to_wstring(forced ? kTypeClose : kTypeYesNo));
    CUIDialog dialog(loop_, kOfferDocument, mainWindow_);
    if (loop_.IsWindow(mainWindow_)) {
        const platform::Rect r = loop_.GetRect(mainWindow_);
        dialog.SetPosition(r.left + kOfferX, r.top + kOfferY);
    }
    return dialog.DoModal();
}

int CMainWindowUpdateUi::ShowMessage(int style, std::wstring_view textKey, std::wstring_view detail,
                                     int type) {
    return app_.ShowMessageBox(style, app_.LookUpText(std::wstring(textKey)), std::wstring(detail),
                               type);
}
