/*
 * Lists every kept performance with one local request for page 0 with size 0, and deletes a
 * performance through the download manager.
 */
#include "pages/CMyKTVHandler.h"

#include "catalogue/DownloadManager.h"

CSongHandler::PageRequest CMyKTVHandler::MakeRequest() const {
    PageRequest plan;
    plan.local = [](IDownloadManager& manager, Received& received) {
        return manager.GetPerformances(0, 0, received.songs, received.lastPage);
    };
    return plan;
}

bool CMyKTVHandler::DeleteSong(IDownloadManager& manager, const CSongItem& song) {
    return manager.DeletePerformance(song);
}
