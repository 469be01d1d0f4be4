#pragma once
// What the pitch graph reads: the 16 ms timeline (time, reference code,
// sung code), the expression events and the level, from a performance being
// sung (LivePitchGraphData) or from a kept one (ReplayPitchGraphData).
#include "evaluation/ScoreEngine.h"

namespace evaluation::views {

class IPitchGraphData {
  public:
    virtual ~IPitchGraphData() = default;

    virtual bool Live() const = 0;
    // Items and events that may be read now; a paint takes each count once
    // and reads only below it.
    virtual int TimelineCount() const = 0;
    virtual TimelineItem TimelineAt(int index) const = 0;
    virtual int EventCount() const = 0;
    virtual EventItem EventAt(int index) const = 0;

    // The item of a time (time / 16). Live, an index outside the timeline
    // is none (false); in a replay it is clamped to the rows.
    virtual bool ItemAtTime(int timeMs, TimelineItem& item) const = 0;
    // The item the arrow stands on: live the engine's current index, in a
    // replay the item of the playing position.
    virtual bool PresentItem(int positionMs, TimelineItem& item) const = 0;
    // Expression events counted so far (see the implementations).
    virtual int CountedEvents(int positionMs) const = 0;
    // The level the gauge shows.
    virtual float Level(int positionMs) const = 0;
    // The highest reference code, kRestCode when there is no note.
    virtual int HighestCode() const = 0;
};

}  // namespace evaluation::views
