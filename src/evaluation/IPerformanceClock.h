#pragma once
#include <cstdint>

// Song position and duration as the player knows them.
class IPerformanceClock {
  public:
    virtual ~IPerformanceClock() = default;
    // Called on the capture thread: must not block.
    virtual std::int64_t PositionMs() = 0;
    virtual std::int64_t DurationMs() = 0;
};
