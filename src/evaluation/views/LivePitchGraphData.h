#pragma once
// The pitch graph's data while a performance is sung: ScoreEngine's live
// lists. The capture thread appends events and volume items and stores sung
// codes while the user-interface thread paints; the engine publishes each
// count with a release store after the item is complete, and every read here
// first takes the count with an acquire load (ScoreEngine's *Count()) and
// reads only below it, so a published item is always seen whole. Sung codes
// are atomic cells, read relaxed: a cell is either the old or the new code.
#include "evaluation/ScoreEngine.h"
#include "evaluation/views/IPitchGraphData.h"

namespace evaluation::views {

class LivePitchGraphData final : public IPitchGraphData {
  public:
    explicit LivePitchGraphData(const ScoreEngine& engine) : engine_(engine) {}

    bool Live() const override { return true; }
    int TimelineCount() const override { return engine_.TimelineCount(); }
    TimelineItem TimelineAt(int index) const override { return engine_.TimelineAt(index); }
    int EventCount() const override { return engine_.EventCount(); }
    EventItem EventAt(int index) const override { return engine_.EventAt(index); }
    bool ItemAtTime(int timeMs, TimelineItem& item) const override;
    bool PresentItem(int positionMs, TimelineItem& item) const override;
    // Every recorded event whose item exists and is not a rest.
    int CountedEvents(int positionMs) const override;
    // The newest volume item.
    float Level(int positionMs) const override;
    int HighestCode() const override;

  private:
    bool ItemAt(int index, TimelineItem& item) const;
    const ScoreEngine& engine_;
};

}  // namespace evaluation::views
