/*
 * Supplies the program's own song-page services and lets another implementation be installed in
 * their place. Get hands out the installed object while one is set, else a single function-local
 * instance. Each service reaches process-wide state: the handler environment, the page settings,
 * the catalogue client and the karaoke entry points. RunWithProgressDialog runs a job modally in a
 * waiting dialog over the main window.
 */
#include "pages/CSongPageServices.h"

#include "app/startup/AppSettings.h"
#include "catalogue/DownloadManager.h"
#include "pages/CBaseHandler.h"
#include "pages/CPageSettings.h"
#include "pages/CWaitingDialog.h"
#include "pages/IHandler.h"
#include "pages/IHandlerEnvironment.h"
#include "platform/folders/Folders.h"
#include "songimport/DownloadManagerShelf.h"
#include "ui/controls/CLayerDialog.h"

namespace {
// Holds the installed services; starts null, so Get falls back to the program's own until Install
// is called.
ISongPageServices*& Slot() {
    static ISongPageServices* services = nullptr;
    return services;
}
}  // namespace

void CSongPageServices::Install(ISongPageServices* services) {
    Slot() = services;
}

ISongPageServices& CSongPageServices::Get() {
    static CSongPageServices program;
    return Slot() ? *Slot() : program;
}

// While the environment reports the program exiting, only an existing client is looked up, so a
// new one is not created during shutdown.
IDownloadManager* CSongPageServices::Manager() {
    IHandlerEnvironment* environment = CBaseHandler::Environment();
    if (environment && environment->Exiting()) {
        return PeekDownloadManager();
    }
    return GetDownloadManager(platform::CommonDataFolder());
}

bool CSongPageServices::CacheEnabled() {
    const CAppSettings* settings = CPageSettings::Get();
    // No settings record reads as caching off.
    return settings && settings->cacheDownload != 0;
}

void CSongPageServices::StartKaraoke(const KaraokeSongInfo& song) {
    ::StartKaraoke(song);
}

void CSongPageServices::StartPlayback(int recordId) {
    ::StartPlayback(recordId);
}

std::wstring CSongPageServices::SkinFolder() {
    return platform::ProgramFolder() + L"Skin/Vokari/";
}

ISongPageServices::ImportPlace CSongPageServices::SongImportPlace() {
    // Only the concrete catalogue client has a song folder and shelf; any other manager, or none,
    // gives an empty import place.
    auto* manager = dynamic_cast<CDownloaderManager*>(Manager());
    if (!manager) {
        return {};
    }
    return {manager->SongFolder(), std::make_shared<songimport::DownloadManagerShelf>(*manager)};
}

std::optional<int> CSongPageServices::RunWithProgressDialog(const CWaitingWorker::Job& job,
                                                            const std::wstring& prompt) {
    // Each link from the environment to the main handler, its window and that window's loop may be
    // missing; any gap means no dialog and nullopt.
    IHandlerEnvironment* environment = CBaseHandler::Environment();
    IHandler* main = environment ? environment->MainHandler() : nullptr;
    CLayerDialog* window = main ? main->GetWindow() : nullptr;
    if (!window || !window->Loop()) {
        return std::nullopt;
    }
    CWaitingDialog dialog(*window->Loop(), window->Window(), SkinFolder());
    dialog.SetPrompt(prompt);
    // The job gets a null context.
    dialog.SetJob(job, nullptr);
    dialog.SetProgressMode(true);
    // The modal result is the worker's code: 1 when the job succeeded, 2 otherwise or when
    // cancelled.
    return dialog.DoModal();
}
