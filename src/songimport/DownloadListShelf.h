#pragma once
// The shelf of a data folder when the program is not running: its list of
// downloaded songs ("download/downloaditem.jsn") read once, and written
// again (beside, then renamed into place) at most once a second while songs
// are added, and when flushed. A song's files are in place before its record
// is added, so a record never names a missing file; a song whose record was
// lost with the process is simply imported again.
#include <chrono>
#include <string>
#include <vector>

#include "songimport/SongShelf.h"

namespace songimport {

class DownloadListShelf final : public ISongShelf {
  public:
    // dataFolder ends with '/'.
    explicit DownloadListShelf(const std::wstring& dataFolder);
    ~DownloadListShelf() override;
    DownloadListShelf(const DownloadListShelf&) = delete;
    DownloadListShelf& operator=(const DownloadListShelf&) = delete;

    // False when a list is there but cannot be read: adding to it would
    // lose the songs it holds.
    bool Usable() const { return readable_; }
    const std::wstring& Path() const { return path_; }

    bool HasSong(const std::wstring& songId) override;
    bool AddSong(const CSongItem& song) override;
    // Writes what was added since the last write; false when it cannot.
    bool Flush();

  private:
    std::wstring path_;
    std::vector<CSongItem> songs_;
    bool readable_ = true;
    bool dirty_ = false;
    std::chrono::steady_clock::time_point lastWrite_;
};

}  // namespace songimport
