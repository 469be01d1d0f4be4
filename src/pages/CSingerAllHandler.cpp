/*
 * Builds the request plan for every song of the current singer category. Both closures capture the
 * song type once, when the plan is made, so a later category change does not alter a plan already
 * handed to the loader.
 */
#include "pages/CSingerAllHandler.h"

#include "catalogue/DownloadManager.h"
#include "pages/CSingerHandler.h"

CSongHandler::PageRequest CSingerAllHandler::MakeRequest() const {
    const int songType = CSingerHandler::SongTypeOf(CSingerHandler::CurrentCategory());
    PageRequest plan;
    // The cache name below takes the same page, page size and song type as this request.
    plan.request = [songType](IDownloadManager& manager, std::wstring& name, int page, int pageSize,
                              Received& received) {
        return manager.RequestSongsByType(name, page, pageSize, songType, received.songs,
                                          received.lastPage, false);
    };
    plan.cacheName = [songType](IDownloadManager& manager, int page, int pageSize) {
        std::wstring name;
        manager.GetSongsByTypeCacheName(name, page, pageSize, songType);
        return name;
    };
    return plan;
}
