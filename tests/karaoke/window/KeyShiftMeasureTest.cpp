// The key measure the window's gui test relies on, proven on sounds whose
// key is known: synthetic tones, and the demo backing track put through the
// music's own pitch shifter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "dsp/PitchShifter.h"
#include "support/KeyShiftMeasure.h"
#include "support/MonoAudio.h"

namespace {

using testing_support::KeyShiftMeasure;
using testing_support::MonoAudio;

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

double Hz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Sines at the given notes, each with `harmonics` partials of 1/m level,
// all moved by `shift` semitones, over [from, to) seconds of a recording of
// `seconds`.
void AddNotes(std::vector<float>& x, std::initializer_list<double> notes, int harmonics,
              double shift, double from, double to, float level) {
    for (double note : notes) {
        const double f = Hz(note + shift);
        for (int m = 1; m <= harmonics; ++m) {
            const auto last = std::min(x.size(), static_cast<std::size_t>(to * kRate));
            for (auto i = static_cast<std::size_t>(from * kRate); i < last; ++i) {
                x[i] +=
                    level / static_cast<float>(m) *
                    static_cast<float>(std::sin(2 * kPi * f * m * static_cast<double>(i) / kRate));
            }
        }
    }
}

std::vector<float> Silence(double seconds) {
    return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f);
}

struct ToneCase {
    const char* what;
    std::initializer_list<double> notes;
    int harmonics;
    double shift;
};

TEST(KeyShiftMeasureTest, FindsTheShiftOfSyntheticTonesToAFractionOfABin) {
    const ToneCase cases[] = {
        {"voice-like tone, unshifted", {55}, 6, 0.0},
        {"voice-like tone, two up", {55}, 6, 2.0},
        {"voice-like tone, one down", {55}, 6, -1.0},
        {"voice-like tone, between bins", {55}, 6, 0.55},
        {"triad with a bass, two up", {36, 60, 64, 67}, 1, 2.0},
        {"triad with a bass, a whole semitone down", {36, 60, 64, 67}, 1, -1.0},
        {"minor triad, a fraction above three up", {45, 57, 60, 64}, 3, 3.3},
        {"high tones, nearly four down", {84, 88}, 2, -3.8},
    };
    const KeyShiftMeasure measure(kRate);
    for (const ToneCase& c : cases) {
        std::vector<float> reference = Silence(4), shifted = Silence(4);
        AddNotes(reference, c.notes, c.harmonics, 0.0, 0, 4, 0.1f);
        AddNotes(shifted, c.notes, c.harmonics, c.shift, 0, 4, 0.1f);
        const KeyShiftMeasure::Result r = measure.Measure(reference, shifted);
        EXPECT_NEAR(r.semitones, c.shift, 0.05) << c.what;
        EXPECT_GT(r.correlation, r.runnerUp + 0.1) << c.what << ": the best shift stands out";
        EXPECT_GT(r.frames, 10) << c.what;
    }
}

TEST(KeyShiftMeasureTest, CountsOnlyTheStretchesAskedFor) {
    // Music two up throughout; over its middle a loud voice in the
    // original key, as a singer who follows the unshifted melody.
    std::vector<float> reference = Silence(8), shifted = Silence(8), voice = Silence(8);
    AddNotes(reference, {48, 60, 64, 67}, 2, 0.0, 0, 8, 0.05f);
    AddNotes(shifted, {48, 60, 64, 67}, 2, 2.0, 0, 8, 0.05f);
    AddNotes(voice, {60, 64}, 6, 0.0, 2, 6, 0.4f);
    for (std::size_t i = 0; i < shifted.size(); ++i) {
        shifted[i] += voice[i];
    }
    const std::vector<KeyShiftMeasure::Stretch> quiet =
        KeyShiftMeasure::QuietStretches(voice, kRate, 0.01f, 0.2, 0.5);
    ASSERT_EQ(quiet.size(), 2u);
    EXPECT_NEAR(quiet[0].from, 0.0, 1e-9);
    EXPECT_NEAR(quiet[0].to, 1.8, 0.011) << "the margin before the voice";
    EXPECT_NEAR(quiet[1].from, 6.5, 0.011) << "the margin after it";
    EXPECT_NEAR(quiet[1].to, 8.0, 1e-9);

    const KeyShiftMeasure measure(kRate);
    const KeyShiftMeasure::Result gated = measure.Measure(reference, shifted, quiet);
    EXPECT_NEAR(gated.semitones, 2.0, 0.05);
    EXPECT_GT(gated.frames, 0);
    // The frames that count lie wholly inside the stretches: fewer than in all.
    EXPECT_LT(gated.frames, measure.Measure(reference, shifted).frames);
    const std::vector<KeyShiftMeasure::Stretch> none = {{9, 10}};
    EXPECT_EQ(measure.Measure(reference, shifted, none).frames, 0) << "no frame fits";
}

