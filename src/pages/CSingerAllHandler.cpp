#include "pages/CSingerAllHandler.h"

#include "catalogue/DownloadManager.h"
#include "pages/CSingerHandler.h"

CSongHandler::RequestSpec CSingerAllHandler::MakeRequest() const {
    const int songType = CSingerHandler::SongTypeOf(CSingerHandler::CurrentCategory());
    RequestSpec spec;
    spec.request = [songType](IDownloadManager& manager, std::wstring& name, int page, int pageSize,
                              Received& received) {
        return manager.RequestSongsByType(name, page, pageSize, songType, received.songs,
                                          received.lastPage, false);
    };
    spec.cacheName = [songType](IDownloadManager& manager, int page, int pageSize) {
        std::wstring name;
        manager.GetSongsByTypeCacheName(name, page, pageSize, songType);
        return name;
    };
    return spec;
}
