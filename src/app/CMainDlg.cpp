#include "app/CMainDlg.h"

#include <algorithm>

#include "app/MainApp.h"
#include "app/StartupSteps.h"
#include "pages/IMainHandler.h"
#include "platform/debug/DebugLog.h"
#include "ui/controls/IxSkinDialogHandler.h"
#include "ui/controls/IxUIDialogEnvironment.h"

namespace msg = platform::msg;

CMainDlg::CMainDlg(platform::UiLoop& loop, CMainApp& app, Hooks hooks)
    : CUIDialog(loop, kDocument), app_(app), hooks_(std::move(hooks)) {}

CMainDlg::~CMainDlg() {
    app_.mainWindowReady = 0;
}

int CMainDlg::Run() {
    if (!Open()) {
        return kIdCancel;
    }
    // Without its document the final exit command is already waiting: the
    // loop handles it before anything shows.
    if (built_ && (app_.StartFlags() & kStartHidden) == 0 && app_.exiting == 0) {
        ShowDialog(true);
    }
    const int result = Loop()->RunModal(Window());
    // A loop ended from outside (every loop quit) still takes the final
    // exit step, once.
    ExitNow();
    return result;
}

void CMainDlg::OnInitDialog() {
    app_.screenDpi = Loop()->HorizontalDpi();
    if (CAppSettings* settings = app_.Settings()) {
        SetTransparency(settings->uiTransparent, false);
    }
    IxUIDialogEnvironment* environment = Environment();
    const bool built = environment && environment->LoadWindow(*this, kDocument);
    if (!built) {
        platform::DebugOutput("The main window's markup cannot be loaded.\n");
        Post(msg::kCommand, kCmdExitNow);
        return;
    }
    built_ = true;
    if (GetPageHandler()) {
        GetPageHandler()->OnLoaded(*this);
    }
    PlaceWindow(Width(), Height());
    app_.mainWindowReady = 1;
    Loop()->SetTimer(Window(), kVersionTimer, kVersionTimerMs);
}

bool CMainDlg::OnWindowMessage(const platform::Message& m, std::intptr_t& result) {
    result = 0;
    switch (m.id) {
        case msg::kCommand:
            OnCommand(m.wParam);
            return true;
        case msg::kSysCommand:
            // The desktop's close (WM_DELETE_WINDOW) ends the program the
            // ordinary way, never by tearing the window down on the spot.
            if (m.wParam == msg::kScClose) {
                OnCommand(kCmdExit);
                return true;
            }
            return false;
        case msg::kTimer:
            if (m.wParam != kVersionTimer) {
                return false;
            }
            Loop()->KillTimer(Window(), kVersionTimer);
            [[fallthrough]];
        case kVersionCheckedMessage:
            if (hooks_.checkVersion && app_.exiting == 0) {
                hooks_.checkVersion();
            }
            return true;
        case kInstallMessage:
            if (hooks_.install && app_.exiting == 0) {
                hooks_.install();
            }
            return true;
        case kSelfActivated:
            OnActivation(m.wParam);
            return true;
        default:
            return CUIDialog::OnWindowMessage(m, result);
    }
}

void CMainDlg::OnCommand(std::uintptr_t command) {
    switch (command) {
        case kCmdHide:
            Loop()->Hide(Window());
            break;
        case kCmdMinimize:
            if (dialogs_.empty()) {
                Loop()->Minimize(Window());
            }
            break;
        case kCmdRestore:
            Restore();
            break;
        // Enter and Escape never reach here (skinned dialogs swallow them);
        // an OK or cancel sent to the main window ends the program the same
        // way as its exit command.
        case kIdOk:
        case kIdCancel:
        case kCmdExit:
            CloseDialogsAndExit();
            break;
        case kCmdExitNow:
            ExitNow();
            break;
        default:
            break;
    }
}

void CMainDlg::OnActivation(std::uintptr_t flags) {
    if ((flags & kQuietRun) != 0) {
        Post(msg::kCommand, kCmdExit);
        return;
    }
    Restore();
    // To the front without staying on top.
    Loop()->SetTopmost(Window(), true);
    Loop()->SetTopmost(Window(), false);
}

void CMainDlg::Restore() {
    if (auto* handler = dynamic_cast<IMainHandler*>(GetPageHandler())) {
        handler->Restore();
    }
    Loop()->Raise(Window());
    PaintWindow();
}

void CMainDlg::CloseDialogsAndExit() {
    // Newest first; a dialog that closes may take others with it, so each
    // is looked up again before it is told.
    while (!dialogs_.empty()) {
        CUIDialog* dialog = dialogs_.back();
        dialogs_.pop_back();
        if (dialog->IsOpen()) {
            dialog->ShowDialog(false);
            Loop()->Send(dialog->Window(), msg::kCommand, kIdCancel);
        }
    }
    Post(msg::kCommand, kCmdExitNow);
}

void CMainDlg::ExitNow() {
    if (app_.exiting.exchange(1) != 0) {
        return;
    }
    Loop()->KillTimer(Window(), kVersionTimer);
    if (hooks_.releaseDownloadManager) {
        hooks_.releaseDownloadManager();
    }
    EndDialog(kIdCancel);
}

void CMainDlg::RegisterDialog(CUIDialog& dialog) {
    if (&dialog != this && std::find(dialogs_.begin(), dialogs_.end(), &dialog) == dialogs_.end()) {
        dialogs_.push_back(&dialog);
    }
}

void CMainDlg::UnregisterDialog(CUIDialog& dialog) {
    dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), &dialog), dialogs_.end());
}

void CMainDlg::Post(std::uint32_t id, std::uintptr_t wParam) {
    Loop()->Post(Window(), id, wParam);
}
