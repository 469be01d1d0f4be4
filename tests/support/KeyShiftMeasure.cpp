/*
 * Builds each recording's averaged power spectrum from Hann-windowed frames that overlap by three
 * quarters. It reads that spectrum off in tenth-semitone log-frequency bins and whitens it in dB.
 * Measure then Pearson-correlates the shifted recording's bins against the reference's at every
 * shift within four semitones. The reference spectrum is asked for with kMaxShift extra bins at
 * each end, so every shift compares runs of the same length. QuietStretches stands apart and
 * yields the stretches a caller may pass as `only`.
 */
#include "support/KeyShiftMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "evaluation/Fft.h"

namespace testing_support {

namespace {

constexpr double kLowHz = 80.0;
constexpr double kHighHz = 4000.0;
// Whitening: each bin less the mean of the octave centred on it.
constexpr int kWhitenHalfWidth = 6 * KeyShiftMeasure::kBinsPerSemitone;
constexpr double kPi = 3.14159265358979323846;

int FrameLength(int rate) {
    // About 0.7 s: lines 1.5 Hz apart at 48 kHz, so that the bass notes
    // below 100 Hz are still a fraction of a semitone wide.
    int n = 2;
    // Yields the smallest power of two not below two thirds of the rate: at 48000 Hz the loop
    // stops at 32768.
    while (n < rate * 2 / 3) {
        n *= 2;
    }
    return n;
}

bool Counts(std::size_t first, std::size_t length, int rate,
            std::span<const KeyShiftMeasure::Stretch> only) {
    if (only.empty()) {
        return true;
    }
    const double from = static_cast<double>(first) / rate;
    const double to = static_cast<double>(first + length) / rate;
    return std::any_of(only.begin(), only.end(), [&](const KeyShiftMeasure::Stretch& s) {
        // A frame counts only when it lies wholly inside a single stretch; one that overlaps two
        // adjacent stretches does not.
        return from >= s.from && to <= s.to;
    });
}

// Mean power of the frames that count, per transform bin.
std::vector<double> AveragePower(std::span<const float> x, int rate,
                                 std::span<const KeyShiftMeasure::Stretch> only, int* frames) {
    const int n = FrameLength(rate);
    const auto length = static_cast<std::size_t>(n);
    const evaluation::CFft fft(n);
    std::vector<float> window(length);
    for (std::size_t i = 0; i < length; ++i) {
        window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / n));
    }
    std::vector<double> power(length / 2 + 1, 0.0);
    std::vector<float> re(length), im(length);
    *frames = 0;
    // The hop is a quarter frame; samples after the last whole frame are left out, and a recording
    // shorter than one frame leaves frames at 0.
    for (std::size_t first = 0; first + length <= x.size(); first += length / 4) {
        if (!Counts(first, length, rate, only)) {
            continue;
        }
        for (std::size_t i = 0; i < length; ++i) {
            re[i] = x[first + i] * window[i];
        }
        // Transform works in place on re and im, so both are refilled before every frame.
        std::fill(im.begin(), im.end(), 0.0f);
        fft.Transform(re.data(), im.data());
        for (std::size_t k = 0; k < power.size(); ++k) {
            power[k] += static_cast<double>(re[k]) * re[k] + static_cast<double>(im[k]) * im[k];
        }
        ++*frames;
    }
    for (double& p : power) {
        // With no frame counted, the power stays all zero instead of dividing by zero.
        p /= std::max(*frames, 1);
    }
    return power;
}

