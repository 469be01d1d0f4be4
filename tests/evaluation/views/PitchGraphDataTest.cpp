// The data the pitch graph reads, live from a score engine and replayed
// from score files: item lookup, the event counter's rules and the level.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "ViewFixtures.h"
#include "evaluation/EngineConstants.h"
#include "evaluation/MelodyEntry.h"
#include "evaluation/ScoreEngine.h"
#include "evaluation/views/LivePitchGraphData.h"
#include "evaluation/views/ReplayPitchGraphData.h"

namespace {

using evaluation::MakeMelodyEntry;
using evaluation::views::LivePitchGraphData;
using evaluation::views::ReplayPitchGraphData;

TEST(ReplayPitchGraphData, CountsKeptEventsOnNotesBeforeThePresent) {
    const ReplayPitchGraphData data(view_fixtures::SyntheticReplay());
    struct Case {
        int positionMs;
        int counted;
    };
    // 1000 ms vibrato on a note: counted once passed. 2000 ms struck off and
    // 3500 ms on a rest: never. 6000 ms glide on a note: counted once passed.
    const Case cases[] = {{0, 0}, {1000, 0}, {1001, 1}, {5000, 1}, {6001, 2}, {60000, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(data.CountedEvents(c.positionMs), c.counted) << "at " << c.positionMs;
    }
}

TEST(ReplayPitchGraphData, LookupsClampToTheRowsAndTheLevelLags) {
    const ReplayPitchGraphData data(view_fixtures::SyntheticReplay());
    evaluation::TimelineItem item;
    ASSERT_TRUE(data.ItemAtTime(99999, item));
    EXPECT_EQ(item.timeMs, 999 * 16) << "past the end: the last row";
    ASSERT_TRUE(data.ItemAtTime(3300, item));
    EXPECT_EQ(item.reference, -128);
    EXPECT_EQ(data.HighestCode(), 20);
    // The level of the last volume item before the position.
    EXPECT_EQ(data.Level(0), 0.0f);
    EXPECT_EQ(data.Level(1), 10.0f);
    EXPECT_EQ(data.Level(1000), 10.0f);
    EXPECT_EQ(data.Level(1500), 20.0f);
    EXPECT_EQ(data.Level(90000), 30.0f);

    const ReplayPitchGraphData empty;
    EXPECT_FALSE(empty.ItemAtTime(0, item));
    EXPECT_EQ(empty.CountedEvents(1000), 0);
    EXPECT_EQ(empty.HighestCode(), -128);
}

TEST(ReplayPitchGraphData, MissingFilesShowNoEvaluation) {
    ReplayPitchGraphData data;
    EXPECT_EQ(data.Load(L"/nonexistent-vokari-folder/"), evaluation::ScoreReadResult::kNoPitchData);
    EXPECT_EQ(data.TimelineCount(), 0);
    EXPECT_EQ(data.Results().total, 0.0f);
}

TEST(ReplayPitchGraphData, PanelCountsTakeEveryValidatedEventOfTheReport) {
    // The kept performance: 13 validated events (10 vibrato, 2 up and 1
    // down glide) of which the live count kept the first 11 for the graph.
    ReplayPitchGraphData data;
    ASSERT_EQ(data.Load(VOKARI_SOURCE_DIR L"/tests/evaluation/views/fixtures/morning-walk-good/"),
              evaluation::ScoreReadResult::kOk);
    EXPECT_EQ(data.EventCount(), 11);
    EXPECT_EQ(data.Results().vibratoCount, 10);
    EXPECT_EQ(data.Results().portamentoCount, 3);
    EXPECT_NEAR(data.Results().total, 90.411, 1e-3);
}

// A singer holding A4 with a wide vibrato through notes and rests alike.
std::vector<short> VibratoVoice(double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * 48000);
    std::vector<short> out(frames * 2);
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 48000;
        const double hz = 440 * std::pow(2.0, 0.6 * std::sin(2 * std::numbers::pi * 6 * t) / 12);
        phase += 2 * std::numbers::pi * hz / 48000;
        double v = 0;
        for (int m = 1; m <= 4; ++m) {
            v += std::sin(m * phase) / m;
        }
        out[2 * i] = out[2 * i + 1] = static_cast<short>(4000 * v);
    }
    return out;
}

TEST(LivePitchGraphData, CountsEveryRecordedEventExceptThoseOnRests) {
    // Notes from 0 to 3 s and from 6 to 9 s, a rest between.
    const std::vector<MelodyEntry> melody = {MakeMelodyEntry(100, 0), MakeMelodyEntry(3000, -128),
                                             MakeMelodyEntry(6000, 0), MakeMelodyEntry(9000, -128)};
    ScoreEngine engine;
    ASSERT_TRUE(engine.Start(melody.data(), static_cast<int>(melody.size()), 9500));
    const LivePitchGraphData data(engine);
    evaluation::TimelineItem item;
    EXPECT_FALSE(data.PresentItem(0, item)) << "nothing processed yet: no current item";

    const std::vector<short> voice = VibratoVoice(9.5);
    std::vector<short> block(2 * evaluation::kCaptureHop), out(block.size()), mon(block.size());
    for (std::size_t at = 0; at + block.size() <= voice.size(); at += block.size()) {
        std::copy_n(voice.begin() + static_cast<std::ptrdiff_t>(at), block.size(), block.begin());
        engine.ProcessBlock(block.data(), out.data(), evaluation::kCaptureHop, mon.data());
    }
    int onNotes = 0;
    int onRests = 0;
    for (int i = 0; i < engine.EventCount(); ++i) {
        const int t = engine.EventAt(i).timeMs;
        const bool rest = t < 100 + 16 || (t >= 3000 - 16 && t < 6000 - 16) || t >= 9000 - 16;
        (rest ? onRests : onNotes) += 1;
    }
    ASSERT_GT(onNotes, 0) << "the vibrato is heard on the notes";
    ASSERT_GT(onRests, 0) << "and in the rest, where it must not count";
    EXPECT_EQ(data.CountedEvents(0), onNotes) << "live, the position does not matter";
    EXPECT_EQ(data.CountedEvents(1 << 30), onNotes);
    // Live lookups past the timeline find nothing.
    EXPECT_FALSE(data.ItemAtTime(engine.TimelineCount() * 16, item));
    EXPECT_FALSE(data.ItemAtTime(-16, item));
    EXPECT_TRUE(data.PresentItem(0, item));
    EXPECT_EQ(data.HighestCode(), 0);
}

}  // namespace
