#pragma once
// A recording as one channel of float samples (-1 ... 1) at its own rate:
// decoded from any file the media reader opens (WAV, MP3...), delayed,
// written back as 16-bit WAV, and searched for where another recording's
// sound begins in it.
#include <filesystem>
#include <vector>

namespace testing_support {

class MonoAudio {
  public:
    MonoAudio() = default;
    MonoAudio(int rate, std::vector<float> samples) : rate_(rate), samples_(std::move(samples)) {}

    // Channels are averaged. An empty result (rate 0) when the file does not
    // decode.
    static MonoAudio Decode(const std::filesystem::path& file);

    bool Empty() const { return samples_.empty(); }
    int Rate() const { return rate_; }
    const std::vector<float>& Samples() const { return samples_; }
    double Seconds() const {
        return rate_ > 0 ? static_cast<double>(samples_.size()) / rate_ : 0.0;
    }

    // The same sound starting `seconds` later (silence before it); a
    // negative delay cuts that much from the start.
    MonoAudio Delayed(double seconds) const;

    // Mono 16-bit PCM WAV at the recording's rate.
    bool WriteWav(const std::filesystem::path& file) const;

    // Seconds from the start of this recording to where `other`'s sound
    // begins in it (negative when it began before), found by
    // cross-correlating the two loudness envelopes in steps of 1 ms, within
    // +/- maxSeconds, then the samples themselves around that: to the
    // sample. Both must have the same rate.
    double OffsetOf(const MonoAudio& other, double maxSeconds) const;

  private:
    // The sample lag near `lag` at which the other's sound best matches.
    long RefinedLag(const MonoAudio& other, long lag) const;

    int rate_ = 0;
    std::vector<float> samples_;
};

}  // namespace testing_support
