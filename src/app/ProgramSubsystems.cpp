#include "app/ProgramSubsystems.h"

#include <ctime>
#include <iostream>

#include "app/CDialogEnvironment.h"
#include "app/CMainWindowUpdateUi.h"
#include "app/CPageEnvironment.h"
#include "app/MainApp.h"
#include "catalogue/DownloadManager.h"
#include "catalogue/ResultMessageKeys.h"
#include "evaluation/Melody.h"
#include "evaluation/ScoreEngine.h"
#include "karaoke/HistoryService.h"
#include "karaoke/KaraokeSystem.h"
#include "karaoke/window/KaraokeWindowRunner.h"
#include "pages/CBaseHandler.h"
#include "pages/CDynamicClass.h"
#include "pages/CPageSettings.h"
#include "pages/CShellDialogs.h"
#include "pages/CTextBoxMenu.h"
#include "pages/HandlerRegistration.h"
#include "platform/clock/Clock.h"
#include "platform/debug/DebugLog.h"
#include "platform/folders/Folders.h"
#include "platform/text/Utf.h"
#include "platform/ui/UiBackends.h"
#include "platform/ui/UiLoop.h"
#include "ui/cml/CCmlController.h"
#include "ui/cml/CCmlDictionaryLanguage.h"
#include "ui/controls/CUIDialog.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/CxSkinMenu.h"

namespace {
// The data folder is the common application-data folder + "Vokari/"; the
// download manager is given the common folder and finds "Vokari/" in it.
std::wstring CommonFolderOf(const std::wstring& dataFolder) {
    std::wstring folder = dataFolder;
    while (!folder.empty() && folder.back() == L'/') {
        folder.pop_back();
    }
    const std::size_t slash = folder.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}
}  // namespace

// The windows need a display; without one the program says so in one line
// and ends (the tests and tools that want no display ask for the headless
// backend by name).
bool ProgramSubsystems::StartDrawing() {
    auto backend = platform::OpenUiBackend();
    if (backend->Kind() == platform::UiBackendKind::Headless && !platform::HeadlessRequested()) {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            std::cerr << "Vokari: no display to open the window on (DISPLAY is not set)."
                      << std::endl;
        } else {
            std::cerr << "Vokari: cannot open the display \"" << display << "\"." << std::endl;
        }
        return false;
    }
    backend_ = std::move(backend);
    loop_ = std::make_unique<platform::UiLoop>(*backend_, platform::SystemClock());
    platform::SetDisplayLostHandler([] {
        if (CMainApp* app = GetMainApp()) {
            app->EndWithoutDisplay();
        }
    });
    termination_.Start([this](int) { RequestExit(); });
    return true;
}

void ProgramSubsystems::StopDrawing() {
    platform::SetDisplayLostHandler({});
    termination_.Stop();
    loop_.reset();
    backend_.reset();
}

// Runs on the signal watch's thread. Before the main window (a message box
// of the start-up may be open) every loop is ended and the main window
// never opens; the start-up then ends the ordinary way.
void ProgramSubsystems::RequestExit() {
    platform::UiLoop* window = windowLoop_.load();
    if (window != nullptr &&
        window->Post(mainWindow_.load(), platform::msg::kCommand, CMainDlg::kCmdExit)) {
        return;
    }
    exitRequested_ = true;
    if (platform::UiLoop* loop = loop_.get()) {
        loop->PostTask([loop] { loop->Quit(); });
    }
}

ProgramSubsystems::ProgramSubsystems(std::wstring programFolder)
    : programFolder_(std::move(programFolder)) {
    if (programFolder_.empty()) {
        programFolder_ = platform::ProgramFolder();
    }
    if (!programFolder_.empty() && programFolder_.back() != L'/') {
        programFolder_ += L'/';
    }
}

ProgramSubsystems::~ProgramSubsystems() {
    // Nothing the toolkit keeps process-wide may point into this object.
    ReleaseMarkupController();
    StopDrawing();
}

// The application object asks for the configured culture and then for the
// fallback itself, and reports when neither loads; a failed load leaves no
// half-filled dictionary behind.
bool ProgramSubsystems::LoadDictionary(const std::wstring& culture) {
    auto dictionary = std::make_unique<CLanguageDictionary>(programFolder_);
    if (!dictionary->LoadCulture(culture)) {
        return false;
    }
    dictionary_ = std::move(dictionary);
    // The controls pick their default font family by the culture.
    CxSkinCtrl::SetUiCulture(culture);
    return true;
}
std::wstring ProgramSubsystems::LookUpText(const std::wstring& key) {
    return dictionary_ ? dictionary_->Lookup(key) : std::wstring();
}
void ProgramSubsystems::FreeDictionary() {
    dictionary_.reset();
}

void ProgramSubsystems::ShowPlainMessageBox(const std::wstring& text) {
    std::cerr << platform::ToUtf8(text) << std::endl;
}

