/*
 * Answers the pitch graph's queries from the running score engine. Every timeline read is bounded
 * by the engine's published count, and the event count and the highest code come from scanning
 * what has been published so far.
 */
#include "evaluation/views/LivePitchGraphData.h"

#include <algorithm>

#include "evaluation/views/GraphScale.h"

namespace evaluation::views {

bool LivePitchGraphData::ItemAt(int index, TimelineItem& item) const {
    // An index below 0 (nothing processed yet) or at or past the published
    // count is none.
    if (index < 0 || index >= engine_.TimelineCount()) {
        return false;
    }
    item = engine_.TimelineAt(index);
    return true;
}

bool LivePitchGraphData::ItemAtTime(int timeMs, TimelineItem& item) const {
    // Negative times are rejected before dividing, because -10 / 16 truncates to 0 and would
    // otherwise read item 0.
    return timeMs >= 0 && ItemAt(timeMs / kItemMs, item);
}

bool LivePitchGraphData::PresentItem(int, TimelineItem& item) const {
    // The position is ignored here; the engine's current index alone decides which item the arrow
    // stands on.
    return ItemAt(engine_.CurrentIndex(), item);
}

int LivePitchGraphData::CountedEvents(int) const {
    // An event whose item is not yet published, or lies on a rest, is left out. A later call can
    // count it once its item arrives.
    const int events = engine_.EventCount();
    int counted = 0;
    for (int i = 0; i < events; ++i) {
        TimelineItem item;
        if (ItemAtTime(engine_.EventAt(i).timeMs, item) && item.reference != kRestCode) {
            ++counted;
        }
    }
    return counted;
}

float LivePitchGraphData::Level(int) const {
    return engine_.NewestVolume();
}

int LivePitchGraphData::HighestCode() const {
    // The result stays kRestCode when no reference code reaches kLowestNote, and RangeFor turns
    // that into the minimum range.
    int highest = kRestCode;
    const int count = engine_.TimelineCount();
    for (int i = 0; i < count; ++i) {
        const int reference = engine_.TimelineAt(i).reference;
        if (reference >= kLowestNote) {
            highest = std::max(highest, reference);
        }
    }
    return highest;
}

}  // namespace evaluation::views
