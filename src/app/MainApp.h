#pragma once
// The application object: the first and last code of the Vokari program.
// It resolves the folders, reads the command line, keeps to one instance
// per user, loads the settings, runs the start-up steps in their fixed
// order and, once the main window has ended (or start-up has stopped
// early), undoes in mirror order exactly the steps that were reached.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppSeams.h"
#include "app/StartupSteps.h"
#include "app/startup/AppSettings.h"
#include "pages/CWaitingWorker.h"

namespace platform {
class SingleInstance;
}
class CLayerDialog;
class IShellDialogs;

class CMainApp {
  public:
    // Exit code when the drawing layer cannot start (no display).
    static constexpr int kExitNoDisplay = 1;

    struct Options {
        // Empty: the running program's folder.
        std::wstring programFolder;
        // Where the single-instance lock and socket live; empty: the
        // per-user temporary folder.
        std::wstring instanceFolder;
        // Flags the command line cannot set (start hidden, clean the data
        // folder), ORed in after parsing.
        unsigned extraStartFlags = 0;
    };

    explicit CMainApp(IAppSeams& seams);
    CMainApp(IAppSeams& seams, Options options);
    ~CMainApp();
    CMainApp(const CMainApp&) = delete;
    CMainApp& operator=(const CMainApp&) = delete;

    // The start-up sequence; args are the arguments after the program name.
    // Always false: the whole life of the program happens inside it.
    bool InitInstance(const std::vector<std::wstring>& args);
    // The shut-down sequence; returns the exit code (0, or kExitNoDisplay).
    int ExitInstance();
    // InitInstance, then ExitInstance.
    int Run(const std::vector<std::wstring>& args);
    // The display went away under the program (the session ended): the
    // settings are written, so that nothing is lost when the process ends
    // right after.
    void EndWithoutDisplay();

    const std::wstring& ProgramFolder() const { return programFolder_; }
    const std::wstring& SkinFolder() const { return skinFolder_; }
    const std::wstring& DataFolder() const { return dataFolder_; }
    const std::wstring& ProductName() const { return productName_; }
    unsigned StartFlags() const { return startFlags_; }
    const std::wstring& InstallerPath() const { return installerPath_; }
    CAppSettings* Settings() { return settings_.get(); }
    bool IsVista() const { return true; }

    // Dictionary text of a key (empty without a dictionary).
    std::wstring LookUpText(const std::wstring& key);
    // The message box centred on the screen (before the main window) or on
    // the main window.
    int ShowMessageBox(int style, const std::wstring& text1, const std::wstring& text2, int type);
    // The message box over parent (the main window when null), at offsets
    // x, y from the main window's top-left, or centred on its parent when
    // either is negative. Without text2 the previous second text stays.
    // Returns 1 close, 2 window closed or not shown, 6 yes, 7 no.
    int ShowMessageBox(CLayerDialog* parent, int style, const std::wstring& text1,
                       const std::optional<std::wstring>& text2, int type, int x, int y);
    // Runs job on a worker thread while the waiting dialog shows; 1 when it
    // returned true, 2 otherwise (and 2, without running it, before the
    // skinned dialogs exist).
    int RunWithWaitingDialog(const CWaitingWorker::Job& job, void* context,
                             const std::wstring& prompt, bool alternateBackground,
                             const platform::Rect& rect);
    // The skinned dialogs, once the window toolkit runs; until then message
    // boxes go to the plain channel of the seams.
    void SetShellDialogs(IShellDialogs* dialogs) { dialogs_ = dialogs; }

    int screenDpi = 96;
    std::atomic<int> mainWindowReady{0};
    std::atomic<int> exiting{0};

  private:
    void ResolveFolders();
    void StopListening();

    IAppSeams& seams_;
    Options options_;
    std::wstring programFolder_;
    std::wstring skinFolder_;
    std::wstring dataFolder_;
    std::wstring productName_ = L"Vokari";
    unsigned startFlags_ = 0;
    std::wstring installerPath_;
    std::unique_ptr<CAppSettings> settings_;
    std::unique_ptr<platform::SingleInstance> instance_;
    IShellDialogs* dialogs_ = nullptr;

    // How far the start-up got; the shut-down undoes only these.
    bool ownsInstance_ = false;
    bool drawingStarted_ = false;
    bool dictionaryCreated_ = false;
    bool markupCreated_ = false;
    bool versionManagerCreated_ = false;
    bool karaokeStarted_ = false;
    bool exited_ = false;
    int exitCode_ = 0;
};

// The running application object, or nullptr outside its lifetime.
CMainApp* GetMainApp();
