/*
 * Drives CEvaluationEngine and ScoreEngine end to end: their refusals of bad formats and blocks,
 * the input level, the reference walk over the melody, the timeline and volume track that follow a
 * clock, and whole performances saved and then read back through the score-file reader. Voice
 * synthesizes a 48 kHz stereo harmonic voice that follows a melody, and Perform feeds it in blocks
 * of kCaptureHop frames, processed in place. PerformAndSave checks that each written file matches
 * what the engine held after the run, within the precision each file keeps.
 */
#include "evaluation/ScoreEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "evaluation/ScoreFiles.h"
#include "platform/text/Utf.h"
#include "support/TempDir.h"

namespace {

using namespace evaluation;

constexpr double kPi = 3.14159265358979323846;

using TempFolder = testing_support::TempDir;

// A voice at 48 kHz stereo: six harmonics with 1/m amplitudes, following
// the melody's notes (shifted by `semitones`), silent in its rests.
std::vector<short> Voice(const std::vector<MelodyEntry>& melody, double semitones, double seconds,
                         double amplitude = 8000) {
    // 48 frames per millisecond, each frame two interleaved samples; the buffer starts zeroed, so
    // skipped frames stay silent.
    const std::size_t frames = static_cast<std::size_t>(seconds * 48000);
    std::vector<short> out(frames * 2, 0);
    double phase = 0;
    std::size_t entry = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double ms = i / 48.0;
        // Advances to the last entry whose time has been reached; entries that share a time are
        // passed over to the latest of them.
        while (entry + 1 < melody.size() && MelodyTime(melody[entry + 1]) <= ms) {
            ++entry;
        }
        // Before the first entry and during rests the frame stays silent and the phase does not
        // advance.
        if (ms < MelodyTime(melody[0]) || IsRest(melody[entry])) {
            continue;
        }
        // Melody pitches count quarter semitones from A4 at 440 Hz: E4 is -20, so -20 / 4 = -5
        // semitones gives about 329.6 Hz.
        const double hz =
            440.0 * std::pow(2.0, (MelodyPitch(melody[entry]) / 4.0 + semitones) / 12);
        // Accumulating the phase keeps the waveform continuous when the frequency changes between
        // entries.
        phase += 2 * kPi * hz / 48000;
        double v = 0;
        for (int m = 1; m <= 6; ++m) {
            v += std::sin(m * phase) / m;
        }
        const short s = static_cast<short>(amplitude / 2.45 * v);
        // The same sample goes to both channels.
        out[2 * i] = s;
        out[2 * i + 1] = s;
    }
    return out;
}

// Runs a whole performance through a score engine.
void Perform(ScoreEngine& engine, const std::vector<short>& voice) {
    std::vector<short> block(2 * kCaptureHop);
    std::vector<short> monitor(2 * kCaptureHop);
    // Only whole blocks are fed; any remainder of the voice is dropped.
    for (std::size_t at = 0; at + block.size() <= voice.size(); at += block.size()) {
        std::copy(voice.begin() + at, voice.begin() + at + block.size(), block.begin());
        std::fill(monitor.begin(), monitor.end(), 0);
        // Input and output are the same buffer, so the engine works on the block in place.
        engine.ProcessBlock(block.data(), block.data(), kCaptureHop, monitor.data());
    }
}

std::vector<MelodyEntry> SongMelody() {
    // Two phrases of notes with a rest between them, then the closing rest.
    const wchar_t* text =
        L"[00:01.00]<00:01.00>la(E4)<00:01.60>la(G4)<00:02.20>la(A4)<00:03.40>la(G4)"
        L"<00:04.00>(X)\r\n"
        L"[00:04.60]<00:04.60>lo(C5)<00:05.20>lo(B4)<00:05.80>lo(A4)<00:07.00>lo(E4)"
        L"<00:08.00>(X)\r\n";
    return ParseMelody(text);
}

