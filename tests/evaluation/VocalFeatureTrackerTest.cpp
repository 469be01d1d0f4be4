/*
 * Drives CVocalFeatureTracker with synthetic signals turned into 16-bit PCM and fed in 256-sample
 * blocks, checking the event code that ProcessBlock reports for each block. Afterwards, Finish
 * builds a FeatureReport from the recorded detections, a melody and its note scores; this
 * validation strikes off detections over poorly scored notes and fills in the counts, loudness
 * chart and radar. Finish may be called more than once on the same tracker: one test first calls
 * it without a melody to learn an event's time, then again with a melody built around that time.
 * Each case uses a fresh tracker so no detections carry over.
 */
#include "evaluation/VocalFeatureTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "evaluation/Signals.h"

using namespace testsignals;
using evaluation::FeatureEventLine;
using evaluation::FeatureReport;
using evaluation::MakeMelodyEntry;

namespace {

// Keeps one event code per ProcessBlock call in feeding order; Count tallies how many calls
// reported a given code.
struct EventRun {
    std::vector<unsigned> events;  // one per block
    int Count(unsigned code) const {
        int n = 0;
        for (unsigned e : events) {
            n += e == code ? 1 : 0;
        }
        return n;
    }
};

// Only whole blocks are fed, so a trailing remainder under 256 samples is dropped. The event is
// preset to 99 before each call, so a call that leaves it unset shows up as an unknown code rather
// than as the previous block's event.
EventRun Feed(CVocalFeatureTracker& t, const std::vector<float>& signal) {
    EventRun run;
    const std::vector<short> pcm = ToShort(signal);
    for (size_t i = 0; i + 256 <= pcm.size(); i += 256) {
        unsigned event = 99;
        EXPECT_EQ(t.ProcessBlock(pcm.data() + i, event), 0);
        run.events.push_back(event);
    }
    return run;
}

// The capacity counts samples: 128000, which at 16000 samples per second is the 8 s.
constexpr long long kCapacity = 16000LL * 8;  // 8 s

}  // namespace

// Only about 6.5 Hz with a depth of 1 to 1.5 semitones counts. A detected case needs at least six
// vibrato reports, and a rejected one must have none at all, not merely fewer.
TEST(VocalFeatureTracker, VibratoOfAboutSixHertzAndOneSemitoneIsDetected) {
    struct Case {
        double rate;
        double depth;  // semitones
        bool detected;
    } cases[] = {
        {6.5, 1.0, true},  {6.5, 1.5, true}, {6.5, 0.25, false},  // too shallow
        {6.5, 2.0, false},                                        // too deep
        {4.0, 1.0, false},                                        // too slow
    };
    for (const Case& c : cases) {
        CVocalFeatureTracker t(1, kCapacity);
        ASSERT_TRUE(t.Usable());
        const EventRun run = Feed(t, Harmonic(Vibrato(300.0, c.rate, c.depth), 4.2));
        // 4.2 s gives 64 frames, 8 blocks of 512 ms.
        ASSERT_EQ(t.FramesAnalysed(), 64);
        const int vibrato = run.Count(evaluation::kEventVibrato);
        if (c.detected) {
            EXPECT_GE(vibrato, 6) << c.rate << " Hz " << c.depth;
        } else {
            EXPECT_EQ(vibrato, 0) << c.rate << " Hz " << c.depth;
        }
    }
    // A steady note has no vibrato.
    CVocalFeatureTracker t(1, kCapacity);
    EXPECT_EQ(Feed(t, Steady(300.0, 4.2)).Count(evaluation::kEventVibrato), 0);
}

