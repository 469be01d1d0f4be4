#pragma once
// The program's own wiring of the start-up steps that belong to other
// subsystems: the real step where the subsystem is part of the program,
// otherwise a report that it is missing. No missing step pretends to
// succeed, so the start-up ends at the first one that is needed. Message
// boxes go to stderr until the window toolkit exists.
#include <atomic>
#include <memory>

#include "app/AppSeams.h"
#include "app/CMainDlg.h"
#include "app/HistoryPerformanceStore.h"
#include "app/ProgramUpdate.h"
#include "app/startup/CLanguageDictionary.h"
#include "catalogue/DownloadManager.h"
#include "karaoke/KaraokeSystem.h"
#include "pages/CRegisteredHandlers.h"
#include "platform/signals/TerminationWatch.h"
#include "platform/ui/UiTypes.h"

namespace platform {
class UiBackend;
class UiLoop;
}  // namespace platform
class CCmlController;
class CCmlDictionaryLanguage;
class CDialogEnvironment;
class CPageEnvironment;
class CShellDialogs;

class ProgramSubsystems : public IAppSeams {
  public:
    // programFolder (ending with '/') holds "lang/"; empty means the folder
    // of the running program.
    explicit ProgramSubsystems(std::wstring programFolder = {});
    ~ProgramSubsystems() override;

    bool StartDrawing() override;
    void StopDrawing() override;
    bool LoadDictionary(const std::wstring& culture) override;
    std::wstring LookUpText(const std::wstring& key) override;
    void FreeDictionary() override;
    void ShowPlainMessageBox(const std::wstring& text) override;
    int ShowMessageBox(int style, const std::wstring& text1, const std::wstring& text2,
                       int type) override;
    bool CreateMarkupController() override;
    void ReleaseMarkupController() override;
    void ShutdownSkinToolkit() override;
    bool CreateVersionManager() override;
    bool FinishPendingUpdate() override;
    void DestroyVersionManager() override;
    void ClearCatalogueCache(const std::wstring& dataFolder) override;
    void ReleaseDownloaderManager() override;
    int KaraokeSystemStartup(const std::wstring& historyRoot) override;
    int KaraokeSystemShutdown() override;
    void RunMainWindow(CMainApp& app) override;
    void PostActivation(unsigned flags) override;
    std::int64_t Now() override;

    // The karaoke subsystem's steps as the program has them: the history
    // (load, replay, sealing at shut-down), the reference melody and the
    // message box.
    KaraokeSystemSeams ComposeKaraokeSeams();

    // The process's catalogue client (GetDownloadManager of the data
    // folder), which pages and deletes the kept performances of the history
    // while the karaoke subsystem runs; it is unplugged from them before
    // the history sealer goes at shut-down.
    IDownloadManager* OpenDownloadManager(const std::wstring& dataFolder);

    // The self-update, while the version manager exists; the main window
    // attaches its user interface to its Relay().
    CProgramUpdate* Update() { return update_.get(); }

    // The loaded dictionary, or null.
    const CLanguageDictionary* Dictionary() const { return dictionary_.get(); }
    // The user-interface loop once the drawing layer started, or null.
    platform::UiLoop* Loop() const { return loop_.get(); }

  private:
    // The main window's hooks into the subsystems it does not own.
    CMainDlg::Hooks MainWindowHooks();
    // The message of a failed request's result code (element message 1135
    // without an element).
    void ShowResultMessage(std::intptr_t resultCode);
    // Runs the main window's loop with the self-update's user interface
    // attached to it.
    void RunWithUpdateUi(CMainApp& app, CMainDlg& window);
    // A request to end from the desktop: the main window's exit command,
    // or, before it runs, no main window at all.
    void RequestExit();
    // Gives every window the program's icon from the program folder.
    void SetWindowIcon();

    std::wstring programFolder_;
    std::unique_ptr<CLanguageDictionary> dictionary_;
    std::unique_ptr<CHistoryPerformanceStore> performances_;
    std::unique_ptr<CProgramUpdate> update_;

    // Drawing layer: the windowing backend and the user-interface loop.
    std::unique_ptr<platform::UiBackend> backend_;
    std::unique_ptr<platform::UiLoop> loop_;
    platform::TerminationWatch termination_;
    // Markup controller and what it builds with.
    std::unique_ptr<CCmlDictionaryLanguage> language_;
    CRegisteredHandlers handlers_;
    std::unique_ptr<CCmlController> controller_;
    std::unique_ptr<CDialogEnvironment> environment_;
    std::unique_ptr<CPageEnvironment> pageEnvironment_;
    std::unique_ptr<CShellDialogs> shellDialogs_;
    // The main window while it runs (user-interface thread).
    CMainDlg* window_ = nullptr;
    // Reached from the single-instance and signal threads: the loop that
    // runs the main window (null outside it) and the window.
    std::atomic<platform::UiLoop*> windowLoop_{nullptr};
    std::atomic<platform::WindowId> mainWindow_{0};
    std::atomic<bool> exitRequested_{false};
};