TEST(EvaluationEngine, RefusesBadFormatsAndBlocks) {
    const std::vector<MelodyEntry> melody = SongMelody();
    CEvaluationEngine engine;
    std::vector<short> block(2 * kCaptureHop, 123);
    int live = 7;
    unsigned event = 9;
    int level = 5;
    // Before a successful Init, every block is refused with kEvalNotStarted.
    EXPECT_EQ(
        engine.ProcessBlock(block.data(), block.data(), kCaptureHop, live, event, level, nullptr),
        kEvalNotStarted);
    // Only 48000 Hz stereo and, further down, 16000 Hz mono are shown being accepted; a melody
    // with no note, whether empty or all rests, is refused.
    EXPECT_EQ(engine.Init(melody.data(), static_cast<int>(melody.size()), 44100, 2), kEvalBadRate);
    EXPECT_EQ(engine.Init(melody.data(), static_cast<int>(melody.size()), 48000, 3),
              kEvalBadChannels);
    EXPECT_EQ(engine.Init(melody.data(), 0, 48000, 2), kEvalEmptyMelody);
    const MelodyEntry rests[] = {MakeMelodyEntry(100, kNoPitch), MakeMelodyEntry(200, kNoPitch)};
    EXPECT_EQ(engine.Init(rests, 2, 48000, 2), kEvalEmptyMelody);
    // None of the failed Init calls leaves the engine started.
    EXPECT_FALSE(engine.Started());

    ASSERT_EQ(engine.Init(melody.data(), static_cast<int>(melody.size()), 48000, 2), kEvalOk);
    // Frame counts other than kCaptureHop at 48 kHz, zero included, are refused.
    for (int frames : {0, 256, 767, 769, 1536}) {
        EXPECT_EQ(
            engine.ProcessBlock(block.data(), block.data(), frames, live, event, level, nullptr),
            kEvalBadBlock)
            << frames;
    }
    // A refused block writes nothing: the live pitch, the level and the in-place block all keep
    // their earlier values.
    EXPECT_EQ(live, 7);
    EXPECT_EQ(level, 5);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](short s) { return s == 123; }));

    // At 16 kHz the block must be 256 frames: a short one is refused, not
    // read past its end.
    ASSERT_EQ(engine.Init(melody.data(), static_cast<int>(melody.size()), 16000, 1), kEvalOk);
    std::vector<short> shortBlock(100, 1);
    EXPECT_EQ(
        engine.ProcessBlock(shortBlock.data(), shortBlock.data(), 100, live, event, level, nullptr),
        kEvalBadBlock);
    // A 256-frame hop, 16 ms at 16 kHz, is accepted.
    std::vector<short> hop(256, 0);
    EXPECT_EQ(engine.ProcessBlock(hop.data(), hop.data(), 256, live, event, level, nullptr),
              kEvalOk);
    EXPECT_EQ(live, kNoPitch) << "silence shows no pitch";
    EXPECT_EQ(level, 0);
}

TEST(EvaluationEngine, AMelodyOfHoursIsScored) {
    // Tags of an hour or more are times like any other: a melody whose last
    // note is at two hours still gets its frame table and feature tracker.
    const std::vector<MelodyEntry> melody =
        ParseMelody(L"<00:01.00>a(A4)<00:02.00>(X)<120:00.00>b(B4)<120:01.00>(X)");
    // Two hours are 7,200,000 ms; the closing rest's parsed time lies just past that.
    ASSERT_EQ(MelodyTime(melody.back()), 7201100);
    CEvaluationEngine engine;
    ASSERT_EQ(engine.Init(melody.data(), static_cast<int>(melody.size()), 48000, 2), kEvalOk);
    EXPECT_EQ(engine.Evaluator()->Rows(), FrameTableRows(7201100));
}

TEST(EvaluationEngine, LevelOfAFullScaleBlockIsAHundred) {
    const std::vector<MelodyEntry> melody = SongMelody();
    CEvaluationEngine engine;
    // With effects off, the output can be compared sample for sample with the input.
    engine.SetEffects(false, false);
    ASSERT_EQ(engine.Init(melody.data(), static_cast<int>(melody.size()), 48000, 2), kEvalOk);
    struct Case {
        short peak;
        int level;
    };
    // The cases fit rounding |peak| * 100 / 32767 to the nearest whole number: 164 gives 0.5005,
    // so 1; 163 gives 0.497, so 0; -32768 gives 100.003, so 100.
    for (const Case c : {Case{-32768, 100}, Case{32767, 100}, Case{16384, 50}, Case{163, 0},
                         Case{164, 1}, Case{0, 0}}) {
        std::vector<short> block(2 * kCaptureHop, 0);
        // One sample at an odd index, the right channel of frame 50, is the block's only non-zero
        // value, so the level follows a single-sample peak.
        block[101] = c.peak;
        std::vector<short> out(block.size(), 0);
        // The second output is pre-filled with 77 to detect any write to it.
        std::vector<short> monitor(block.size(), 77);
        int live = 0;
        unsigned event = 0;
        int level = -1;
        ASSERT_EQ(engine.ProcessBlock(block.data(), out.data(), kCaptureHop, live, event, level,
                                      monitor.data()),
                  kEvalOk);
        EXPECT_EQ(level, c.level) << c.peak;
        EXPECT_EQ(out, block) << "without effects the voice passes unchanged";
        EXPECT_EQ(monitor[0], 77) << "and the second output is left as it was";
    }
}

