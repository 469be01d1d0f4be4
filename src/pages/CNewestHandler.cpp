/*
 * Builds a paged song-list request for the handler's model: one callback asks the download manager
 * for a page, and another returns that page's cache name.
 */
#include "pages/CNewestHandler.h"

#include "catalogue/DownloadManager.h"

CNewestHandler::CNewestHandler(const wchar_t* name, const wchar_t* promptKey, int model)
    : CSongHandler(name, promptKey, true), model_(model) {}

CSongHandler::PageRequest CNewestHandler::MakeRequest() const {
    // Copied into a local so both callbacks capture the number by value, not the handler.
    const int model = model_;
    PageRequest plan;
    plan.request = [model](IDownloadManager& manager, std::wstring& name, int page, int pageSize,
                           Received& received) {
        return manager.RequestSongList(name, page, pageSize, model, received.songs,
                                       received.lastPage, false);
    };
    plan.cacheName = [model](IDownloadManager& manager, int page, int pageSize) {
        std::wstring name;
        manager.GetSongListCacheName(name, page, pageSize, model);
        return name;
    };
    return plan;
}
