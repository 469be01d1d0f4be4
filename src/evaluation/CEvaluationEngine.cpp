/*
 * Runs one scored singing session over fixed-size audio blocks. Init checks the rate, channels and
 * melody, then sets up one work allocation, the rate converters for 48000, the pitch evaluator and
 * the feature tracker. Each ProcessBlock call brings a block to the evaluation rate, feeds the
 * evaluator and tracker, and then either applies effects (converting back to 48000 when needed) or
 * passes the input through, and reports a peak level. Finish stores the scores, writes the files
 * and calls Release, so a new session needs another Init. The echo and reverb flags live in
 * atomics that persist across sessions and are reapplied by Init.
 */
#include "evaluation/CEvaluationEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "evaluation/PitchCode.h"

CEvaluationEngine::CEvaluationEngine() = default;

CEvaluationEngine::~CEvaluationEngine() {
    Release();
}

// Nulls every pointer into buffers_ as well as freeing the owned objects, so nothing points into
// freed memory. Init calls this first and on every failure, so started_ is false after a failed
// Init.
void CEvaluationEngine::Release() {
    started_ = false;
    evaluator_.reset();
    tracker_.reset();
    down_.reset();
    up_.reset();
    up2_.reset();
    buffers_.reset();
    noteScores_.reset();
    hop16_ = voice16_ = effect16_ = nullptr;
    planar_[0] = planar_[1] = planarFx_[0] = planarFx_[1] = nullptr;
    upOut_ = up2Out_ = nullptr;
    melody_ = nullptr;
    count_ = 0;
}

// Does nothing before a successful Init or after Finish.
void CEvaluationEngine::ScoreOpenPhrase() {
    if (started_) {
        evaluator_->ScoreOpenPhrase();
    }
}

// The stored flags survive Release. Init reapplies them after Configure, which is why they are
// saved besides being passed on.
void CEvaluationEngine::SetEffects(bool echo, bool reverb) {
    echo_.store(echo);
    reverb_.store(reverb);
    effects_.SetEchoOn(echo);
    effects_.SetReverbOn(reverb);
}

namespace {

// Format tag 1 is plain PCM. For 48000 in stereo, blockAlign is 4 and avgBytesPerSec is 192000.
SrcWaveFormat PcmFormat(int rate, int channels) {
    SrcWaveFormat f;
    f.formatTag = 1;
    f.channels = static_cast<uint16_t>(channels);
    f.samplesPerSec = static_cast<uint32_t>(rate);
    f.blockAlign = static_cast<uint16_t>(2 * channels);
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    f.bitsPerSample = 16;
    return f;
}

// Copies the frames the converter just appended (from offset `from`) out
// of its ring into out, zero-filling what it did not produce.
void TakeFromRing(const SrcOutputRing& ring, int from, int frames, int wanted, int frameBytes,
                  std::uint8_t* out) {
    // Copies min(frames, wanted) frames starting at from and wraps at the ring's end. For example,
    // with a 100-byte ring, from 90 and 30 bytes, it copies 10 bytes then 20 from offset 0. The
    // rest is zeroed so out always holds wanted frames.
    int copied = 0;
    int offset = from;
    const int bytes = std::min(frames, wanted) * frameBytes;
    while (copied < bytes) {
        const int n = std::min(bytes - copied, ring.size - offset);
        std::memcpy(out + copied, ring.buffer + offset, static_cast<std::size_t>(n));
        copied += n;
        offset = (offset + n) % ring.size;
    }
    if (copied < wanted * frameBytes) {
        std::memset(out + copied, 0, static_cast<std::size_t>(wanted * frameBytes - copied));
    }
}

short Saturate(float v) {
    if (v > 32767.0f) {
        return 32767;
    }
    if (v < -32768.0f) {
        return -32768;
    }
    return static_cast<short>(v);
}

}  // namespace