// Reference of each frame-table row for a melody, walked one row per 16 ms.
std::vector<int> References(const std::vector<MelodyEntry>& melody, int rows) {
    // At 16 kHz mono one 256-sample hop is one 16 ms row, and silent hops leave only the reference
    // walk to fill the rows.
    CEvaluationEngine engine;
    EXPECT_EQ(engine.Init(melody.data(), static_cast<int>(melody.size()), 16000, 1), kEvalOk);
    std::vector<short> hop(256, 0);
    int live = 0;
    unsigned event = 0;
    int level = 0;
    for (int k = 0; k < rows; ++k) {
        engine.ProcessBlock(hop.data(), hop.data(), 256, live, event, level, nullptr);
    }
    std::vector<int> out;
    for (int j = 0; j < rows; ++j) {
        out.push_back(engine.Evaluator()->Table()[j].reference);
    }
    return out;
}

TEST(EvaluationEngine, ReferenceWalkConsumesSharedTimesTogetherAndStopsAtTheEnd) {
    // A at 100 ms; B and C share 200 ms (C wins); a rest at 400 ms.
    const std::vector<MelodyEntry> shared = {MakeMelodyEntry(100, 0), MakeMelodyEntry(200, 8),
                                             MakeMelodyEntry(200, 16),
                                             MakeMelodyEntry(400, kNoPitch)};
    const std::vector<int> refs = References(shared, 40);
    for (int j = 0; j < 40; ++j) {
        // Row j holds the reference in force before the walk reaches
        // 16 * (j + 1) ms.
        const int expected = j < 7 ? kNoPitch : j < 13 ? 0 : j < 25 ? 16 : kNoPitch;
        EXPECT_EQ(refs[j], expected) << "row " << j;
    }
    // The last two entries share a time: the walk ends there instead of
    // reading past the melody.
    const std::vector<MelodyEntry> tail = {MakeMelodyEntry(100, 4), MakeMelodyEntry(300, 12),
                                           MakeMelodyEntry(300, kNoPitch)};
    const std::vector<int> end = References(tail, 60);
    // Row 7 is 112 ms, inside the note at 100 ms; row 19 is 304 ms, past both entries at 300, and
    // the later one, the rest, wins.
    EXPECT_EQ(end[7], 4);
    EXPECT_EQ(end[19], kNoPitch) << "the pair at 300 ms ends in its rest";
    for (int j = 19; j < 60; ++j) {
        EXPECT_EQ(end[j], kNoPitch) << "row " << j;
    }
}

// A clock that the test moves by hand; it takes effect only where SetClock installs it.
class FakeClock final : public IPerformanceClock {
  public:
    std::int64_t PositionMs() override { return position; }
    std::int64_t DurationMs() override { return duration; }
    std::int64_t position = 0;
    std::int64_t duration = 0;
};

