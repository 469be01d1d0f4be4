#include "app/MainApp.h"

#include "app/startup/CLanguageDictionary.h"
#include "app/startup/DriverProbe.h"
#include "pages/IShellDialogs.h"
#include "platform/clock/Clock.h"
#include "platform/debug/DebugLog.h"
#include "platform/folders/Folders.h"
#include "platform/instance/SingleInstance.h"
#include "platform/shell/ShellOpen.h"

namespace {

constexpr unsigned kInstallerDelayMs = 2000;
constexpr int kMessageBoxStyleError = 3;
constexpr int kMessageBoxStyleWarning = 4;

std::atomic<CMainApp*> theApp{nullptr};

}  // namespace

CMainApp* GetMainApp() {
    return theApp.load();
}

CMainApp::CMainApp(IAppSeams& seams) : CMainApp(seams, Options{}) {}

CMainApp::CMainApp(IAppSeams& seams, Options options)
    : seams_(seams), options_(std::move(options)) {
    theApp.store(this);
}

CMainApp::~CMainApp() {
    StopListening();
    CMainApp* self = this;
    theApp.compare_exchange_strong(self, nullptr);
}

std::wstring CMainApp::LookUpText(const std::wstring& key) {
    return seams_.LookUpText(key);
}

int CMainApp::ShowMessageBox(int style, const std::wstring& text1, const std::wstring& text2,
                             int type) {
    return ShowMessageBox(nullptr, style, text1, text2, type, -1, -1);
}

int CMainApp::ShowMessageBox(CLayerDialog* parent, int style, const std::wstring& text1,
                             const std::optional<std::wstring>& text2, int type, int x, int y) {
    if (dialogs_) {
        return dialogs_->ShowMessageBox(parent, style, text1, text2, type, x, y);
    }
    return seams_.ShowMessageBox(style, text1, text2.value_or(std::wstring()), type);
}

int CMainApp::RunWithWaitingDialog(const CWaitingWorker::Job& job, void* context,
                                   const std::wstring& prompt, bool alternateBackground,
                                   const platform::Rect& rect) {
    if (!dialogs_) {
        return CWaitingWorker::kResultCancel;
    }
    return dialogs_->RunWithWaitingDialog(job, context, prompt, alternateBackground, rect);
}

void CMainApp::ResolveFolders() {
    programFolder_ =
        options_.programFolder.empty() ? platform::ProgramFolder() : options_.programFolder;
    if (!programFolder_.empty() && programFolder_.back() != L'/') {
        programFolder_ += L'/';
    }
    std::wstring common = platform::CommonDataFolder();
    if (common.empty()) {
        common = programFolder_;
    }
    dataFolder_ = common + productName_ + L"/";
    if (!platform::MakeWholePath(dataFolder_)) {
        platform::DebugOutput(L"Cannot create the data folder " + dataFolder_ + L"\n");
    }
    skinFolder_ = programFolder_ + L"Skin/" + productName_ + L"/";
}

void CMainApp::StopListening() {
    if (instance_) {
        instance_->StopListening();
    }
}

