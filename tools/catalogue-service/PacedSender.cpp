/*
 * Splits the bytes into chunks worth a twentieth of a second each, clamped to 1..4096 bytes, and
 * hands them to the send callback. Between chunks it pauses so that the total pause tracks the
 * bytes sent so far.
 */
#include "catalogue-service/PacedSender.h"

#include <algorithm>

namespace demo {

bool SendAtRate(std::string_view bytes, std::int64_t bytesPerSecond,
                const std::function<bool(std::string_view)>& send,
                const std::function<bool(int)>& pause) {
    if (bytesPerSecond <= 0) {
        return bytes.empty() || send(bytes);
    }
    // For example, 10000 B/s gives 500-byte chunks. 10 B/s gives 0, which clamps to 1. 1 MB/s
    // gives 50000, which clamps to 4096.
    const auto chunk = static_cast<std::size_t>(std::clamp<std::int64_t>(
        bytesPerSecond / kPacedChunksPerSecond, 1, static_cast<std::int64_t>(kPacedChunkMax)));
    // The pauses follow the bytes sent so far, so the rounding of each
    // chunk's duration never adds up to a drift.
    std::int64_t sent = 0;
    std::int64_t pausedMs = 0;
    while (sent < static_cast<std::int64_t>(bytes.size())) {
        const std::string_view piece = bytes.substr(static_cast<std::size_t>(sent), chunk);
        if (!send(piece)) {
            return false;
        }
        sent += static_cast<std::int64_t>(piece.size());
        // No pause follows the last chunk, so the call returns as soon as the final bytes are out.
        if (sent == static_cast<std::int64_t>(bytes.size())) {
            break;
        }
        const std::int64_t dueMs = sent * 1000 / bytesPerSecond;
        // At 3 B/s the due times are 333, 666 and 1000 ms, so the pauses are 333, 333 and 334. At
        // high rates a chunk can take under 1 ms, and the pause is skipped until the due time
        // reaches a whole millisecond.
        if (dueMs > pausedMs) {
            if (!pause(static_cast<int>(dueMs - pausedMs))) {
                return false;
            }
            pausedMs = dueMs;
        }
    }
    return true;
}

}  // namespace demo
