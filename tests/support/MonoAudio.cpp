/*
 * Decodes a media file into one float channel, shifts it in time, writes it as WAV, and finds
 * where another recording's sound starts in it. OffsetOf cross-correlates millisecond loudness
 * envelopes through the FFT to get a lag in whole milliseconds. RefinedLag then searches the raw
 * samples within 2 ms of that lag. Both steps index the two recordings with this one's rate.
 */
#include "support/MonoAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>

#include "evaluation/Fft.h"
#include "platform/media/MediaEncoder.h"
#include "platform/media/MediaReader.h"
#include "platform/media/MediaSource.h"

namespace testing_support {

namespace {

// Mean absolute level of each millisecond, less the mean of them all, so
// that stretches of silence in both add nothing to the correlation.
std::vector<float> Envelope(const std::vector<float>& x, int rate) {
    // Samples per millisecond, e.g. 44 at 44100 Hz; samples after the last whole millisecond are
    // left out.
    const std::size_t step = static_cast<std::size_t>(rate / 1000);
    std::vector<float> out(x.size() / step);
    double mean = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float sum = 0;
        for (std::size_t j = 0; j < step; ++j) {
            sum += std::fabs(x[i * step + j]);
        }
        out[i] = sum / static_cast<float>(step);
        mean += out[i];
    }
    // The max keeps an empty envelope from dividing by zero.
    mean /= std::max<std::size_t>(out.size(), 1);
    for (float& v : out) {
        v -= static_cast<float>(mean);
    }
    return out;
}

}  // namespace

MonoAudio MonoAudio::Decode(const std::filesystem::path& file) {
    std::shared_ptr<platform::MediaSource> source;
    std::unique_ptr<platform::MediaReader> reader;
    if (platform::Failed(platform::MediaSource::Open(file.string(), &source)) ||
        platform::Failed(platform::MediaReader::Create(*source, {1, 32, true}, &reader))) {
        return {};
    }
    std::vector<float> samples;
    std::vector<std::byte> chunk;
    platform::HResult hr = platform::kOk;
    // Chunks are appended until Read returns anything but kOk; only end of stream counts as
    // success, and any other result discards everything decoded.
    while ((hr = reader->Read(&chunk)) == platform::kOk) {
        const std::size_t at = samples.size();
        // Bytes at the end of a chunk that do not make a whole float are dropped.
        samples.resize(at + chunk.size() / sizeof(float));
        std::memcpy(samples.data() + at, chunk.data(),
                    chunk.size() / sizeof(float) * sizeof(float));
    }
    if (hr != platform::kMediaEndOfStream) {
        return {};
    }
    return MonoAudio(static_cast<int>(reader->OutputFormat().sampleRate), std::move(samples));
}

MonoAudio MonoAudio::Delayed(double seconds) const {
    // Rounded to the nearest sample: 0.5 s at 44100 Hz prepends 22050 zeros. A cut as long as the
    // recording or longer leaves it empty, at the same rate.
    const auto shift = static_cast<std::ptrdiff_t>(std::lround(seconds * rate_));
    std::vector<float> out;
    if (shift >= 0) {
        out.assign(static_cast<std::size_t>(shift), 0.0f);
        out.insert(out.end(), samples_.begin(), samples_.end());
    } else if (static_cast<std::size_t>(-shift) < samples_.size()) {
        out.assign(samples_.begin() - shift, samples_.end());
    }
    return MonoAudio(rate_, std::move(out));
}

bool MonoAudio::WriteWav(const std::filesystem::path& file) const {
    platform::MediaEncodeOptions options;
    options.sampleRate = static_cast<std::uint32_t>(rate_);
    options.channels = 1;
    return platform::Succeeded(platform::EncodeAudioFile(file.string(), options, samples_));
}

double MonoAudio::OffsetOf(const MonoAudio& other, double maxSeconds) const {
    const std::vector<float> a = Envelope(samples_, rate_);
    const std::vector<float> b = Envelope(other.samples_, other.rate_);
    int size = 2;
    // The transform is at least twice the longer envelope, so circular wrap-around does not fold
    // distant lags onto near ones; envelopes of 3000 and 2500 give 8192.
    while (static_cast<std::size_t>(size) < 2 * std::max(a.size(), b.size())) {
        size *= 2;
    }
    const evaluation::CFft fft(size);
    std::vector<float> reA(static_cast<std::size_t>(size)), imA(reA.size());
    std::vector<float> reB(reA.size()), imB(reA.size());
    std::copy(a.begin(), a.end(), reA.begin());
    std::copy(b.begin(), b.end(), reB.begin());
    fft.Transform(reA.data(), imA.data());
    fft.Transform(reB.data(), imB.data());
    // The correlation's transform is A times B conjugated; conjugated again,
    // the forward transform inverts it (the result is real).
    for (std::size_t k = 0; k < reA.size(); ++k) {
        const float re = reA[k] * reB[k] + imA[k] * imB[k];
        const float im = imA[k] * reB[k] - reA[k] * imB[k];
        reA[k] = re;
        imA[k] = -im;
    }
    // reA[lag mod size] now holds the sum of a[n + lag] * b[n]; only its largest value is used, so
    // its scale does not matter.
    fft.Transform(reA.data(), imA.data());
    // The cap at size/2 - 1 keeps negative and positive lags from sharing an index.
    const int maxLag = std::min(static_cast<int>(maxSeconds * 1000), size / 2 - 1);
    int best = 0;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        // A negative lag reads from the top of the array: -5 is index size - 5.
        const auto at = [&](int l) { return reA[static_cast<std::size_t>((l + size) % size)]; };
        // Strict comparison with best starting at 0 means ties keep a lag of 0 or the most
        // negative one.
        if (at(lag) > at(best)) {
            best = lag;
        }
    }
    // Milliseconds become samples with the same integer step the envelope used.
    return static_cast<double>(RefinedLag(other, best * (rate_ / 1000))) / rate_;
}

long MonoAudio::RefinedLag(const MonoAudio& other, long lag) const {
    // The other's first 3 s of sound against this recording, sample by
    // sample, within 2 ms of the envelopes' answer.
    std::size_t onset = 0;
    // Skipping leading near-silence puts the 3 s match window on actual sound.
    while (onset < other.samples_.size() && std::fabs(other.samples_[onset]) < 1e-3f) {
        ++onset;
    }
    const std::size_t end =
        std::min(other.samples_.size(), onset + 3 * static_cast<std::size_t>(rate_));
    // Two milliseconds, 96 samples at 48000 Hz, so 193 lags are tried.
    const long reach = 2 * rate_ / 1000;
    long best = lag;
    double bestSum = -1e300;
    for (long l = lag - reach; l <= lag + reach; ++l) {
        double sum = 0;
        for (std::size_t i = onset; i < end; ++i) {
            const long j = static_cast<long>(i) + l;
            // Samples of the other that fall outside this recording add nothing, so lags near its
            // edges are scored on partial overlap.
            if (j >= 0 && j < static_cast<long>(samples_.size())) {
                sum +=
                    static_cast<double>(samples_[static_cast<std::size_t>(j)]) * other.samples_[i];
            }
        }
        if (sum > bestSum) {
            bestSum = sum;
            best = l;
        }
    }
    return best;
}

}  // namespace testing_support