bool CMainApp::InitInstance(const std::vector<std::wstring>& args) {
    // Folders and command line.
    ResolveFolders();
    const StartCommandLine commandLine = ParseCommandLine(args);
    startFlags_ = commandLine.flags | options_.extraStartFlags;
    installerPath_ = commandLine.installerPath;

    // One instance per user: a later start hands its flags to the
    // running one and ends.
    instance_ = std::make_unique<platform::SingleInstance>(productName_, options_.instanceFolder);
    switch (instance_->Acquire()) {
        case platform::SingleInstance::State::AnotherRuns:
            instance_->Notify(startFlags_ & ~kStartHidden);
            return false;
        case platform::SingleInstance::State::Owner:
            ownsInstance_ = true;
            instance_->Listen([this](std::uint32_t flags) { seams_.PostActivation(flags); });
            break;
        case platform::SingleInstance::State::Unavailable:
            // Not knowing about other instances must not stop this one.
            platform::DebugOutput("Single-instance check unavailable\n");
            ownsInstance_ = true;
            break;
    }

    // Installer mode.
    if ((startFlags_ & kRunInstaller) != 0 && !installerPath_.empty()) {
        platform::SleepMs(kInstallerDelayMs);
        platform::ShellOpen(installerPath_);
        return false;
    }

    // Quiet run: no window at all.
    if ((startFlags_ & kQuietRun) != 0) {
        if ((startFlags_ & kCleanDataFolder) != 0) {
            CleanDataFolder(dataFolder_);
        }
        return false;
    }

    // Drawing layer: without it there is no window to run, which the seam
    // reports.
    drawingStarted_ = seams_.StartDrawing();
    if (!drawingStarted_) {
        exitCode_ = kExitNoDisplay;
        return false;
    }

    // Settings.
    settings_ = std::make_unique<CAppSettings>(dataFolder_, programFolder_,
                                               CLanguageDictionary::DefaultCulture());
    settings_->Load();

    // Language dictionary: the configured culture, else English.
    dictionaryCreated_ = true;
    const std::wstring culture = settings_->language.empty() ? L"en-US" : settings_->language;
    if (!seams_.LoadDictionary(culture) && !seams_.LoadDictionary(L"en-US")) {
        seams_.ShowPlainMessageBox(L"Failed to find language resource!");
        return false;
    }

    // Markup controller.
    markupCreated_ = seams_.CreateMarkupController();

    // Sound-card driver.
    const int driver = ProbeDriver(programFolder_);
    if (driver == kDriverMissing || driver == kDriverTooOld) {
        const bool missing = driver == kDriverMissing;
        ShowMessageBox(
            missing ? kMessageBoxStyleError : kMessageBoxStyleWarning,
            LookUpText(missing ? L"ml_Error_Install_Driver" : L"ml_Error_Invalid_CPL_Driver"),
            LookUpText(L"ml_Message_Caption"), 0);
        return false;
    }

    // A pending update.
    versionManagerCreated_ = seams_.CreateVersionManager();
    if (versionManagerCreated_ && seams_.FinishPendingUpdate()) {
        seams_.ReleaseDownloaderManager();
        return false;
    }

    // Catalogue cache expiry.
    const std::int64_t now = seams_.Now();
    if (CatalogueCacheExpired(now, settings_->lastWebSyncTime)) {
        seams_.ClearCatalogueCache(dataFolder_);
        settings_->lastWebSyncTime = now;
    }

    // History root and the karaoke subsystem.
    const std::wstring historyRoot = dataFolder_ + L"KTV/";
    platform::MakeWholePath(historyRoot);
    karaokeStarted_ = seams_.KaraokeSystemStartup(historyRoot) == 0;

    // The main window, inside which the program lives.
    seams_.RunMainWindow(*this);
    return false;
}

int CMainApp::ExitInstance() {
    if (exited_) {
        return 0;
    }
    exited_ = true;
    // Nothing may reach the main window from another instance any more.
    StopListening();

    // Settings: written whenever they were created.
    if (settings_) {
        if (!settings_->Save()) {
            platform::DebugOutput(L"Cannot write " + settings_->DataFilePath() + L"\n");
        }
        settings_.reset();
    }
    // Version manager.
    if (versionManagerCreated_) {
        seams_.DestroyVersionManager();
        versionManagerCreated_ = false;
    }
    // Markup controller.
    if (markupCreated_) {
        seams_.ReleaseMarkupController();
    }
    // Dictionary.
    if (dictionaryCreated_) {
        seams_.FreeDictionary();
        dictionaryCreated_ = false;
    }
    // Cleaning the data folder, only by the instance that owns it.
    if (ownsInstance_ && (startFlags_ & kCleanDataFolder) != 0) {
        CleanDataFolder(dataFolder_);
    }
    // Skin toolkit, which only the markup controller's windows fill.
    if (markupCreated_) {
        seams_.ShutdownSkinToolkit();
        markupCreated_ = false;
    }
    // Karaoke subsystem.
    if (karaokeStarted_) {
        seams_.KaraokeSystemShutdown();
        karaokeStarted_ = false;
    }
    // Drawing layer.
    if (drawingStarted_) {
        seams_.StopDrawing();
        drawingStarted_ = false;
    }
    // The single-instance lock goes with the object.
    return exitCode_;
}

// Worker threads are not joined here: one may be waiting for the
// user-interface thread, which runs this; the files they write are renamed
// into place whole, so ending them loses nothing.
void CMainApp::EndWithoutDisplay() {
    exiting = 1;
    StopListening();
    if (settings_ && !settings_->Save()) {
        platform::DebugOutput(L"Cannot write " + settings_->DataFilePath() + L"\n");
    }
}

int CMainApp::Run(const std::vector<std::wstring>& args) {
    InitInstance(args);
    return ExitInstance();
}
