/*
 * Pages and deletes kept performances through the currently plugged-in store. Each call reads
 * store_ once into a local, so a concurrent SetStore cannot swap stores partway through a call.
 * Each performance becomes a song item of kind 1, and with no store the page is empty.
 */
#include "catalogue/KeptPerformances.h"

#include "catalogue/Paging.h"

std::vector<CSongItem> CKeptPerformances::Page(int page, int pageSize, bool& lastPage) {
    std::vector<CSongItem> all;
    if (IPerformanceStore* store = store_) {
        for (const auto& p : store->ListPerformances()) {
            CSongItem item;
            item.kind = 1;
            item.songId = p.songId;
            item.recordNumber = p.recordId;
            item.title = p.title;
            item.score = p.score;
            item.date = p.time;
            all.push_back(std::move(item));
        }
    }
    return catalogue::Page(all, page, pageSize, lastPage);
}

bool CKeptPerformances::Delete(const CSongItem& record) {
    IPerformanceStore* store = store_;
    return store != nullptr && store->DeletePerformance(record.recordNumber);
}

// Lists first and then deletes each record whose song id matches; failed deletions are ignored.
void CKeptPerformances::DeleteForSong(const std::wstring& songId) {
    IPerformanceStore* store = store_;
    if (store == nullptr) {
        return;
    }
    for (const auto& p : store->ListPerformances()) {
        if (p.songId == songId) {
            store->DeletePerformance(p.recordId);
        }
    }
}