int CEvaluationEngine::Init(const MelodyEntry* melody, int count, int sampleRate, int channels) {
    Release();
    if (sampleRate != 16000 && sampleRate != 48000) {
        return evaluation::kEvalBadRate;
    }
    if (channels != 1 && channels != 2) {
        return evaluation::kEvalBadChannels;
    }
    // A melody made only of rests is rejected along with a null or empty one.
    if (melody == nullptr || count <= 0 || std::none_of(melody, melody + count, [](MelodyEntry e) {
            return !evaluation::IsRest(e);
        })) {
        return evaluation::kEvalEmptyMelody;  // rests only: nothing to sing or score
    }
    rate_ = sampleRate;
    channels_ = channels;
    const int frame = 2 * channels;
    // One block holds every work buffer: the 16 kHz hop, the effected voice
    // and effect, the planar floats, and the three converter rings.
    const std::size_t hopBytes = static_cast<std::size_t>(evaluation::kEvalHop) * frame;
    const std::size_t captureBytes = static_cast<std::size_t>(evaluation::kCaptureHop) * frame;
    const std::size_t floatBytes = sizeof(float) * evaluation::kEvalHop;
    // Four float arrays, one planar channel each. Three hop buffers plus the down ring make four
    // hop-sized parts. Two converter rings plus two output copies make four capture-sized parts.
    // The floats are carved first, at the start of the allocation, and each float part is a
    // multiple of 4 bytes, so the short buffers after them stay aligned too.
    const std::size_t total = 3 * hopBytes + 4 * floatBytes + hopBytes + 4 * captureBytes;
    // The trailing () zero-fills the block, so rings and buffers start silent.
    buffers_.reset(new (std::nothrow) std::uint8_t[total]());
    if (buffers_ == nullptr) {
        Release();
        return evaluation::kEvalNoMemory;
    }
    std::uint8_t* at = buffers_.get();
    auto take = [&at](std::size_t n) {
        std::uint8_t* p = at;
        at += n;
        return p;
    };
    planar_[0] = reinterpret_cast<float*>(take(floatBytes));
    planar_[1] = reinterpret_cast<float*>(take(floatBytes));
    planarFx_[0] = reinterpret_cast<float*>(take(floatBytes));
    planarFx_[1] = reinterpret_cast<float*>(take(floatBytes));
    hop16_ = reinterpret_cast<short*>(take(hopBytes));
    voice16_ = reinterpret_cast<short*>(take(hopBytes));
    effect16_ = reinterpret_cast<short*>(take(hopBytes));
    std::uint8_t* downBuffer = take(hopBytes);
    std::uint8_t* upBuffer = take(captureBytes);
    std::uint8_t* up2Buffer = take(captureBytes);
    upOut_ = take(captureBytes);
    up2Out_ = take(captureBytes);

    // Converters exist only at 48000. down turns capture blocks into kEvalRate hops, while up and
    // up2 turn the effected voice and the effect back to 48000. At 16000 the blocks are used as
    // they are.
    if (sampleRate == 48000) {
        downRing_ = SrcOutputRing{downBuffer, static_cast<int>(hopBytes), 0,
                                  PcmFormat(evaluation::kEvalRate, channels)};
        upRing_ =
            SrcOutputRing{upBuffer, static_cast<int>(captureBytes), 0, PcmFormat(48000, channels)};
        up2Ring_ =
            SrcOutputRing{up2Buffer, static_cast<int>(captureBytes), 0, PcmFormat(48000, channels)};
        down_.reset(new (std::nothrow) CSampleRateConverter());
        up_.reset(new (std::nothrow) CSampleRateConverter());
        up2_.reset(new (std::nothrow) CSampleRateConverter());
        if (down_ == nullptr || up_ == nullptr || up2_ == nullptr ||
            down_->Init({&downRing_, PcmFormat(48000, channels), 0}) != 0 ||
            up_->Init({&upRing_, PcmFormat(evaluation::kEvalRate, channels), 0}) != 0 ||
            up2_->Init({&up2Ring_, PcmFormat(evaluation::kEvalRate, channels), 0}) != 0) {
            Release();
            return evaluation::kEvalNoMemory;
        }
    }
    // Each entry starts at -1 before the evaluator receives the array.
    noteScores_.reset(new (std::nothrow) float[count]);
    evaluator_.reset(new (std::nothrow) CPitchEvaluator());
    if (noteScores_ == nullptr || evaluator_ == nullptr) {
        Release();
        return evaluation::kEvalNoMemory;
    }
    std::fill(noteScores_.get(), noteScores_.get() + count, -1.0f);
    const int result = evaluator_->Init(melody, count, channels, noteScores_.get());
    if (result != evaluation::kEvalOk) {
        Release();
        return result;
    }
    // Sized from evaluator_->Rows(), so it must follow a successful evaluator Init.
    tracker_.reset(new (std::nothrow) CVocalFeatureTracker(
        channels, static_cast<long long>(evaluator_->Rows()) * evaluation::kEvalHop));
    if (tracker_ == nullptr || !tracker_->Usable()) {
        Release();
        return evaluation::kEvalNoMemory;
    }
    // Configured at kEvalRate because effects run on the evaluation-rate hop before any
    // upsampling.
    effects_.Configure(evaluation::kEvalRate, channels);
    effects_.SetEchoOn(echo_.load());
    effects_.SetReverbOn(reverb_.load());
    melody_ = melody;
    count_ = count;
    lastPitchScore_ = 0;
    lastMeanOffset_ = 0;
    lastReport_ = evaluation::FeatureReport{};
    lastPhrases_.clear();
    lastTable_.clear();
    started_ = true;
    return evaluation::kEvalOk;
}

