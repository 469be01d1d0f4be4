#pragma once
// Downloads of files other than catalogue answers: where a song's icon,
// backing track and lyric lie (its bucket folder in the song folder), the
// tasks that fetch them, and the update package.
#include <string>
#include <vector>

#include "catalogue/CatalogueJson.h"
#include "catalogue/DownloadTask.h"
#include "catalogue/SongItem.h"
#include "catalogue/TaskQueue.h"

struct CatalogueServers;

class CFileRequests {
  public:
    CFileRequests(std::wstring songFolder, const CatalogueServers& servers, CTaskQueue& tasks,
                  IDownloadTaskFinishListener* finish, const DownloadOptions& options);

    std::wstring BucketFolder(const std::wstring& songId) const;
    // The songs of an answer with their locations: local paths when their
    // files are on disk, else the servers' URLs; icons not on disk are
    // queued.
    void Resolve(const catalogue::RawSongList& list, std::vector<CSongItem>& songs);
    // Points the song at its icon file when on disk, else queues the icon
    // (once) and keeps the URL.
    void ResolveIcon(CSongItem& song, const std::wstring& iconUrl);
    // A stored song whose icon is still a URL gets its icon queued.
    void RefreshStoredIcon(CSongItem& stored);
    // Takes an icon that arrived by its own task into a finished song.
    void AdoptIcon(CSongItem& song) const;
    // Queues a song's backing track and lyric (and its icon when no icon
    // task runs); false when a task for it exists or the queue refuses.
    bool QueueSong(const CSongItem& song);
    // Queues the update package (one at a time); `fileName` empty takes the
    // URL's file name and is set to it.
    bool QueueUpdatePackage(const std::wstring& url, const std::wstring& folder,
                            std::wstring& fileName);

  private:
    std::wstring songFolder_;
    const CatalogueServers& servers_;
    CTaskQueue& tasks_;
    IDownloadTaskFinishListener* finish_;
    const DownloadOptions& options_;
};
