// Runs the unpacker's fuzz body over the seed archives and a fixed set of
// damaged copies of them, so every build feeds it broken archives; the
// libFuzzer build (clang) explores further.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/ByteFiles.h"
#include "update/fuzz/UnzipFuzzBody.h"

TEST(UnzipFuzzReplay, SeedsAndDamagedSeedsStayInside) {
    const std::filesystem::path corpus =
        std::filesystem::path(VOKARI_SOURCE_DIR) / "tests/update/fuzz/corpus";
    std::uint32_t x = 2463534242u;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const auto seed = testing_support::ReadBytes(entry.path());
        update_fuzz::FuzzUnzip(seed.data(), seed.size());
        ++seeds;
        for (int round = 0; round < 200 && !seed.empty(); ++round) {
            auto damaged = seed;
            for (int flips = 1 + static_cast<int>(next() % 4); flips > 0; --flips) {
                damaged[next() % damaged.size()] = static_cast<std::uint8_t>(next());
            }
            if (next() % 5 == 0) {
                damaged.resize(next() % damaged.size());
            }
            update_fuzz::FuzzUnzip(damaged.data(), damaged.size());
        }
    }
    EXPECT_GE(seeds, 8);
}
