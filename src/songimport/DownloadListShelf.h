#pragma once
// The shelf of a data folder when the program is not running: its list of
// downloaded songs ("download/downloaditem.jsn") read once, and written
// again (beside, then renamed into place) after every song added.
#include <string>
#include <vector>

#include "songimport/SongShelf.h"

namespace songimport {

class DownloadListShelf final : public ISongShelf {
  public:
    // dataFolder ends with '/'.
    explicit DownloadListShelf(const std::wstring& dataFolder);

    // False when a list is there but cannot be read: adding to it would
    // lose the songs it holds.
    bool Usable() const { return readable_; }
    const std::wstring& Path() const { return path_; }

    bool HasSong(const std::wstring& songId) override;
    bool AddSong(const CSongItem& song) override;

  private:
    std::wstring path_;
    std::vector<CSongItem> songs_;
    bool readable_ = true;
};

}  // namespace songimport
