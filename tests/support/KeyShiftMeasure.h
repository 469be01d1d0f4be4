#pragma once
// By how many semitones one recording lies above another in pitch: the
// long-term average magnitude spectrum of each, on a log-frequency axis of
// 1/10-semitone bins from 80 Hz to 4 kHz, is whitened (each bin less the
// mean of the octave around it, in dB, so that only the spectral lines
// count, not the tilt), and the two are cross-correlated over shifts of up
// to +/- 4 semitones. The best shift is refined between bins by a parabola
// through its neighbours.
//
// A key change by resampling moves every partial by the same ratio, which
// is a plain shift on this axis: the right shift lays every line of one
// spectrum on a line of the other, while any other shift (a whole semitone
// off included) only meets some of them.
#include <span>
#include <vector>

namespace testing_support {

class KeyShiftMeasure {
  public:
    static constexpr int kBinsPerSemitone = 10;
    static constexpr int kMaxShiftSemitones = 4;

    // A stretch of time, in seconds.
    struct Stretch {
        double from = 0;
        double to = 0;
    };

    struct Result {
        double semitones = 0;    // shifted above reference
        double correlation = 0;  // at the best shift, -1 ... 1
        // The best correlation at least one semitone away from the best
        // shift: how clearly the best one stands out.
        double runnerUp = 0;
        int frames = 0;  // analysis frames of each recording that counted
    };

    explicit KeyShiftMeasure(int sampleRate);

    // Both recordings at the measure's rate, mono. Only analysis frames that
    // lie wholly inside one of `only` count (every frame when it is empty).
    Result Measure(std::span<const float> reference, std::span<const float> shifted,
                   std::span<const Stretch> only = {}) const;

    // The whitened log-frequency spectrum from lowHz up, in bins of
    // 1/kBinsPerSemitone, over the frames that count.
    std::vector<double> Spectrum(std::span<const float> x, double lowHz, int bins,
                                 std::span<const Stretch> only, int* frames) const;

    // The stretches in which `x` stays below `level` (absolute sample value,
    // over 10 ms windows), each shortened by `before` seconds at its end and
    // `after` seconds at its start: the quiet around a singer's voice,
    // keeping clear of a lag in the recording compared with and of the tails
    // of echo and reverb.
    static std::vector<Stretch> QuietStretches(std::span<const float> x, int rate, float level,
                                               double before, double after);

  private:
    int rate_;
};

}  // namespace testing_support
