/*
 * Connects markup dialogs to the program. Window documents load by name through the markup
 * controller, and registrations reach the main window only while one is set. Message ids go to an
 * optional shower, and nothing happens when none is set.
 */
#include "app/CDialogEnvironment.h"

#include "app/CMainDlg.h"
#include "ui/cml/CCmlController.h"

bool CDialogEnvironment::LoadWindow(CUIDialog& dialog, const std::wstring& name) {
    return controller_.LoadWindow(controller_.DocumentPath(name), &dialog, nullptr);
}

void CDialogEnvironment::RegisterDialog(CUIDialog& dialog) {
    if (main_) {
        main_->RegisterDialog(dialog);
    }
}

void CDialogEnvironment::UnregisterDialog(CUIDialog& dialog) {
    if (main_) {
        main_->UnregisterDialog(dialog);
    }
}

void CDialogEnvironment::ShowMessage(std::intptr_t id) {
    if (showMessage_) {
        showMessage_(id);
    }
}