TEST(ScoreEngine, TimelineFollowsTheMelodyAndKeepsUpWithThePlayer) {
    const std::vector<MelodyEntry> melody = SongMelody();
    FakeClock clock;
    clock.duration = 9000;
    ScoreEngine engine;
    engine.SetClock(&clock);
    ASSERT_TRUE(engine.Start(melody.data(), static_cast<int>(melody.size()), clock.duration));
    // One item per 16 ms with both ends included: 9000 / 16 = 562 by integer division, plus one.
    ASSERT_EQ(engine.TimelineCount(), 9000 / 16 + 1);
    // No block has been processed yet, so there is no current item.
    EXPECT_EQ(engine.CurrentIndex(), -1);
    // Item t carries the entry i with t_i - 16 <= t < t_(i+1) - 16.
    EXPECT_EQ(engine.TimelineAt(62).reference, kNoPitch);   // 992 ms, before the first note
    EXPECT_EQ(engine.TimelineAt(63).reference, -20);        // 1008 ms: E4
    EXPECT_EQ(engine.TimelineAt(98).reference, -20);        // 1568 ms
    EXPECT_EQ(engine.TimelineAt(99).reference, -8);         // G4 from 1600 - 16 ms
    EXPECT_EQ(engine.TimelineAt(260).reference, kNoPitch);  // the rest at 4000 ms

    std::vector<short> block(2 * kCaptureHop, 0);
    engine.ProcessBlock(block.data(), block.data(), kCaptureHop, nullptr);
    EXPECT_EQ(engine.CurrentIndex(), 0);
    // A clock at 160 ms gives index 160 / 16 = 10, and the current time is that of the next item,
    // (10 + 1) * 16 = 176; the second volume point is stamped with the clock's 160.
    clock.position = 160;  // the player ran ahead: the engine catches up
    engine.ProcessBlock(block.data(), block.data(), kCaptureHop, nullptr);
    EXPECT_EQ(engine.CurrentIndex(), 10);
    EXPECT_EQ(engine.CurrentTimeMs(), 176);
    EXPECT_EQ(engine.VolumeCount(), 2);
    EXPECT_EQ(engine.VolumeAt(1).timeMs, 160);
}

TEST(ScoreEngine, VolumeSmoothsWithTheSecondToFifthNewestValues) {
    const std::vector<MelodyEntry> melody = SongMelody();
    ScoreEngine engine;
    // Effects are off, so the level comes from the samples fed.
    engine.SetEchoOn(false);
    engine.SetReverbOn(false);
    ASSERT_TRUE(engine.Start(melody.data(), static_cast<int>(melody.size()), 9000));
    const std::vector<int> levels = {100, 0, 50, 20, 80, 40, 60, 100, 3, 97};
    std::vector<float> expected;
    for (int level : levels) {
        std::vector<short> block(2 * kCaptureHop, 0);
        // 327.67 is 32767 / 100, so the rounded peak reads back as the intended level: 50 gives
        // 16383.5, which rounds to 16384.
        block[0] = static_cast<short>(std::lround(level * 327.67));
        engine.ProcessBlock(block.data(), block.data(), kCaptureHop, nullptr);
        const std::size_t n = expected.size();
        // The first five levels are kept raw. After that, each value is the new level plus the
        // second- to fifth-newest stored values, truncated to int and divided by 5 in integer
        // arithmetic. Worked example: after 100, 0, 50, 20 and 80, the level 40 gives (40 + 20 +
        // 50 + 0 + 100) / 5 = 42, and the newest stored value, 80, is skipped.
        if (n < 5) {
            expected.push_back(static_cast<float>(level));
        } else {
            const int sum = level + static_cast<int>(expected[n - 2]) +
                            static_cast<int>(expected[n - 3]) + static_cast<int>(expected[n - 4]) +
                            static_cast<int>(expected[n - 5]);
            expected.push_back(static_cast<float>(sum / 5));
        }
    }
    ASSERT_EQ(engine.VolumeCount(), static_cast<int>(levels.size()));
    for (int i = 0; i < engine.VolumeCount(); ++i) {
        EXPECT_EQ(engine.VolumeAt(i).level, expected[i]) << i;
        // With no clock installed, point i is stamped 16 * i ms.
        EXPECT_EQ(engine.VolumeAt(i).timeMs, 16 * i);
    }
    EXPECT_EQ(engine.NewestVolume(), expected.back());
}

TEST(ScoreEngine, AFailedStartClearsTheLastPerformanceAndScoresNothing) {
    const std::vector<MelodyEntry> melody = SongMelody();
    ScoreEngine engine;
    ASSERT_TRUE(engine.Start(melody.data(), static_cast<int>(melody.size()), 9000));
    std::vector<short> block(2 * kCaptureHop, 4000);
    for (int k = 0; k < 10; ++k) {
        engine.ProcessBlock(block.data(), block.data(), kCaptureHop, nullptr);
    }
    ASSERT_GT(engine.VolumeCount(), 0);

    // A start with no melody fails, clears the timeline, volume and events, and resets the index.
    EXPECT_FALSE(engine.Start(nullptr, 0, 9000));
    EXPECT_EQ(engine.TimelineCount(), 0);
    EXPECT_EQ(engine.VolumeCount(), 0);
    EXPECT_EQ(engine.EventCount(), 0);
    EXPECT_EQ(engine.CurrentIndex(), -1);
    std::vector<short> voice(2 * kCaptureHop, 1234);
    engine.ProcessBlock(voice.data(), voice.data(), kCaptureHop, nullptr);
    // The unscored block still moves the song on: no pitch, a level of 0
    // (never an unset value), the next block's time.
    ASSERT_EQ(engine.VolumeCount(), 1);
    EXPECT_EQ(engine.VolumeAt(0).level, 0.0f);
    EXPECT_EQ(engine.CurrentIndex(), 0);
    EXPECT_EQ(engine.CurrentTimeMs(), 16);
    // BlocksProcessed counts only evaluated blocks, so it stays 0.
    EXPECT_EQ(engine.BlocksProcessed(), 0u);
    // The voice buffer, passed as both input and output, comes back untouched.
    EXPECT_TRUE(std::all_of(voice.begin(), voice.end(), [](short s) { return s == 1234; }));
    TempFolder dir;
    // Saving fails when there is no performance to save, and the folder stays empty.
    EXPECT_FALSE(engine.SaveResults(dir.Folder()));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "nothing is written for it";
}