TEST(VocalFeatureTracker, AFastGlideCountsExactlyOnce) {
    struct Case {
        double semitones;
        unsigned event;
    } cases[] = {{5, evaluation::kEventUpPortamento},    {7, evaluation::kEventUpPortamento},
                 {11, evaluation::kEventUpPortamento},   {-5, evaluation::kEventDownPortamento},
                 {-7, evaluation::kEventDownPortamento}, {-11, evaluation::kEventDownPortamento}};
    for (const Case& c : cases) {
        CVocalFeatureTracker t(1, kCapacity);
        // The target frequency lies the given number of semitones away; for example, 7 semitones
        // gives 500 * 2^(7/12) ≈ 749 Hz.
        const double to = 500.0 * std::pow(2.0, c.semitones / 12.0);
        const EventRun run = Feed(t, Harmonic(Glide(500.0, to, 1.0, 0.08), 3.0));
        const unsigned other = c.event == evaluation::kEventUpPortamento
                                   ? evaluation::kEventDownPortamento
                                   : evaluation::kEventUpPortamento;
        // One glide must give exactly one report, in the right direction, and must not be split
        // into several or read as a riff.
        EXPECT_EQ(run.Count(c.event), 1) << c.semitones;
        EXPECT_EQ(run.Count(other), 0) << c.semitones;
        EXPECT_EQ(run.Count(evaluation::kEventRiff), 0) << c.semitones;

        FeatureReport report;
        // One note from 0 to 8000 ms, scored 95, followed by a closing entry with code -128 and
        // score -1.
        const MelodyEntry melody[] = {MakeMelodyEntry(0, 0), MakeMelodyEntry(8000, -128)};
        const float scores[] = {95.0f, -1.0f};
        ASSERT_EQ(t.Finish(melody, scores, 2, 95.0f, 100.0f, report), 0);
        ASSERT_EQ(report.events.size(), 1u) << c.semitones;
        // The reported size matches the glide to within 0.6 semitones, whichever direction it
        // goes.
        EXPECT_NEAR(report.events[0].size, c.semitones, 0.6) << c.semitones;
        EXPECT_FALSE(report.events[0].struckOff);
        EXPECT_EQ(report.upCount + report.downCount, 1);
    }
}

TEST(VocalFeatureTracker, NoPortamentoBeforeTheFirstFullWindow) {
    // The first window (frames 0-15) is examined after frame 23: a glide in
    // the first second is recorded at block 2 (1024 ms), never 0 or 1.
    CVocalFeatureTracker t(1, kCapacity);
    const EventRun run = Feed(t, Harmonic(Glide(500.0, 750.0, 0.5, 0.08), 2.5));
    ASSERT_EQ(run.Count(evaluation::kEventUpPortamento), 1);
    FeatureReport report;
    // A null melody with a count of 0 is accepted and still lists the detections.
    ASSERT_EQ(t.Finish(nullptr, nullptr, 0, 0.0f, 0.0f, report), 0);
    ASSERT_EQ(report.events.size(), 1u);
    // 1024 ms is the start of the third 512 ms block.
    EXPECT_EQ(report.events[0].timeMs, 1024);
}

TEST(VocalFeatureTracker, AGlideIsValidatedByTheNotesOfItsOwnWindow) {
    // A glide at 1 s is found in the window that ends where its block's label
    // begins; the note sung in that window decides, not the one after it.
    struct Case {
        float glideNote;  // score of the note the glide was sung in
        float nextNote;   // score of the note after the label
        bool struck;
    } cases[] = {{95.0f, 40.0f, false}, {40.0f, 95.0f, true}};
    for (const Case& c : cases) {
        CVocalFeatureTracker t(1, kCapacity);
        const EventRun run = Feed(t, Harmonic(Glide(500.0, 750.0, 1.0, 0.08), 3.0));
        ASSERT_EQ(run.Count(evaluation::kEventUpPortamento), 1);
        FeatureReport unscored;
        // This first Finish only learns the label time, so the melody's note boundary can be
        // placed exactly where the label begins.
        ASSERT_EQ(t.Finish(nullptr, nullptr, 0, 0.0f, 0.0f, unscored), 0);
        ASSERT_EQ(unscored.events.size(), 1u);
        const int label = unscored.events[0].timeMs;
        ASSERT_GE(label, 1024);

        const MelodyEntry melody[] = {MakeMelodyEntry(0, 0), MakeMelodyEntry(label, 28),
                                      MakeMelodyEntry(8000, -128)};
        const float scores[] = {c.glideNote, c.nextNote, -1.0f};
        FeatureReport report;
        ASSERT_EQ(t.Finish(melody, scores, 3, 90.0f, 100.0f, report), 0);
        ASSERT_EQ(report.events.size(), 1u);
        EXPECT_EQ(report.events[0].timeMs, label) << "the label stays the block's";
        EXPECT_EQ(report.events[0].struckOff, c.struck) << c.glideNote;
        // A struck-off up glide moves from upCount to upStruck.
        EXPECT_EQ(report.upStruck, c.struck ? 1 : 0);
        EXPECT_EQ(report.upCount, c.struck ? 0 : 1);
    }
}

