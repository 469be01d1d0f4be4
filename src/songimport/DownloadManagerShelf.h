#pragma once
// The shelf inside the running program: the download manager's own list of
// downloaded songs, so that the pages hear of every song imported.
#include "catalogue/DownloadManager.h"
#include "songimport/SongShelf.h"

namespace songimport {

class DownloadManagerShelf final : public ISongShelf {
  public:
    explicit DownloadManagerShelf(CDownloaderManager& manager) : manager_(manager) {}

    bool HasSong(const std::wstring& songId) override;
    bool AddSong(const CSongItem& song) override;

  private:
    CDownloaderManager& manager_;
};

}  // namespace songimport
