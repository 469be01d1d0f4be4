// The per-hop paths run on the capture thread: they must never allocate.
// This test program links the real-time probe, which counts every operator
// new of the thread that holds a probe.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "evaluation/LivePitch.h"
#include "evaluation/NoteScorer.h"
#include "evaluation/PitchCode.h"
#include "evaluation/PitchDetector.h"
#include "evaluation/Signals.h"
#include "evaluation/VocalFeatureTracker.h"
#include "support/RealTimeProbe.h"

using namespace testsignals;

TEST(RealTime, PerHopPathsNeverAllocate) {
    // A 6 s voice: a glide and vibrato so that every detector runs.
    std::vector<float> voice = Harmonic(Glide(400.0, 600.0, 1.0, 0.08), 3.0);
    Append(voice, Harmonic(Vibrato(300.0, 6.5, 1.0), 3.0));
    const std::vector<short> pcm = ToShort(voice);

    // Nine notes from 500 to 5000 ms alternate between codes 8 and 0: t = 500 gives 500 / 500 = 1,
    // which is odd, so 8; t = 1000 gives 2, so 0.
    std::vector<MelodyEntry> melody;
    for (int t = 500; t < 5500; t += 500) {
        melody.push_back(evaluation::MakeMelodyEntry(t, (t / 500) % 2 == 0 ? 0 : 8));
    }
    melody.push_back(evaluation::MakeMelodyEntry(5500, evaluation::kNoPitch));
    melody.push_back(evaluation::MakeMelodyEntry(5600, evaluation::kNoPitch));
    std::vector<float> scores(melody.size(), -1.0f);
    std::vector<evaluation::FrameRow> rows(600);

    CPitchDetector detector(16.0f, 32768.0f, 16000, CPitchDetector::kDefaultOptions);
    CVocalFeatureTracker tracker(1, static_cast<long long>(pcm.size()));
    CNoteScorer scorer(melody.data(), static_cast<int>(melody.size()), 16.0f, 300.0f, scores.data(),
                       rows.data(), 600);
    evaluation::CLivePitch live;
    ASSERT_TRUE(detector.Usable());
    ASSERT_TRUE(tracker.Usable());
    ASSERT_TRUE(scorer.Usable());

    // The probe is made only after every object is built, so construction allocations are not
    // counted; std::optional lets it be destroyed before the checks below.
    std::optional<testing_support::RealTimeProbe> probe;
    probe.emplace();
    evaluation::HopRecord block[5];
    int events = 0;
    // Only whole 256-sample hops are processed; a partial hop at the end is skipped.
    for (size_t h = 0; h * 256 + 256 <= voice.size(); ++h) {
        float hz = 0;
        float r = 0;
        detector.ProcessHop(voice.data() + h * 256, hz, r);
        // Hop records fill a five-slot array in order, and every fifth hop (h % 5 == 4, as after
        // hops 0 to 4) hands all five to the scorer at once; up to four trailing records are never
        // fed.
        block[h % 5] = {hz, r, detector.EnvelopePeak()};
        if (h % 5 == 4) {
            scorer.Feed(block, 5);
        }
        unsigned event = 0;
        tracker.ProcessBlock(pcm.data() + h * 256, event);
        // Counts hops whose tracker call reported a non-zero event.
        events += event != 0 ? 1 : 0;
        live.Next(evaluation::HopPitchCode(hz), 0, evaluation::kNoPitch, detector.EnvelopePeak());
    }
    // The count is read and the probe released before any EXPECT macro runs, so nothing the checks
    // allocate is counted.
    const long allocations = probe->Allocations();
    probe.reset();
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(scorer.Done()) << "every phrase was scored inside the check";
    EXPECT_GT(events, 0) << "the detectors ran inside the check";
}