// Around a score of 80 (with the same Finish arguments 90 and 100), 79 strikes every validated
// vibrato off while 80 and 100 keep them all.
TEST(VocalFeatureTracker, ValidationStrikesOffDetectionsOverPoorNotes) {
    struct Case {
        float noteScore;
        bool struck;
    } cases[] = {{79.0f, true}, {80.0f, false}, {100.0f, false}};
    for (const Case& c : cases) {
        CVocalFeatureTracker t(1, kCapacity);
        Feed(t, Harmonic(Vibrato(300.0, 6.5, 1.0), 4.2));
        // A rest until 100 ms, one note from 100 to 5000 ms holding the note's score, then a rest.
        const MelodyEntry melody[] = {MakeMelodyEntry(0, -128), MakeMelodyEntry(100, -20),
                                      MakeMelodyEntry(5000, -128)};
        const float scores[] = {-1.0f, c.noteScore, -1.0f};
        FeatureReport report;
        ASSERT_EQ(t.Finish(melody, scores, 3, 90.0f, 100.0f, report), 0);
        ASSERT_GE(report.vibratoDetected, 6);
        int struck = 0;
        for (const FeatureEventLine& line : report.events) {
            EXPECT_EQ(line.kind, FeatureEventLine::kVibrato);
            struck += line.struckOff ? 1 : 0;
        }
        // Every block but the last is validated.
        const int validated = static_cast<int>(report.events.size());
        EXPECT_EQ(struck, c.struck ? validated : 0) << c.noteScore;
        EXPECT_EQ(report.vibratoStruck, struck);
        EXPECT_EQ(report.vibratoCount, report.vibratoDetected - struck);
        // The radar's vibrato value is the kept count over a full of 15, capped at 100; for
        // example, 7 kept gives 46.67.
        EXPECT_NEAR(report.radar.vibrato, std::min(report.vibratoCount / 15.0f * 100.0f, 100.0f),
                    1e-4);
    }
}

TEST(VocalFeatureTracker, SilenceAndNoiseGiveNoExpression) {
    for (const auto& signal : {Silence(4.0), Noise(4.0, 6000.0)}) {
        CVocalFeatureTracker t(1, kCapacity);
        const EventRun run = Feed(t, signal);
        for (unsigned e : run.events) {
            EXPECT_EQ(e, evaluation::kEventNone);
        }
    }
}

TEST(VocalFeatureTracker, LoudnessChartCoversTheFrameCapacity) {
    CVocalFeatureTracker t(1, kCapacity);
    Feed(t, Steady(440.0, 4.0));
    FeatureReport report;
    ASSERT_EQ(t.Finish(nullptr, nullptr, 0, 50.0f, 50.0f, report), 0);
    // 125 frames of capacity: 125 / 16 - 2 = 5 windows; the sung 4 s are loud,
    // the unsung tail is 0 dB.
    ASSERT_EQ(report.loudnessChart.size(), 5u);
    EXPECT_GT(report.loudnessChart[0], 40.0f);
    EXPECT_GT(report.meanLevel, 30.0f);
    EXPECT_GE(report.variation, 0.0f);
    // Performance is the product of the mean level and the variation.
    EXPECT_FLOAT_EQ(report.performance, report.meanLevel * report.variation);
}

// 100 stereo blocks of 256 frames (512 values) far exceed the 5000-sample capacity. Every call
// still returns 0 and reports no event once the buffer is full.
TEST(VocalFeatureTracker, AFullBufferStopsTheAnalysisWithoutOverrun) {
    // A capacity that is not a multiple of the block: the last block is cut.
    CVocalFeatureTracker t(2, 5000);
    ASSERT_TRUE(t.Usable());
    std::vector<short> stereo(512, 1000);
    unsigned event = 0;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(t.ProcessBlock(stereo.data(), event), 0);
        EXPECT_EQ(event, evaluation::kEventNone);
    }
    EXPECT_EQ(t.SamplesReceived(), 5000);
    EXPECT_EQ(t.FramesAnalysed(), 3);  // frames end at 2048, 3072 and 4096
}

// Channel counts of 0 and 3, or a capacity of 0, give an unusable tracker that refuses both calls
// with -1. A usable tracker still refuses a null block.
TEST(VocalFeatureTracker, RefusesBadConstructionAndInput) {
    EXPECT_FALSE(CVocalFeatureTracker(3, kCapacity).Usable());
    EXPECT_FALSE(CVocalFeatureTracker(1, 0).Usable());
    CVocalFeatureTracker unusable(0, kCapacity);
    unsigned event = 0;
    short block[256] = {};
    EXPECT_EQ(unusable.ProcessBlock(block, event), -1);
    FeatureReport report;
    EXPECT_EQ(unusable.Finish(nullptr, nullptr, 0, 0, 0, report), -1);
    CVocalFeatureTracker t(1, kCapacity);
    EXPECT_EQ(t.ProcessBlock(nullptr, event), -1);
}
