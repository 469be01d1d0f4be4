#include "pages/CSongPageServices.h"

#include "app/startup/AppSettings.h"
#include "catalogue/DownloadManager.h"
#include "pages/CBaseHandler.h"
#include "pages/CPageSettings.h"
#include "pages/IHandlerEnvironment.h"
#include "platform/folders/Folders.h"

namespace {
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

IDownloadManager* CSongPageServices::Manager() {
    IHandlerEnvironment* environment = CBaseHandler::Environment();
    if (environment && environment->Exiting()) {
        return PeekDownloadManager();
    }
    return GetDownloadManager(platform::CommonDataFolder());
}

bool CSongPageServices::CacheEnabled() {
    const CAppSettings* settings = CPageSettings::Get();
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
