#pragma once
// Sends bytes no faster than a given rate, so that a transfer from the demo
// service takes long enough for a person, or a test, to watch its progress.
#include <cstdint>
#include <functional>
#include <string_view>

namespace demo {

// The most bytes one chunk carries, and the share of a second it covers at
// most: small enough that a receiver sees the bytes arrive steadily.
inline constexpr std::size_t kPacedChunkMax = 4096;
inline constexpr int kPacedChunksPerSecond = 20;

// Hands `bytes` to send in chunks and, after each chunk but the last,
// calls pause with the milliseconds that chunk takes at bytesPerSecond.
// Stops and returns false when send fails or pause is interrupted (it
// returns false); true when everything was sent. A rate of 0 or less sends
// everything at once.
bool SendAtRate(std::string_view bytes, std::int64_t bytesPerSecond,
                const std::function<bool(std::string_view chunk)>& send,
                const std::function<bool(int ms)>& pause);

}  // namespace demo
