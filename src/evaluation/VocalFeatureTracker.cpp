/*
 * Turns a performance's 16-bit audio, delivered in 256-frame blocks, into per-frame harmonic
 * tracks, per-block vibrato and portamento detections, and finally a feature report. The
 * constructor splits one zeroed allocation into the frame window, three frame tracks and three
 * block tracks. ProcessBlock fills the window, analyses it each time it holds a whole frame,
 * slides it by one hop and runs the detectors on the tracks. Finish reads those tracks and
 * counters after the last block and weighs each detection against the melody's note scores. Finish
 * is const, so it changes no state and can be called more than once.
 */
#include "evaluation/VocalFeatureTracker.h"

#include <algorithm>
#include <new>

#include "evaluation/ExpressionDetectors.h"
#include "evaluation/ScoringExports.h"

namespace {

// Detector thresholds, handed unchanged to VibratoTrack and PortamentoTrack; the depths are
// written as hundredths.
constexpr int kMaxCrossings = 8;
constexpr int kMinCrossings = 5;
constexpr float kMaxDepth = 7 / 100.0f;
constexpr float kMinDepth = 2 / 100.0f;
constexpr float kMaxGlide = 12.0f;
constexpr float kMinGlide = 4.0f;
constexpr float kMaxRiff = 8.0f;
constexpr float kMinRiff = 2.0f;
// Level floor and scales passed to LoudnessTrack; both scales evaluate to 1.
constexpr float kLevelFloor = 0.0f;
constexpr float kMeanScale = 10 / 10.0f;
constexpr float kVariationScale = 10 / 10.0f;
// These are long long copies of the sample rate and hop, so the product with the melody time below
// is formed in 64 bits rather than in int.
constexpr long long kSampleRateHz = 16000;
constexpr long long kHopSamples = 256;
constexpr long long kTableMarginRows = 200;
// The frame table of the longest melody an entry's time holds (about 280
// minutes), in samples at 16 kHz: only the frame tracks grow with it (about
// 3 MB at most), the samples themselves are not kept.
constexpr long long kMaxCapacity =
    (static_cast<long long>(evaluation::kMaxMelodyTimeMs) * kSampleRateHz / 1000 / kHopSamples +
     kTableMarginRows) *
    kHopSamples;

// Average note score over [a, b) ms of the entries whose span touches it;
// unscored entries (-1) are skipped; 0 when none is left.
float AverageNoteScore(const MelodyEntry* melody, const float* scores, int count, int a, int b) {
    float sum = 0.0f;
    int n = 0;
    // Entry e spans from its own time to the next entry's time, so the last entry has no end and
    // is never counted.
    for (int e = 0; e + 1 < count; ++e) {
        const int t0 = evaluation::MelodyTime(melody[e]);
        const int t1 = evaluation::MelodyTime(melody[e + 1]);
        // There are three overlap cases: the entry starts inside the range, ends inside it, or
        // covers it whole. For [1000, 1512), an entry [900, 1100) touches by its end and [800,
        // 2000) by covering it.
        const bool touches = (t0 >= a && t0 < b) || (t1 > a && t1 <= b) || (t0 <= a && t1 >= b);
        if (!touches || scores[e] == -1.0f) {
            continue;
        }
        sum += scores[e];
        ++n;
    }
    return n > 0 ? sum / n : 0.0f;
}

}  // namespace

CVocalFeatureTracker::CVocalFeatureTracker(int channels, long long capacitySamples)
    : analyzer_(kFrameLength) {
    // Anything but mono or stereo, an empty or oversized capacity, or an analyzer that is not
    // usable leaves usable_ false, so every later call returns -1.
    if ((channels != 1 && channels != 2) || capacitySamples <= 0 ||
        capacitySamples > kMaxCapacity || !analyzer_.Usable()) {
        return;
    }
    channels_ = channels;
    capacity_ = capacitySamples;
    // For example, 160000 samples (10 s) give 156 frame slots and 19 blocks of 8 frames; both
    // counts round down.
    frameCapacity_ = static_cast<int>(capacity_ / kFrameHop);
    blockCapacity_ = frameCapacity_ / kVibratoBlock;
    const size_t total = static_cast<size_t>(kFrameLength) +
                         3 * static_cast<size_t>(frameCapacity_) +
                         3 * static_cast<size_t>(blockCapacity_);
    // One zero-filled block of memory; nothrow makes a failed allocation leave the tracker
    // unusable instead of throwing.
    store_.reset(new (std::nothrow) float[total]());
    if (!store_) {
        return;
    }
    // The layout, in order: the 2048-sample window; the fundamental, second-harmonic and magnitude
    // tracks of frameCapacity_ each; then the vibrato flags, portamento types and sizes of
    // blockCapacity_ each.
    samples_ = store_.get();
    fundamental_ = samples_ + kFrameLength;
    second_ = fundamental_ + frameCapacity_;
    magnitude_ = second_ + frameCapacity_;
    vibratoFlags_ = magnitude_ + frameCapacity_;
    portamentoTypes_ = vibratoFlags_ + blockCapacity_;
    portamentoSizes_ = portamentoTypes_ + blockCapacity_;
    usable_ = true;
}