// Splits hop16_ into one float array per channel, processes it, and saturates the result back into
// interleaved shorts. A non-null output2 selects the two-output Process and fills effect16_.
// Otherwise effect16_ is left untouched.
void CEvaluationEngine::Effects(short* output, short* output2) {
    const int n = evaluation::kEvalHop;
    for (int c = 0; c < channels_; ++c) {
        for (int i = 0; i < n; ++i) {
            planar_[c][i] = static_cast<float>(hop16_[i * channels_ + c]);
        }
    }
    if (output2 != nullptr) {
        effects_.Process(planar_, planarFx_, n);
    } else {
        effects_.Process(planar_, n);
    }
    for (int c = 0; c < channels_; ++c) {
        for (int i = 0; i < n; ++i) {
            voice16_[i * channels_ + c] = Saturate(planar_[c][i]);
            if (output2 != nullptr) {
                effect16_[i * channels_ + c] = Saturate(planarFx_[c][i]);
            }
        }
    }
    const int frame = 2 * channels_;
    if (rate_ == 48000) {
        // The write offset is captured before Convert so TakeFromRing starts at the frames this
        // call appends.
        int from = upRing_.writeOffset;
        up_->Convert(voice16_, n);
        TakeFromRing(upRing_, from, up_->LastOutputFrames(), evaluation::kCaptureHop, frame,
                     upOut_);
        std::memcpy(output, upOut_, static_cast<std::size_t>(evaluation::kCaptureHop) * frame);
        if (output2 != nullptr) {
            from = up2Ring_.writeOffset;
            up2_->Convert(effect16_, n);
            TakeFromRing(up2Ring_, from, up2_->LastOutputFrames(), evaluation::kCaptureHop, frame,
                         up2Out_);
            std::memcpy(output2, up2Out_,
                        static_cast<std::size_t>(evaluation::kCaptureHop) * frame);
        }
    } else {
        std::memcpy(output, voice16_, static_cast<std::size_t>(n) * frame);
        if (output2 != nullptr) {
            std::memcpy(output2, effect16_, static_cast<std::size_t>(n) * frame);
        }
    }
}

// frames must be kCaptureHop at 48000 or kEvalHop at 16000. Any other count, or a null input or
// output, is rejected before any state changes.
int CEvaluationEngine::ProcessBlock(const short* input, short* output, int frames, int& livePitch,
                                    unsigned& event, int& level, short* output2) {
    if (!started_) {
        return evaluation::kEvalNotStarted;
    }
    const int expected = rate_ == 48000 ? evaluation::kCaptureHop : evaluation::kEvalHop;
    if (frames != expected || input == nullptr || output == nullptr) {
        return evaluation::kEvalBadBlock;
    }
    const int frame = 2 * channels_;
    if (rate_ == 48000) {
        const int from = downRing_.writeOffset;
        down_->Convert(input, frames);
        TakeFromRing(downRing_, from, down_->LastOutputFrames(), evaluation::kEvalHop, frame,
                     reinterpret_cast<std::uint8_t*>(hop16_));
    } else {
        std::memcpy(hop16_, input, static_cast<std::size_t>(frames) * frame);
    }
    livePitch = evaluator_->ProcessHop(hop16_);
    event = evaluation::kEventNone;
    tracker_->ProcessBlock(hop16_, event);

    // When both effects are off, output receives the input unchanged and output2 is not written.
    // memmove allows output and input to overlap.
    if (echo_.load(std::memory_order_relaxed) || reverb_.load(std::memory_order_relaxed)) {
        Effects(output, output2);
    } else if (output != input) {
        std::memmove(output, input, static_cast<std::size_t>(frames) * frame);
    }
    int peak = 0;
    const int samples = frames * channels_;
    for (int i = 0; i < samples; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(output[i])));
    }
    // Maps the peak onto 0 to 100 with rounding. For example, a peak of 16384 gives 50, and 32768
    // (the absolute value of -32768) gives 100.
    level = static_cast<int>(static_cast<float>(peak) / 327.68f + 0.5f);
    return evaluation::kEvalOk;
}

