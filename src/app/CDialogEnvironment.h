#pragma once
// The program's side of every markup dialog: documents are built by the
// program's markup controller, open dialogs are listed with the main window
// while it runs (dialogs opened before or after it are simply not listed),
// and a message number is shown by the program's message for it.
#include <functional>

#include "ui/controls/IxUIDialogEnvironment.h"

class CCmlController;
class CMainDlg;

class CDialogEnvironment : public IxUIDialogEnvironment {
  public:
    using MessageShower = std::function<void(std::intptr_t id)>;

    explicit CDialogEnvironment(CCmlController& controller) : controller_(controller) {}

    bool LoadWindow(CUIDialog& dialog, const std::wstring& name) override;
    void RegisterDialog(CUIDialog& dialog) override;
    void UnregisterDialog(CUIDialog& dialog) override;
    void ShowMessage(std::intptr_t id) override;

    void SetMainWindow(CMainDlg* window) { main_ = window; }
    CMainDlg* MainWindow() const { return main_; }
    void SetMessageShower(MessageShower shower) { showMessage_ = std::move(shower); }

  private:
    CCmlController& controller_;
    CMainDlg* main_ = nullptr;
    MessageShower showMessage_;
};