// Pitch score and radar total as read back from the saved files.
struct Outcome {
    float pitch = 0;
    float total = 0;
};

Outcome PerformAndSave(const std::vector<short>& voice, const std::filesystem::path& folder,
                       ScoreFileSet* readBack = nullptr) {
    const std::vector<MelodyEntry> melody = SongMelody();
    ScoreEngine engine;
    EXPECT_TRUE(engine.Start(melody.data(), static_cast<int>(melody.size()), 9000));
    Perform(engine, voice);
    // The event count, live timeline and volume are copied before saving so they can be compared
    // with the files.
    const int events = engine.EventCount();
    const int items = engine.TimelineCount();
    std::vector<TimelineItem> timeline;
    for (int k = 0; k < items; ++k) {
        timeline.push_back(engine.TimelineAt(k));
    }
    std::vector<VolumePoint> volume;
    for (int k = 0; k < engine.VolumeCount(); ++k) {
        volume.push_back(engine.VolumeAt(k));
    }
    // The folder is passed as a wide string ending in a slash.
    const std::wstring dir = platform::FromUtf8(folder.string() + "/");
    EXPECT_TRUE(engine.SaveResults(dir));
    const CEvaluationEngine& e = engine.Engine();

    ScoreFileSet set;
    EXPECT_EQ(ReadScoreFiles(dir, set), ScoreReadResult::kOk);
    // What the files hold is what the engine held, to the files' precision.
    const std::vector<FrameRow>& rows = e.LastTable();
    // The frame table covers the whole melody, up to its last entry's time.
    EXPECT_EQ(static_cast<int>(rows.size()), FrameTableRows(MelodyTime(melody.back())));
    EXPECT_EQ(set.rows.size(), rows.size());
    // m is the mean offset: rows past the live timeline keep the table's sung code from row j + m,
    // clamped to the last row; with m = 2 and 5 rows, row 3 reads row 4.
    const int m = e.LastMeanOffset();
    for (std::size_t j = 0; j < rows.size() && j < set.rows.size(); ++j) {
        EXPECT_EQ(set.rows[j].reference, rows[j].reference) << j;
        // A row whose note pitch was never filled reads back as no pitch.
        EXPECT_EQ(set.rows[j].notePitch,
                  rows[j].notePitch == kUnfilled ? kNoPitch : rows[j].notePitch)
            << j;
        EXPECT_EQ(set.rows[j].mark, rows[j].mark) << j;
        if (rows[j].mark == kNoteStart) {
            // Note scores are compared only on note-start rows, within 0.051 because the file
            // keeps one decimal.
            EXPECT_NEAR(set.rows[j].noteScore, rows[j].noteScore, 0.051) << j;
        }
        // The sung column was replaced by the live timeline.
        EXPECT_EQ(set.rows[j].sung, j < timeline.size()
                                        ? timeline[j].sung
                                        : rows[std::min(j + m, rows.size() - 1)].sung)
            << j;
    }
    // Score.txt keeps two decimals, hence the 0.005 tolerance.
    EXPECT_NEAR(set.pitchScore, e.LastPitchScore(), 0.005);
    EXPECT_EQ(set.phrases.size(), e.LastPhrases().size());
    for (std::size_t p = 0; p < set.phrases.size(); ++p) {
        EXPECT_EQ(set.phrases[p].startMs, e.LastPhrases()[p].startMs);
        EXPECT_EQ(set.phrases[p].endMs, e.LastPhrases()[p].endMs);
        EXPECT_NEAR(set.phrases[p].score, e.LastPhrases()[p].score, 0.005);
    }
    const RadarValues& r = e.LastReport().radar;
    // Radar values may differ by an error that grows with their size.
    EXPECT_NEAR(set.radar.total, r.total, 1e-4 * (1 + r.total));
    EXPECT_NEAR(set.radar.pitch, r.pitch, 1e-4 * (1 + r.pitch));
    // The saved feature count equals the number of events the engine reported during the run.
    EXPECT_EQ(set.maxFeatureCount, events);
    EXPECT_EQ(set.timeline.size(), timeline.size());
    for (std::size_t k = 0; k < timeline.size() && k < set.timeline.size(); ++k) {
        EXPECT_EQ(set.timeline[k].timeMs, timeline[k].timeMs);
        EXPECT_EQ(set.timeline[k].sung, timeline[k].sung);
    }
    EXPECT_EQ(set.volume, volume);
    if (readBack != nullptr) {
        *readBack = set;
    }
    return {set.pitchScore, set.radar.total};
}