int CVocalFeatureTracker::ProcessBlock(const short* input, unsigned& event) {
    if (!usable_ || input == nullptr) {
        return -1;
    }
    event = evaluation::kEventNone;
    if (received_ >= capacity_) {
        return 0;  // the buffer is full: nothing more is analysed
    }
    // This is usually the whole 256-frame block; the last block before the capacity is reached is
    // cut to what is left.
    const int take = static_cast<int>(std::min<long long>(kBlockFrames, capacity_ - received_));
    // Writes after the received_ - frameStart_ samples already in the window.
    float* at = samples_ + (received_ - frameStart_);
    for (int i = 0; i < take; ++i) {
        // Only the first channel of each interleaved frame is kept, scaled from 16-bit to -1..1.
        at[i] = input[i * channels_] / 32768.0f;
    }
    received_ += take;
    // The window fills 256 samples at a time: 8 blocks for the first frame, then 4 more per frame,
    // since each slide leaves 1024 samples behind.
    if (received_ - frameStart_ < kFrameLength) {
        return 0;
    }
    // A whole frame is gathered (every kFrameHop samples from kFrameLength
    // on): analysed while the tracks have room, then the window moves on.
    const bool analyse = frames_ < frameCapacity_;
    evaluation::HarmonicFrame frame;
    if (analyse) {
        analyzer_.Analyze(samples_, kSampleRate, frame);
    }
    // Slides the window by one hop: the newer half moves to the front, so the next frame overlaps
    // this one by 1024 samples.
    std::copy(samples_ + kFrameHop, samples_ + kFrameLength, samples_);
    frameStart_ += kFrameHop;
    // Past the tracks' room the window still slides, which keeps received_ and frameStart_
    // consistent.
    if (!analyse) {
        return 0;
    }
    const int f = frames_;
    fundamental_[f] = frame.fundamentalPos;
    second_[f] = frame.secondPos;
    magnitude_[f] = frame.magnitudeSum;

    // Every 8th frame closes a vibrato block. f = 7 gives block 0 over second-harmonic frames
    // 0..7; f = 15 gives block 1 over frames 8..15.
    if ((f + 1) % kVibratoBlock == 0) {
        const int block = (f + 1) / kVibratoBlock - 1;
        int found = 0;
        VibratoTrack(second_ + vibratoStart_, kVibratoBlock, found, kMaxCrossings, kMinCrossings,
                     kMaxDepth, kMinDepth);
        if (found != 0 && block < blockCapacity_) {
            vibratoFlags_[block] = 1.0f;
            event = evaluation::kEventVibrato;
            ++vibratoCount_;
        }
        vibratoStart_ += kVibratoBlock;
    }
    // Portamento runs every 8 frames from f = 23 on, over 16 frames starting at portamentoStart_.
    // f = 23 reads frames 0..15 and labels block 2; f = 31 reads frames 8..23 for block 3.
    // Consecutive windows therefore overlap by 8 frames.
    if ((f + 1) % kPortamentoStep == 0 && f >= kPortamentoWindow) {
        const int block = (f + 1) / kPortamentoStep - 1;
        int type = 0;
        const float size = PortamentoTrack(fundamental_ + portamentoStart_, kPortamentoWindow, type,
                                           kMaxGlide, kMinGlide, kMaxRiff, kMinRiff);
        portamentoStart_ += kPortamentoStep;
        if (block < blockCapacity_) {
            if (previousType_ != 0 && previousType_ == type) {
                // The same movement seen again in the overlapping window.
                portamentoTypes_[block] = 0.0f;
                portamentoSizes_[block] = 0.0f;
            } else if (type != 0) {
                portamentoTypes_[block] = static_cast<float>(type);
                portamentoSizes_[block] = size;
                // Type 1 counts as up and -1 as down; any other nonzero type is a riff, stored in
                // the table but skipped by Finish.
                if (type == 1) {
                    ++upCount_;
                    event = evaluation::kEventUpPortamento;
                } else if (type == -1) {
                    ++downCount_;
                    event = evaluation::kEventDownPortamento;
                } else {
                    ++riffCount_;
                    event = evaluation::kEventRiff;
                }
            }
        }
        // Kept even when zero, so a movement is suppressed only when the directly preceding window
        // saw the same type.
        previousType_ = type;
    }
    ++frames_;
    return 0;
}

