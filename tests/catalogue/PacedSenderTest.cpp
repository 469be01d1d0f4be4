// The demo service's pacing: every byte goes out once and in order, the
// pauses add up to the time the bytes take at the rate, and an interrupted
// pause or a failed send ends the transfer at once.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "catalogue-service/PacedSender.h"

namespace {

struct PacedRun {
    std::string received;
    std::vector<std::size_t> chunks;
    std::vector<int> pauses;
    bool completed = false;
};

// Paces `size` bytes at `rate`; pause answers false from the pause numbered
// stopAtPause on (-1: never), send fails from the chunk numbered failAtChunk.
PacedRun Pace(std::size_t size, std::int64_t rate, int stopAtPause = -1, int failAtChunk = -1) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    }
    PacedRun run;
    run.completed = demo::SendAtRate(
        bytes, rate,
        [&](std::string_view chunk) {
            if (static_cast<int>(run.chunks.size()) == failAtChunk) {
                return false;
            }
            run.chunks.push_back(chunk.size());
            run.received += chunk;
            return true;
        },
        [&](int ms) {
            if (static_cast<int>(run.pauses.size()) == stopAtPause) {
                return false;
            }
            run.pauses.push_back(ms);
            return true;
        });
    if (run.completed) {
        EXPECT_EQ(run.received, bytes) << "every byte once, in order";
    }
    return run;
}

int TotalMs(const PacedRun& run) {
    return std::accumulate(run.pauses.begin(), run.pauses.end(), 0);
}

TEST(PacedSender, PausesAddUpToTheTimeTheBytesTakeAtTheRate) {
    struct Case {
        std::size_t size;
        std::int64_t rate;
        std::size_t chunk;  // the size of every chunk but the last
        int totalMs;        // the pauses: every chunk's time but the last one's
    };
    const Case cases[] = {
        // 120 chunks of 819 bytes and one of 24: the pauses end 98280 bytes in.
        {98304, 16384, 819, 98280 * 1000 / 16384},
        {98304, 1 << 20, 4096, 94208 * 1000 / (1 << 20)},  // chunks of at most 4096
        {100, 10, 1, 99 * 100},                            // at least one byte a chunk
        {4096, 81920, 4096, 0},                            // one chunk: nothing to wait for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes at " + std::to_string(c.rate));
        const PacedRun run = Pace(c.size, c.rate);
        ASSERT_TRUE(run.completed);
        ASSERT_FALSE(run.chunks.empty());
        for (std::size_t i = 0; i + 1 < run.chunks.size(); ++i) {
            EXPECT_EQ(run.chunks[i], c.chunk);
        }
        EXPECT_LE(run.chunks.back(), c.chunk);
        EXPECT_EQ(TotalMs(run), c.totalMs);
        EXPECT_LE(run.pauses.size(), run.chunks.size() - 1) << "no pause after the last chunk";
    }
}

TEST(PacedSender, WithoutARateEverythingGoesOutAtOnce) {
    for (const std::int64_t rate : {0LL, -5LL}) {
        const PacedRun run = Pace(70000, rate);
        ASSERT_TRUE(run.completed);
        EXPECT_EQ(run.chunks.size(), 1u);
        EXPECT_TRUE(run.pauses.empty());
    }
    EXPECT_TRUE(Pace(0, 0).completed);
    EXPECT_TRUE(Pace(0, 100).completed);
    EXPECT_TRUE(Pace(0, 100).chunks.empty());
}

TEST(PacedSender, AnInterruptedPauseOrAFailedSendEndsTheTransfer) {
    const PacedRun stopped = Pace(98304, 16384, /*stopAtPause=*/3);
    EXPECT_FALSE(stopped.completed);
    EXPECT_EQ(stopped.chunks.size(), 4u) << "nothing is sent after the stop";
    EXPECT_EQ(stopped.received.size(), 4u * 819);

    const PacedRun failed = Pace(98304, 16384, -1, /*failAtChunk=*/2);
    EXPECT_FALSE(failed.completed);
    EXPECT_EQ(failed.chunks.size(), 2u);
    EXPECT_EQ(failed.pauses.size(), 2u) << "no pause after the failed send";
}

}  // namespace
