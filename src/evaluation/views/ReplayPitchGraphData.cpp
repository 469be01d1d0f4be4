/*
 * Serves a performance kept in a folder. Load reads the score files and the results for the
 * panels; the queries then read the rows, events and volume track held in memory. Unlike live
 * data, a time outside the rows is clamped to the nearest row instead of being reported as none.
 */
#include "evaluation/views/ReplayPitchGraphData.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/folders/Folders.h"

#include "evaluation/views/GraphScale.h"

namespace evaluation::views {

ScoreReadResult ReplayPitchGraphData::Load(std::wstring_view folder) {
    const ScoreReadResult result = ReadScoreFiles(folder, files_);
    results_ = ResultValues{};
    // On failure the files and the results are left empty, so every query answers as it would for
    // a performance with no data.
    if (result != ScoreReadResult::kOk) {
        files_ = ScoreFileSet{};
        return result;
    }
    // The graph shows only the events the live count kept, but the panels
    // count every validated event of the report: read it again whole.
    std::string text;
    ScoreFileSet report;
    // If the track cannot be read, report stays empty and the results come from an empty set, yet
    // the call still returns kOk.
    if (platform::ReadWholeFile(std::wstring(folder) + kFeatureTrackFile, text)) {
        ParseFeatureTrack(text, report);
    }
    results_ = ResultValues::FromFiles(report);
    return result;
}

TimelineItem ReplayPitchGraphData::TimelineAt(int index) const {
    if (index < 0 || index >= TimelineCount()) {
        return {};
    }
    const ScoreRow& row = files_.rows[static_cast<std::size_t>(index)];
    return {row.timeMs, row.reference, row.sung};
}

EventItem ReplayPitchGraphData::EventAt(int index) const {
    if (index < 0 || index >= EventCount()) {
        return {};
    }
    const ScoreEvent& e = files_.events[static_cast<std::size_t>(index)];
    return {e.timeMs, e.type};
}

bool ReplayPitchGraphData::ItemAtTime(int timeMs, TimelineItem& item) const {
    if (files_.rows.empty()) {
        return false;
    }
    // A time before the first row reads row 0, and a time past the end reads the last row. For
    // example, 100000 ms with 1000 rows reads row 999.
    item = TimelineAt(std::clamp(timeMs / kItemMs, 0, TimelineCount() - 1));
    return true;
}

bool ReplayPitchGraphData::PresentItem(int positionMs, TimelineItem& item) const {
    return ItemAtTime(positionMs, item);
}

int ReplayPitchGraphData::CountedEvents(int positionMs) const {
    int counted = 0;
    for (const ScoreEvent& e : files_.events) {
        TimelineItem item;
        // Only events of nonzero type that lie strictly before the position are counted, so an
        // event exactly at the position is not counted yet.
        if (e.type != 0 && e.timeMs < positionMs && ItemAtTime(e.timeMs, item) &&
            item.reference != kRestCode) {
            ++counted;
        }
    }
    return counted;
}

float ReplayPitchGraphData::Level(int positionMs) const {
    // The track is in time order: the first item at or after the position
    // follows the one wanted.
    const auto after =
        std::lower_bound(files_.volume.begin(), files_.volume.end(), positionMs,
                         [](const VolumePoint& v, int time) { return v.timeMs < time; });
    // With volume points at 0, 16 and 32 ms, position 20 finds 32 and returns the level at 16.
    // Position 16 finds 16 itself and returns the level at 0. A position at or before the first
    // point returns 0.
    return after == files_.volume.begin() ? 0.0f : std::prev(after)->level;
}

int ReplayPitchGraphData::HighestCode() const {
    int highest = kRestCode;
    for (const ScoreRow& row : files_.rows) {
        if (row.reference >= kLowestNote) {
            highest = std::max(highest, row.reference);
        }
    }
    return highest;
}

}  // namespace evaluation::views