TEST(KeyShiftMeasureTest, FindsWhereARecordingBeginsInAnotherToTheSample) {
    // A "singer" after a second of silence, heard in a recording that starts
    // earlier or later than the singer did.
    std::vector<float> sung = Silence(4);
    AddNotes(sung, {60}, 6, 0.0, 1.0, 2.0, 0.2f);
    AddNotes(sung, {64}, 6, 0.0, 2.0, 3.0, 0.2f);
    const MonoAudio singer(kRate, sung);
    for (const double late : {0.0, 0.4321, -0.016, 1.25}) {
        const MonoAudio heard = singer.Delayed(late);
        EXPECT_EQ(std::lround(heard.OffsetOf(singer, 2.0) * kRate), std::lround(late * kRate))
            << late << " s late";
    }
}

// The demo backing track through the music's pitch shifter, as the mixer
// sends it: stereo blocks of 768 frames.
std::vector<float> ShiftedByTheMusicShifter(const std::vector<float>& mono, int key) {
    std::vector<short> stereo(mono.size() * 2);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        const auto s = static_cast<short>(std::clamp(mono[i], -1.0f, 1.0f) * 32767.0f);
        stereo[2 * i] = s;
        stereo[2 * i + 1] = s;
    }
    EXPECT_EQ(InitPitchShifter(2), 1);
    ResetPitchShifter();
    ApplyKey(key);
    constexpr std::size_t kBlock = 768;
    for (std::size_t at = 0; at + kBlock <= mono.size(); at += kBlock) {
        ShiftPitch(stereo.data() + 2 * at, kBlock);
    }
    SetPitchShifterValue(0);
    std::vector<float> out(mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) {
        out[i] = static_cast<float>(stereo[2 * i]) / 32768.0f;
    }
    return out;
}

TEST(KeyShiftMeasureTest, FindsTheKeyOfTheDemoMusicThroughTheMusicShifter) {
    const auto file = std::filesystem::path(VOKARI_BIN_DIR) / "demo" / "morning-walk" / "music.mp3";
    const MonoAudio music = MonoAudio::Decode(file);
    ASSERT_FALSE(music.Empty()) << file << ": the demo content is generated at build time";
    ASSERT_EQ(music.Rate(), kRate);
    // The first 12 s hold every chord of the song (bars of 2.4 s).
    const std::vector<float> excerpt(
        music.Samples().begin(),
        music.Samples().begin() +
            std::min<std::ptrdiff_t>(12 * kRate, std::ssize(music.Samples())));
    const KeyShiftMeasure measure(kRate);
    for (int key : {0, 2, -1}) {
        const KeyShiftMeasure::Result r =
            measure.Measure(excerpt, ShiftedByTheMusicShifter(excerpt, key));
        EXPECT_NEAR(r.semitones, key, 0.15) << "key " << key;
        EXPECT_GT(r.correlation, r.runnerUp + 0.1)
            << "key " << key << ": best " << r.correlation << ", next " << r.runnerUp;
    }
}

}  // namespace
