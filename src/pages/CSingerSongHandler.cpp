/*
 * Serves one singer's songs or a search's results from one page. The singer reaches the page
 * through a static that is set just before the page is made, and a search key switches the page
 * into search mode. ShowMode writes the label, and the search box in search mode, on every
 * activation and refresh, while MakeRequest picks the request and the cache name by mode.
 */
#include "pages/CSingerSongHandler.h"

#include "catalogue/CatalogueNames.h"
#include "catalogue/DownloadManager.h"

namespace {
// Filled by SetNextSinger and emptied by the next page that is made.
std::wstring& NextSinger() {
    static std::wstring singer;
    return singer;
}
}  // namespace

void CSingerSongHandler::SetNextSinger(const std::wstring& singer) {
    NextSinger() = singer;
}

CSingerSongHandler::CSingerSongHandler()
    : CSongHandler(kName, L"ml_Song_Singer_Prompt", true), key_(NextSinger()) {
    // Cleared at once, so a page made later without a new SetNextSinger starts with an empty
    // singer.
    NextSinger().clear();
}

void CSingerSongHandler::SetSearchKey(const std::wstring& key) {
    // Nothing shown turns search mode off again once a key has been given.
    searchMode_ = true;
    key_ = key;
}

void CSingerSongHandler::OnActivate() {
    ShowMode();
    CSongHandler::OnActivate();
}

void CSingerSongHandler::Refresh() {
    // A search from the page itself arrives so, with a new key.
    ShowMode();
    CSongHandler::Refresh();
}

void CSingerSongHandler::ShowMode() {
    if (searchMode_) {
        SetControlText(L"SingerSongType", LookUpText(L"ml_Song_Search_Result"));
        SetControlText(kSearchBox, key_);
    } else {
        SetControlText(L"SingerSongType", key_);
    }
}

std::wstring CSingerSongHandler::Prompt() const {
    return LookUpText(searchMode_ ? L"ml_Song_Search_Prompt" : L"ml_Song_Singer_Prompt");
}

CSongHandler::PageRequest CSingerSongHandler::MakeRequest() const {
    // The request gets the key as it is, the cache name the escaped form; both are copied into the
    // closures so the plan does not depend on the page.
    const std::wstring key = key_;
    const std::wstring escaped = catalogue::EscapeText(key_);
    PageRequest plan;
    if (searchMode_) {
        plan.request = [key](IDownloadManager& manager, std::wstring& name, int page, int pageSize,
                             Received& received) {
            return manager.RequestSearchResult(name, page, pageSize, key, received.songs,
                                               received.lastPage, false);
        };
        plan.cacheName = [escaped](IDownloadManager& manager, int page, int pageSize) {
            std::wstring name;
            manager.GetSearchResultCacheName(name, page, pageSize, escaped);
            return name;
        };
        return plan;
    }
    plan.request = [key](IDownloadManager& manager, std::wstring& name, int page, int pageSize,
                         Received& received) {
        return manager.RequestSingerSongs(name, page, pageSize, key, received.songs,
                                          received.lastPage, false);
    };
    plan.cacheName = [escaped](IDownloadManager& manager, int page, int pageSize) {
        std::wstring name;
        manager.GetSingerSongsCacheName(name, page, pageSize, escaped);
        return name;
    };
    return plan;
}