TEST(ScoreEngine, WholePerformancesScoreAndReadBackEqual) {
    const std::vector<MelodyEntry> melody = SongMelody();
    TempFolder good;
    TempFolder off;
    TempFolder quiet;
    ScoreFileSet goodSet;
    // Three 9 s performances: on pitch, 2.5 semitones sharp, and all-zero silence of the same
    // length.
    const Outcome onPitch = PerformAndSave(Voice(melody, 0, 9.0), good.Path(), &goodSet);
    const Outcome offPitch = PerformAndSave(Voice(melody, 2.5, 9.0), off.Path());
    const Outcome silence = PerformAndSave(std::vector<short>(9 * 48000 * 2, 0), quiet.Path());
    EXPECT_GT(onPitch.pitch, 80.0f);
    EXPECT_GT(onPitch.total, offPitch.total + 20.0f);
    // Silence must score exactly zero, not merely low.
    EXPECT_EQ(silence.total, 0.0f);
    EXPECT_EQ(silence.pitch, 0.0f);
    std::printf("on pitch %.2f / %.2f, off pitch %.2f / %.2f\n", onPitch.pitch, onPitch.total,
                offPitch.pitch, offPitch.total);
    // A full performance writes all six files.
    for (const wchar_t* name : {kPitchDataFile, kScoreFile, kFeatureTrackFile, kPitchData2File,
                                kVolumeDataFile, kMaxFeatureCountFile}) {
        EXPECT_TRUE(std::filesystem::exists(good.Path() / platform::ToUtf8(name)));
    }
    // The live pitch of a singer on E4 (-20) reads -19 per hop (the code
    // truncates) and the ring settles a step short of that.
    int onNote = 0;
    for (const LivePitchPoint& p : goodSet.timeline) {
        // E4 is sung from 1000 to 1600 ms; points from 1200 to 1500 ms within two codes of -20
        // count as on the note.
        onNote += p.timeMs >= 1200 && p.timeMs < 1500 && std::abs(p.sung + 20) <= 2;
    }
    EXPECT_GT(onNote, 10);
}

TEST(ScoreEngine, AnUnscoredBlockStillFollowsTheSong) {
    // A block of the wrong size is not evaluated, but the timeline, the
    // current index and the volume track move on as for any block.
    const std::vector<MelodyEntry> melody = SongMelody();
    FakeClock clock;
    clock.duration = 9000;
    ScoreEngine engine;
    engine.SetClock(&clock);
    ASSERT_TRUE(engine.Start(melody.data(), static_cast<int>(melody.size()), clock.duration));
    std::vector<short> block(2 * kCaptureHop, 0);
    engine.ProcessBlock(block.data(), block.data(), kCaptureHop, nullptr);
    clock.position = 320;
    // One frame short of a capture hop, so the block is not evaluated; the clock at 320 ms still
    // sets index 320 / 16 = 20 and current time 336.
    engine.ProcessBlock(block.data(), block.data(), kCaptureHop - 1, nullptr);
    EXPECT_EQ(engine.CurrentIndex(), 20);
    EXPECT_EQ(engine.TimelineAt(20).sung, kNoPitch);
    EXPECT_EQ(engine.VolumeCount(), 2);
    EXPECT_EQ(engine.VolumeAt(1).timeMs, 320);
    EXPECT_EQ(engine.CurrentTimeMs(), 336);
    // Only the first, full-size block counts as processed.
    EXPECT_EQ(engine.BlocksProcessed(), 1u);
}