int ProgramSubsystems::ShowMessageBox(int, const std::wstring& text1, const std::wstring& text2,
                                      int) {
    std::cerr << platform::ToUtf8(text1);
    if (!text2.empty()) {
        std::cerr << " (" << platform::ToUtf8(text2) << ")";
    }
    std::cerr << std::endl;
    return 1;
}

// A controller whose skin has no dictionary list is still made: it builds
// nothing, and the main window then ends at once.
bool ProgramSubsystems::CreateMarkupController() {
    if (!dictionary_) {
        return false;
    }
    language_ = std::make_unique<CCmlDictionaryLanguage>(*dictionary_);
    CxSkinCtrl::SetLanguage(language_.get());
    controller_ = std::make_unique<CCmlController>(programFolder_ + L"Skin/Vokari/",
                                                   language_.get(), &handlers_);
    pages::RegisterHandlers();
    environment_ = std::make_unique<CDialogEnvironment>(*controller_);
    environment_->SetMessageShower(
        [this](std::intptr_t resultCode) { ShowResultMessage(resultCode); });
    CUIDialog::SetEnvironment(environment_.get());
    pageEnvironment_ = std::make_unique<CPageEnvironment>(*controller_, *dictionary_, loop_.get());
    CBaseHandler::SetEnvironment(pageEnvironment_.get());
    CTextBoxMenu::SetBuilder([this](CxSkinMenu& menu, const std::wstring& document) {
        return controller_->LoadWindow(controller_->DocumentPath(document), &menu, nullptr);
    });
    // From here on message boxes are the skinned ones, when there is a skin
    // to build them from; otherwise they stay on the plain channel.
    if (loop_ && !controller_->IsInert()) {
        shellDialogs_ = std::make_unique<CShellDialogs>(
            *loop_, *dictionary_, [this]() -> CLayerDialog* { return window_; },
            controller_->SkinFolder());
        if (CMainApp* app = GetMainApp()) {
            app->SetShellDialogs(shellDialogs_.get());
        }
    }
    return true;
}

void ProgramSubsystems::ReleaseMarkupController() {
    if (CMainApp* app = GetMainApp()) {
        app->SetShellDialogs(nullptr);
    }
    shellDialogs_.reset();
    CTextBoxMenu::SetBuilder({});
    CBaseHandler::SetEnvironment(nullptr);
    pageEnvironment_.reset();
    CUIDialog::SetEnvironment(nullptr);
    environment_.reset();
    controller_.reset();
    CxSkinCtrl::SetLanguage(nullptr);
    language_.reset();
}

void ProgramSubsystems::ShutdownSkinToolkit() {
    CxSkinImageCache::Instance().Clear();
    for (const std::wstring& name : CDynamicClass::RegisteredNames()) {
        CDynamicClass::Unregister(name);
    }
}

bool ProgramSubsystems::CreateVersionManager() {
    CMainApp* app = GetMainApp();
    if (app == nullptr) {
        platform::DebugOutput("The version manager needs the application object.\n");
        return false;
    }
    update_ = std::make_unique<CProgramUpdate>(*app, *OpenDownloadManager(app->DataFolder()));
    return true;
}
// Past a pending update, the newest version is asked for in the background:
// the main window opens without waiting for the server.
bool ProgramSubsystems::FinishPendingUpdate() {
    if (!update_) {
        return false;
    }
    if (update_->Manager().CheckAtStart()) {
        return true;
    }
    update_->Manager().StartVersionCheck();
    return false;
}
void ProgramSubsystems::DestroyVersionManager() {
    update_.reset();
}

void ProgramSubsystems::ClearCatalogueCache(const std::wstring& dataFolder) {
    GetDownloadManager(CommonFolderOf(dataFolder))->ClearListCache();
}
void ProgramSubsystems::ReleaseDownloaderManager() {
    if (update_) {
        update_->Manager().StopVersionCheck();  // it asks the manager
    }
    if (IDownloadManager* manager = PeekDownloadManager()) {
        manager->ReleaseInstance();  // joins its workers
    }
}

namespace {
// The manager of the process is the catalogue's own class.
void PlugPerformances(IDownloadManager* manager, IPerformanceStore* store) {
    if (auto* downloader = dynamic_cast<CDownloaderManager*>(manager)) {
        downloader->SetPerformanceStore(store);
    }
}
}  // namespace

IDownloadManager* ProgramSubsystems::OpenDownloadManager(const std::wstring& dataFolder) {
    IDownloadManager* manager = GetDownloadManager(CommonFolderOf(dataFolder));
    PlugPerformances(manager, performances_.get());
    return manager;
}

