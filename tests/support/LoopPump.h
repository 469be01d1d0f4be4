#pragma once
// Runs a real user-interface loop in a display test: for a while (so that
// the windowing system maps, draws and delivers), or until a condition
// holds or the time is up.
#include <cstdint>

#include "platform/clock/Clock.h"
#include "platform/ui/UiBackend.h"
#include "platform/ui/UiLoop.h"

namespace testing_support {

inline void PumpFor(platform::UiLoop& loop, platform::UiBackend& backend, unsigned ms) {
    const std::uint64_t end = platform::MonotonicMs() + ms;
    while (platform::MonotonicMs() < end) {
        loop.RunPending();
        backend.Wait(10);
    }
}

// False when done() did not hold within ms.
template <typename Done>
bool PumpUntil(platform::UiLoop& loop, platform::UiBackend& backend, Done done,
               unsigned ms = 10000) {
    const std::uint64_t end = platform::MonotonicMs() + ms;
    while (!done()) {
        if (platform::MonotonicMs() >= end) {
            return false;
        }
        loop.RunPending();
        backend.Wait(10);
    }
    return true;
}

}  // namespace testing_support
