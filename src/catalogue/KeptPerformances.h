#pragma once
// The kept performances as the download manager pages and deletes them,
// through whatever history is plugged in.
#include <atomic>
#include <string>
#include <vector>

#include "catalogue/SongItem.h"

class CKeptPerformances {
  public:
    explicit CKeptPerformances(IPerformanceStore* store) : store_(store) {}

    // Null: no history, no performances. The store must outlive its use.
    void SetStore(IPerformanceStore* store) noexcept { store_ = store; }
    std::vector<CSongItem> Page(int page, int pageSize, bool& lastPage);
    bool Delete(const CSongItem& record);
    // Deletes every performance of the song.
    void DeleteForSong(const std::wstring& songId);

  private:
    std::atomic<IPerformanceStore*> store_{nullptr};
};
