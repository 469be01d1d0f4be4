#include "pages/CMyKTVHandler.h"

#include "catalogue/DownloadManager.h"

CSongHandler::RequestSpec CMyKTVHandler::MakeRequest() const {
    RequestSpec spec;
    spec.local = [](IDownloadManager& manager, Received& received) {
        return manager.GetPerformances(0, 0, received.songs, received.lastPage);
    };
    return spec;
}

bool CMyKTVHandler::DeleteSong(IDownloadManager& manager, const CSongItem& song) {
    return manager.DeletePerformance(song);
}