// Power in the 1/10-semitone bin centred on hz: the mean of the transform
// bins inside it, or, where the bin is narrower than their spacing,
// interpolated between the two around its centre.
double BinPower(const std::vector<double>& power, double binHz, double hz) {
    // half is half a bin as a ratio, so the bin spans hz/half to hz*half. At 48000 Hz (binHz about
    // 1.465), 1000 Hz gives lo 681 and hi 684, four lines averaged; 100 Hz gives lo 69 above hi
    // 68, so it interpolates at 68.27.
    const double half = std::pow(2.0, 1.0 / (24.0 * KeyShiftMeasure::kBinsPerSemitone));
    const auto lo = static_cast<std::size_t>(std::ceil(hz / half / binHz));
    const auto hi = static_cast<std::size_t>(std::floor(hz * half / binHz));
    // A bin reaching past the highest transform line reads as silence.
    if (hi >= power.size()) {
        return 0.0;
    }
    if (lo <= hi) {
        double sum = 0;
        for (std::size_t k = lo; k <= hi; ++k) {
            sum += power[k];
        }
        return sum / static_cast<double>(hi - lo + 1);
    }
    const double at = hz / binHz;
    const auto k = static_cast<std::size_t>(at);
    const double t = at - static_cast<double>(k);
    return power[k] * (1 - t) + power[k + 1] * t;
}