// Each phrase except the last ends at the rest just before the next phrase when there is one, else
// where the next phrase starts. The last phrase runs from the previous end to the last entry's
// time. A phrase's score is its weighted mean, or 0 with no weight. It needs evaluator_ and
// melody_, so it is only valid while started.
std::vector<evaluation::PhraseScore> CEvaluationEngine::PhraseScores() const {
    std::vector<evaluation::PhraseScore> out;
    const CNoteScorer* scorer = evaluator_->Scorer();
    const auto& phrases = scorer->Phrases();
    const int n = static_cast<int>(phrases.size());
    auto score = [](const evaluation::PhraseRecord& p) {
        return p.weightSum != 0 ? p.weightedScoreSum / static_cast<float>(p.weightSum) : 0.0f;
    };
    const int lastTime = evaluation::MelodyTime(melody_[count_ - 1]);
    for (int p = 0; p + 1 < n; ++p) {
        const int next = phrases[p + 1].firstEntry;
        evaluation::PhraseScore line;
        line.startMs = evaluation::MelodyTime(melody_[phrases[p].firstEntry]);
        line.endMs = next > 0 && evaluation::IsRest(melody_[next - 1])
                         ? evaluation::MelodyTime(melody_[next - 1])
                         : evaluation::MelodyTime(melody_[next]);
        line.score = score(phrases[p]);
        out.push_back(line);
    }
    evaluation::PhraseScore last;
    last.startMs = out.empty() ? 0 : out.back().endMs;
    last.endMs = lastTime;
    last.score = n > 0 ? score(phrases[n - 1]) : 0.0f;
    out.push_back(last);
    return out;
}

int CEvaluationEngine::Finish(std::wstring_view pitchDataPath, std::wstring_view scorePath,
                              std::wstring_view featurePath) {
    if (!started_) {
        Release();
        return evaluation::kEvalNotStarted;
    }
    const CNoteScorer* scorer = evaluator_->Scorer();
    const float pitchScore = scorer->PitchScore();
    const int offset = scorer->MeanOffset();
    const int rows = evaluator_->Rows();
    // The results are copied into the last* members before Release, so they stay readable after
    // Finish.
    lastTable_.assign(evaluator_->Table(), evaluator_->Table() + rows);
    lastMeanOffset_ = offset;
    lastPhrases_ = PhraseScores();
    lastPitchScore_ = pitchScore;

    bool ok = true;
    const bool pitchWritten =
        !pitchDataPath.empty() &&
        evaluation::WriteScoreFile(pitchDataPath,
                                   evaluation::PitchDataText(evaluator_->Table(), rows, offset));
    const bool scoreWritten =
        !scorePath.empty() &&
        evaluation::WriteScoreFile(scorePath, evaluation::ScoreText(pitchScore, lastPhrases_));
    // Both files count: an empty path or a failed write for either one clears ok.
    ok = pitchWritten && scoreWritten;
    // Without its two files the pitch score does not count in the report.
    const float reported = ok ? pitchScore : 0.0f;
    // The feature file is written only when the tracker finishes with 0. A tracker failure or a
    // missing feature file also yields kEvalWriteFailed.
    if (tracker_->Finish(melody_, noteScores_.get(), count_, reported, scorer->Stability(),
                         lastReport_) != 0) {
        ok = false;
    } else if (featurePath.empty() || !evaluation::WriteScoreFile(
                                          featurePath, evaluation::FeatureTrackText(lastReport_))) {
        ok = false;
    }
    // Always releases, so a second Finish returns kEvalNotStarted.
    Release();
    return ok ? evaluation::kEvalOk : evaluation::kEvalWriteFailed;
}
