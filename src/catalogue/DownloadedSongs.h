#pragma once
// The list of downloaded songs, kept in "downloaditem.jsn". Lock order:
// this list's lock may be held while the task queue's is taken, never the
// other way round.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/SongItem.h"

class CDownloadedSongs {
  public:
    // Runs on a stored song under the list's lock (to queue its icon).
    using Refresh = std::function<void(CSongItem&)>;

    CDownloadedSongs(std::wstring songFolder, std::wstring path);

    const std::wstring& Path() const noexcept { return path_; }
    // Reads the file; a file that cannot be read is kept aside, songs
    // whose files lie outside the song folder are left out.
    void Load();
    bool InsideSongFolder(const std::wstring& path) const;

    std::vector<CSongItem> Page(int page, int pageSize, bool& lastPage, const Refresh& refresh);
    bool Find(const std::wstring& songId, CSongItem& song, const Refresh& refresh);
    std::vector<CSongItem> Search(int page, int pageSize, const std::wstring& text, bool& lastPage);
    // Runs `then` under the list's lock when the song is not in the list;
    // false when it is, else what `then` returns.
    bool IfAbsent(const std::wstring& songId, const std::function<bool()>& then);
    // Adds the song (once) and writes the file. False when a song with its
    // id is listed already.
    bool Add(const CSongItem& song);
    // Takes the song out, deletes its music (and with `deleteAll` its
    // lyric) inside the song folder and writes the file. False when absent.
    bool Remove(const std::wstring& songId, bool deleteAll);

  private:
    bool Save();  // lock held

    std::wstring songFolder_;
    std::wstring path_;
    mutable std::mutex lock_;
    std::vector<CSongItem> songs_;
};