KaraokeSystemSeams ProgramSubsystems::ComposeKaraokeSeams() {
    KaraokeSystemSeams seams;
    AddHistorySeams(seams);
    // A lyric file without a melody still plays; the performance is then
    // simply not scored against one.
    seams.loadMelody = [](const std::wstring& lyricPath) {
        if (!GetMelody().Load(lyricPath)) {
            platform::DebugOutput(L"No melody in " + lyricPath + L"\n");
        }
    };
    seams.deleteMelody = [] { GetMelody().Clear(); };
    seams.showMessage = [this](const std::wstring& message) { ShowPlainMessageBox(message); };
    // The karaoke window opens on the drawing layer's loop.
    if (loop_ != nullptr) {
        AddKaraokeWindowSeams(seams, *loop_);
    }
    return seams;
}

int ProgramSubsystems::KaraokeSystemStartup(const std::wstring& historyRoot) {
    SetKaraokeSystemSeams(ComposeKaraokeSeams());
    const int result = ::KaraokeSystemStartup(historyRoot);
    if (CHistorySealer* sealer = GetHistorySealer()) {
        performances_ = std::make_unique<CHistoryPerformanceStore>(*sealer);
        // The cache expiry of start-up may have created the manager already.
        PlugPerformances(PeekDownloadManager(), performances_.get());
    }
    return result;
}
int ProgramSubsystems::KaraokeSystemShutdown() {
    // The store pages through the sealer, which shut-down deletes; the
    // manager itself may live on until its own release.
    if (performances_) {
        PlugPerformances(PeekDownloadManager(), nullptr);
        performances_.reset();
    }
    const int result = ::KaraokeSystemShutdown();
    // The seams point into this object; none may outlive it.
    SetKaraokeSystemSeams({});
    return result;
}

// The network error message of a result code, centred on the main window.
void ProgramSubsystems::ShowResultMessage(std::intptr_t resultCode) {
    CMainApp* app = GetMainApp();
    if (!app || !dictionary_) {
        return;
    }
    const ResultMessageKeys keys = ResultMessageKeysFor(static_cast<int>(resultCode));
    std::optional<std::wstring> text;
    if (keys.textKey) {
        text = dictionary_->Lookup(keys.textKey);
    }
    platform::DebugOutput(L"Failure " + std::to_wstring(resultCode) + L" shown: " +
                          dictionary_->Lookup(keys.titleKey) + L"\n");
    app->ShowMessageBox(nullptr,
                        text ? CBaseHandler::kStyleTitleAndText : CBaseHandler::kStyleMessage,
                        dictionary_->Lookup(keys.titleKey), text, CBaseHandler::kTypeError, -1, -1);
}

CMainDlg::Hooks ProgramSubsystems::MainWindowHooks() {
    CMainDlg::Hooks hooks;
    hooks.checkVersion = [this] {
        if (update_) {
            update_->Manager().OnVersionTimer();
        }
    };
    // A started setup program replaces the program: the program ends.
    hooks.install = [this] {
        if (update_ && update_->Manager().Install()) {
            RequestExit();
        }
    };
    hooks.releaseDownloadManager = [this] {
        // Threads the release joins may be waiting for a message box.
        if (shellDialogs_) {
            shellDialogs_->Close();
        }
        ReleaseDownloaderManager();
    };
    return hooks;
}

void ProgramSubsystems::RunMainWindow(CMainApp& app) {
    if (!loop_ || !environment_ || !pageEnvironment_ || exitRequested_) {
        return;
    }
    CMainDlg window(*loop_, app, MainWindowHooks());
    window_ = &window;
    environment_->SetMainWindow(&window);
    pageEnvironment_->SetMainWindow(&app, &window);
    CPageSettings::Install(app.Settings());
    if (window.Open()) {
        mainWindow_ = window.Window();
        windowLoop_ = loop_.get();
        // A request to end that came while the window was being built.
        if (exitRequested_) {
            RequestExit();
        }
        RunWithUpdateUi(app, window);
    }
    windowLoop_ = nullptr;
    mainWindow_ = 0;
    CPageSettings::Install(nullptr);
    pageEnvironment_->SetMainWindow(nullptr, nullptr);
    environment_->SetMainWindow(nullptr);
    window_ = nullptr;
}

// While the window runs, the self-update's offer, waiting dialog and
// requests go through it.
void ProgramSubsystems::RunWithUpdateUi(CMainApp& app, CMainDlg& window) {
    std::unique_ptr<CMainWindowUpdateUi> updateUi;
    if (update_) {
        updateUi = std::make_unique<CMainWindowUpdateUi>(
            *loop_, window.Window(), app,
            [this](const std::wstring& key, const std::wstring& text) {
                dictionary_->SetEntry(key, text);
            });
        update_->Relay().Attach(updateUi.get());
    }
    window.Run();
    if (update_) {
        update_->Relay().Attach(nullptr);
    }
}

// Activations are dropped until the main window runs.
void ProgramSubsystems::PostActivation(unsigned flags) {
    if (platform::UiLoop* loop = windowLoop_.load()) {
        loop->Post(mainWindow_.load(), CMainDlg::kSelfActivated, flags);
    }
}

std::int64_t ProgramSubsystems::Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}