double Correlation(const double* a, const double* b, int n) {
    double ma = 0, mb = 0;
    for (int i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= n;
    mb /= n;
    double ab = 0, aa = 0, bb = 0;
    for (int i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    // A flat input has no variance, and then the correlation is reported as 0 rather than
    // undefined.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

}  // namespace

KeyShiftMeasure::KeyShiftMeasure(int sampleRate) : rate_(sampleRate) {}

std::vector<double> KeyShiftMeasure::Spectrum(std::span<const float> x, double lowHz, int bins,
                                              std::span<const Stretch> only, int* frames) const {
    const std::vector<double> power = AveragePower(x, rate_, only, frames);
    const double binHz = static_cast<double>(rate_) / FrameLength(rate_);
    // The peak sets a floor 100 dB below the strongest line, so empty bins do not sink to huge
    // negative dB and swamp the whitening; 1e-30 keeps the log finite when everything is zero.
    double peak = 0;
    for (double p : power) {
        peak = std::max(peak, p);
    }
    // dB over the bins and an octave's half on each side, for the whitening.
    const int total = bins + 2 * kWhitenHalfWidth;
    std::vector<double> db(static_cast<std::size_t>(total));
    for (int b = 0; b < total; ++b) {
        // db index b lies kWhitenHalfWidth (60) bins below output bin b, so db[0] sits half an
        // octave under lowHz.
        const double hz = lowHz * std::pow(2.0, (b - kWhitenHalfWidth) / (12.0 * kBinsPerSemitone));
        db[static_cast<std::size_t>(b)] =
            10 * std::log10(BinPower(power, binHz, hz) + peak * 1e-10 + 1e-30);
    }
    std::vector<double> out(static_cast<std::size_t>(bins));
    for (int b = 0; b < bins; ++b) {
        double mean = 0;
        // The 121 db values from b to b+120 are centred on db[b+60], the value for output bin b.
        for (int j = b; j <= b + 2 * kWhitenHalfWidth; ++j) {
            mean += db[static_cast<std::size_t>(j)];
        }
        mean /= 2 * kWhitenHalfWidth + 1;
        out[static_cast<std::size_t>(b)] =
            db[static_cast<std::size_t>(b + kWhitenHalfWidth)] - mean;
    }
    return out;
}

KeyShiftMeasure::Result KeyShiftMeasure::Measure(std::span<const float> reference,
                                                 std::span<const float> shifted,
                                                 std::span<const Stretch> only) const {
    constexpr int kMaxShift = kMaxShiftSemitones * kBinsPerSemitone;
    // floor(120 * log2(50)) gives 677 bins.
    const int bins =
        static_cast<int>(std::floor(12.0 * kBinsPerSemitone * std::log2(kHighHz / kLowHz)));
    Result result;
    int referenceFrames = 0;
    // The reference reaches kMaxShift bins beyond the shifted one on each side.
    const std::vector<double> ref =
        Spectrum(reference, kLowHz * std::pow(2.0, -kMaxShiftSemitones / 12.0),
                 bins + 2 * kMaxShift, only, &referenceFrames);
    const std::vector<double> sh = Spectrum(shifted, kLowHz, bins, only, &result.frames);
    // Reports the smaller frame count; with 0, every other field of the result stays 0.
    result.frames = std::min(result.frames, referenceFrames);
    if (result.frames == 0) {
        return result;
    }
    // c[s + kMaxShift]: shifted's bin i against the reference's bin i - s.
    std::vector<double> c(2 * kMaxShift + 1);
    // Reference index i + kMaxShift has the same frequency as shifted bin i, so offset kMaxShift -
    // s compares shifted bin i with the reference s bins lower; s = 10 tests one semitone up.
    // Offsets from 0 to 80 plus 677 bins stay within the 757.
    for (int s = -kMaxShift; s <= kMaxShift; ++s) {
        c[static_cast<std::size_t>(s + kMaxShift)] =
            Correlation(sh.data(), ref.data() + (kMaxShift - s), bins);
    }
    // On ties the lowest shift wins.
    const auto best = static_cast<int>(std::max_element(c.begin(), c.end()) - c.begin());
    double refined = best;
    // The vertex of the parabola through the best value and its two neighbours: l 0.5, m 0.9, r
    // 0.7 give curvature -0.6 and move 0.17 bin toward r. At either end of the range, or without a
    // downward curve, the whole bin stands.
    if (best > 0 && best < 2 * kMaxShift) {
        const double l = c[static_cast<std::size_t>(best - 1)];
        const double m = c[static_cast<std::size_t>(best)];
        const double r = c[static_cast<std::size_t>(best + 1)];
        const double curvature = l - 2 * m + r;
        if (curvature < 0) {
            refined += 0.5 * (l - r) / curvature;
        }
    }
    // Index 50 gives (50 - 40) / 10 = +1 semitone.
    result.semitones = (refined - kMaxShift) / kBinsPerSemitone;
    result.correlation = c[static_cast<std::size_t>(best)];
    result.runnerUp = -1;
    for (int i = 0; i < static_cast<int>(c.size()); ++i) {
        // Only shifts at least a whole semitone (10 bins) from the best are considered for
        // runnerUp.
        if (std::abs(i - best) >= kBinsPerSemitone) {
            result.runnerUp = std::max(result.runnerUp, c[static_cast<std::size_t>(i)]);
        }
    }
    return result;
}

std::vector<KeyShiftMeasure::Stretch> KeyShiftMeasure::QuietStretches(std::span<const float> x,
                                                                      int rate, float level,
                                                                      double before, double after) {
    // 10 ms windows, e.g. 480 samples at 48000 Hz.
    const std::size_t window = static_cast<std::size_t>(rate / 100);
    std::vector<Stretch> out;
    // The recording's start and end border no voice: no margin there.
    double quietFrom = 0;
    bool quiet = true;
    for (std::size_t first = 0; first < x.size(); first += window) {
        const std::size_t last = std::min(x.size(), first + window);
        float peak = 0;
        for (std::size_t i = first; i < last; ++i) {
            peak = std::max(peak, std::fabs(x[i]));
        }
        const double t = static_cast<double>(first) / rate;
        if (peak >= level && quiet) {
            // Sound starting at 2.0 s with before 0.3 closes the quiet stretch at 1.7 s; a stretch
            // that trimming would leave empty is dropped.
            if (t - before > quietFrom) {
                out.push_back({quietFrom, t - before});
            }
            quiet = false;
        } else if (peak < level && !quiet) {
            quiet = true;
            // The next stretch opens `after` seconds past the start of the first quiet window.
            quietFrom = t + after;
        }
    }
    const double end = static_cast<double>(x.size()) / rate;
    // A recording that ends quietly closes its last stretch at the very end, with no trim.
    if (quiet && end > quietFrom) {
        out.push_back({quietFrom, end});
    }
    return out;
}

}  // namespace testing_support