int CVocalFeatureTracker::Finish(const MelodyEntry* melody, const float* noteScores, int count,
                                 float pitchScore, float stability,
                                 evaluation::FeatureReport& report) const {
    // Reset first, so that an unusable tracker still leaves an empty report.
    report = evaluation::FeatureReport{};
    if (!usable_) {
        return -1;
    }
    // Runs over all frameCapacity_ slots, including any never analysed, which stay zero.
    LoudnessTrack(magnitude_, frameCapacity_, kLoudnessBlock, report.meanLevel, report.variation,
                  kLevelFloor, kMeanScale, kVariationScale);
    report.performance = report.meanLevel * report.variation;
    const int windows = evaluation::LoudnessWindowCount(frameCapacity_, kLoudnessBlock);
    report.loudnessChart.reserve(windows);
    for (int k = 0; k < windows; ++k) {
        report.loudnessChart.push_back(
            evaluation::LoudnessWindowLevel(magnitude_, kLoudnessBlock, k));
    }

    report.vibratoDetected = vibratoCount_;
    report.upDetected = upCount_;
    report.downDetected = downCount_;
    report.riffs = riffCount_;
    // Working copies, lowered once per struck-off detection; the detected counts above keep the
    // raw figures.
    int vibrato = vibratoCount_;
    int up = upCount_;
    int down = downCount_;
    const bool haveScores = melody != nullptr && noteScores != nullptr && count > 0;
    // Each detection is weighed against the notes of the span it was found
    // in: a vibrato block covers its own 512 ms; the portamento window of
    // block i ends where that block begins (it is labelled by the block).
    auto average = [&](int from, int to) {
        // Without scores every average is 0, which is below kLeastValidScore, so every detection
        // is struck off.
        return haveScores ? AverageNoteScore(melody, noteScores, count, from, to) : 0.0f;
    };
    // With 1024-sample hops at 16 kHz this gives 64 ms per frame, 512 ms per block and 1024 ms per
    // portamento window. For example, block 3 at t = 1536 ms checks its glide against the notes
    // over [512, 1536).
    constexpr int kFrameMs = kFrameHop * 1000 / kSampleRate;
    constexpr int kBlockMs = kVibratoBlock * kFrameMs;
    constexpr int kPortamentoSpanMs = kPortamentoWindow * kFrameMs;
    for (int i = 0; i + 1 < blockCapacity_; ++i) {
        const int t = kBlockMs * i;
        const int type = static_cast<int>(portamentoTypes_[i]);
        if (type == 1 || type == -1) {
            evaluation::FeatureEventLine line;
            line.timeMs = t;
            line.kind =
                type == 1 ? evaluation::FeatureEventLine::kUp : evaluation::FeatureEventLine::kDown;
            line.size = portamentoSizes_[i];
            line.struckOff = average(std::max(0, t - kPortamentoSpanMs), t) < kLeastValidScore;
            if (line.struckOff) {
                if (type == 1) {
                    --up;
                    ++report.upStruck;
                } else {
                    --down;
                    ++report.downStruck;
                }
            }
            report.events.push_back(line);
        }
        if (vibratoFlags_[i] != 0.0f) {
            evaluation::FeatureEventLine line;
            line.timeMs = t;
            line.kind = evaluation::FeatureEventLine::kVibrato;
            line.struckOff = average(t, t + kBlockMs) < kLeastValidScore;
            if (line.struckOff) {
                --vibrato;
                ++report.vibratoStruck;
            }
            report.events.push_back(line);
        }
    }
    report.vibratoCount = vibrato;
    report.upCount = up;
    report.downCount = down;
    // The radar receives the validated counts, with up and down glides summed.
    report.radar =
        evaluation::ComputeRadar(pitchScore, vibrato, up + down, report.performance, stability);
    return 0;
}
