#pragma once
// The pitch graph's data of a kept performance: the rows, events and volume
// track that the score file readers rebuild from its folder.
#include <string_view>

#include "evaluation/ScoreFiles.h"
#include "evaluation/views/IPitchGraphData.h"
#include "evaluation/views/ResultValues.h"

namespace evaluation::views {

class ReplayPitchGraphData final : public IPitchGraphData {
  public:
    ReplayPitchGraphData() = default;
    // Data already read; the panel values come from its events as given.
    explicit ReplayPitchGraphData(ScoreFileSet files)
        : files_(std::move(files)), results_(ResultValues::FromFiles(files_)) {}

    // Reads the folder's score files (ReadScoreFiles); on a failure the
    // data is empty and the views show no evaluation.
    ScoreReadResult Load(std::wstring_view folder);
    const ScoreFileSet& Files() const { return files_; }
    // The values of the result panels; zero when the files were not read.
    const ResultValues& Results() const { return results_; }

    bool Live() const override { return false; }
    int TimelineCount() const override { return static_cast<int>(files_.rows.size()); }
    TimelineItem TimelineAt(int index) const override;
    int EventCount() const override { return static_cast<int>(files_.events.size()); }
    EventItem EventAt(int index) const override;
    // Clamped to the rows: none only when there are no rows.
    bool ItemAtTime(int timeMs, TimelineItem& item) const override;
    bool PresentItem(int positionMs, TimelineItem& item) const override;
    // Events of a non-zero type before the position whose row is not a rest.
    int CountedEvents(int positionMs) const override;
    // The last volume item before the position, 0 when there is none.
    float Level(int positionMs) const override;
    int HighestCode() const override;

  private:
    ScoreFileSet files_;
    ResultValues results_;
};

}  // namespace evaluation::views