// The last line of "Score.txt" after singing the whole song on pitch for
// voiceSeconds of a song lasting songMs (the melody's closing rest is at
// 8100 ms).
float LastPhraseScore(std::int64_t songMs, double voiceSeconds, bool withClock) {
    const std::vector<MelodyEntry> melody = SongMelody();
    FakeClock clock;
    clock.duration = songMs;
    ScoreEngine engine;
    if (withClock) {
        // Without SetClock the engine keeps its own time; with it, the loop below advances the
        // clock by kBlockMs per block.
        engine.SetClock(&clock);
    }
    EXPECT_TRUE(engine.Start(melody.data(), static_cast<int>(melody.size()), songMs));
    const std::vector<short> voice = Voice(melody, 0, voiceSeconds);
    std::vector<short> block(2 * kCaptureHop);
    for (std::size_t at = 0; at + block.size() <= voice.size(); at += block.size()) {
        std::copy(voice.begin() + at, voice.begin() + at + block.size(), block.begin());
        engine.ProcessBlock(block.data(), block.data(), kCaptureHop, nullptr);
        clock.position += kBlockMs;
    }
    TempFolder dir;
    EXPECT_TRUE(engine.SaveResults(dir.Folder()));
    ScoreFileSet set;
    EXPECT_EQ(ReadScoreFiles(dir.Folder(), set), ScoreReadResult::kOk);
    // -1 means no phrase was read back at all.
    return set.phrases.empty() ? -1.0f : set.phrases.back().score;
}

TEST(ScoreEngine, ASongEndingInsideTheLastPhraseScoresIt) {
    // The song ends at 8000 ms, before the last phrase's window (8100 ms):
    // reaching the end scores the phrase with what was sung of it.
    ASSERT_EQ(MelodyTime(SongMelody().back()), 8100);
    // A song of 8000 ms ends before the closing rest at 8100 ms, and the last phrase is scored
    // with or without a clock.
    EXPECT_GT(LastPhraseScore(8000, 8.0, true), 80.0f);
    EXPECT_GT(LastPhraseScore(8000, 8.0, false), 80.0f);
    // Stopped by the user at 8 s of a 9 s song: the open phrase stays
    // unscored, as before.
    EXPECT_EQ(LastPhraseScore(9000, 8.0, true), 0.0f);
    EXPECT_EQ(LastPhraseScore(9000, 8.0, false), 0.0f);
}

TEST(ScoreEngine, SinglePhraseScoreFileStartsItsOnlyPhraseAtZero) {
    const std::vector<MelodyEntry> melody =
        ParseMelody(L"<00:01.00>a(A4)<00:01.50>b(B4)<00:02.00>c(A4)<00:02.50>(X)");
    ScoreEngine engine;
    ASSERT_TRUE(engine.Start(melody.data(), static_cast<int>(melody.size()), 3000));
    Perform(engine, Voice(melody, 0, 3.0));
    TempFolder dir;
    ASSERT_TRUE(engine.SaveResults(dir.Folder()));
    ScoreFileSet set;
    ASSERT_EQ(ReadScoreFiles(dir.Folder(), set), ScoreReadResult::kOk);
    ASSERT_EQ(set.phrases.size(), 1u);
    // The only phrase starts at 0, not at the first note's 1000 ms, and ends at the melody's last
    // time.
    EXPECT_EQ(set.phrases[0].startMs, 0);
    EXPECT_EQ(set.phrases[0].endMs, MelodyTime(melody.back()));
}

TEST(ScoreEngine, AnUnwritableFolderFailsTheSaveAndWritesNoLiveFiles) {
    const std::vector<MelodyEntry> melody = SongMelody();
    ScoreEngine engine;
    ASSERT_TRUE(engine.Start(melody.data(), static_cast<int>(melody.size()), 9000));
    Perform(engine, Voice(melody, 0, 2.0));
    TempFolder dir;
    // Saving into a folder that does not exist fails and creates nothing.
    EXPECT_FALSE(engine.SaveResults(dir.Folder() + L"missing/"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));
    EXPECT_EQ(engine.MelodyCount(), 0) << "the melody copy is freed all the same";
}

}  // namespace
