#pragma once
// The main window: a markup-loaded dialog holding the document "MainWindow",
// inside whose modal loop the whole life of the program happens. Besides
// the element messages of every markup dialog it takes the window commands
// (hide, minimise, restore, exit), the version timer, the install message,
// the activation sent by a later start of the program, and the desktop's
// requests to close, which all take the one exit path: open dialogs closed
// newest first, then the final exit command, which runs once.
#include <cstdint>
#include <functional>
#include <vector>

#include "pages/IMainHandler.h"
#include "ui/controls/CUIDialog.h"

class CMainApp;

class CMainDlg : public CUIDialog {
  public:
    // Window commands (message platform::msg::kCommand, wParam).
    static constexpr std::uintptr_t kCmdHide = main_window::kCmdHide;
    static constexpr std::uintptr_t kCmdMinimize = main_window::kCmdMinimize;
    static constexpr std::uintptr_t kCmdRestore = main_window::kCmdRestore;
    static constexpr std::uintptr_t kCmdExit = main_window::kCmdExit;
    static constexpr std::uintptr_t kCmdExitNow = main_window::kCmdExitNow;
    // 3000 ms after the window opens the version check runs once.
    static constexpr std::uintptr_t kVersionTimer = 1234;
    static constexpr unsigned kVersionTimerMs = 3000;
    // Install a downloaded update.
    static constexpr std::uint32_t kInstallMessage = 1136;
    // The version answer that the timer found missing has arrived: the
    // version check runs again.
    static constexpr std::uint32_t kVersionCheckedMessage = 1137;
    // A later start of the program: wParam its start flags.
    static constexpr std::uint32_t kSelfActivated = 0xC000;
    static constexpr const wchar_t* kDocument = L"MainWindow";

    // What the window runs that belongs to other subsystems; empty ones
    // are skipped.
    struct Hooks {
        std::function<void()> checkVersion;            // version timer
        std::function<void()> install;                 // install message
        std::function<void()> releaseDownloadManager;  // final exit command
    };

    CMainDlg(platform::UiLoop& loop, CMainApp& app, Hooks hooks);
    ~CMainDlg() override;

    // Opens the window (hidden when the start flags say so) and runs its
    // modal loop until the final exit command; the loop's result.
    int Run();

    // Markup dialogs opened while the main window runs; the exit command
    // closes them newest first.
    void RegisterDialog(CUIDialog& dialog);
    void UnregisterDialog(CUIDialog& dialog);
    const std::vector<CUIDialog*>& OpenDialogs() const { return dialogs_; }

  protected:
    void OnInitDialog() override;
    bool OnWindowMessage(const platform::Message& message, std::intptr_t& result) override;

  private:
    void OnCommand(std::uintptr_t command);
    void OnActivation(std::uintptr_t flags);
    void Restore();
    void CloseDialogsAndExit();
    void ExitNow();
    void Post(std::uint32_t id, std::uintptr_t wParam = 0);

    CMainApp& app_;
    Hooks hooks_;
    std::vector<CUIDialog*> dialogs_;
    bool built_ = false;
};
