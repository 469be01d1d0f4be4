/*
 * Turns the history sealer's list of kept performances into performance records, one per history
 * entry in the sealer's order, and deletes a record by passing its id to the sealer.
 */
#include "app/HistoryPerformanceStore.h"

#include "karaoke/CHistorySealer.h"

std::vector<PerformanceRecord> CHistoryPerformanceStore::ListPerformances() {
    std::vector<PerformanceRecord> records;
    for (const HistoryEntry& e : sealer_.GetHistoryList()) {
        PerformanceRecord r;
        r.recordId = e.recordId;
        r.title = e.musicTitle;
        r.songId = e.songId;
        r.score = e.totalScore;
        // The karaoke time is copied field by field, year down to second.
        r.time = SongDate{e.karaokeTime.year, e.karaokeTime.month,  e.karaokeTime.day,
                          e.karaokeTime.hour, e.karaokeTime.minute, e.karaokeTime.second};
        records.push_back(std::move(r));
    }
    return records;
}

bool CHistoryPerformanceStore::DeletePerformance(std::uint32_t recordId) {
    // The result is whatever the sealer reports for that id.
    return sealer_.DeleteRecord(recordId);
}
