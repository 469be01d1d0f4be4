// The virtual audio backend: a sound card in memory (VirtualAudioDevice.h).
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/media/MediaReader.h"
#include "platform/media/PcmResampler.h"
#include "platform/thread/Event.h"

namespace platform {

namespace {

// How long a stream thread on a manual clock waits for its next tick
// before it sleeps.
constexpr std::int64_t kSpinNs = 200000;

// Reads CLOCK_MONOTONIC as a single nanosecond count. Wall-clock changes do not move it, so the
// real-time pacing in Due and Wait and the spin deadline stay steady.
std::int64_t NowNs() noexcept {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Writes the low bytes bytes of v, least significant first. For example, v = 0x12345678 with bytes
// = 2 writes 0x78 and then 0x56.
void PutLe(std::FILE* f, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
    }
}

// Frames a streamed render store holds between two ticks.
constexpr std::size_t kSpillWindowFrames = 48000 * 10;
// Frames a streamed capture keeps decoded beyond what a tick takes.
constexpr std::size_t kCaptureLeadFrames = 48000;

// A plain 44-byte RIFF/WAVE header for dataBytes of samples.
void PutWavHeader(std::FILE* f, const AudioFormat& format, std::uint32_t dataBytes) {
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF chunk size leaves out the first 8 bytes of the 44-byte header. That gives 36 plus
    // the sample bytes, so an empty file says 36.
    PutLe(f, 36 + dataBytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    // A 16-byte fmt chunk with format tag 1 (integer PCM). The block align and byte rate come from
    // the format.
    PutLe(f, 16, 4);
    PutLe(f, 1, 2);
    PutLe(f, format.channels, 2);
    PutLe(f, format.sampleRate, 4);
    PutLe(f, format.BytesPerSecond(), 4);
    PutLe(f, format.BytesPerFrame(), 2);
    // 16 bits per sample, matching the int16_t samples written after the header.
    PutLe(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    PutLe(f, dataBytes, 4);
}

// The header and the samples, written to a temporary name and renamed into
// place.
bool WriteWav(const std::string& path, const AudioFormat& format, const std::int16_t* samples,
              std::size_t count) {
    // The samples go to path plus ".part" and are renamed only when everything was written. If
    // anything fails, the temporary file is removed, so path never names a half-written file.
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    // count is in samples, not frames, at 2 bytes each.
    PutWavHeader(f, format, static_cast<std::uint32_t>(count * 2));
    // With no samples, fwrite is skipped, so an empty store still gives a valid header-only file.
    bool ok = count == 0 || std::fwrite(samples, 2, count, f) == count;
    // fclose is checked because buffered data is only flushed there. Either a write failure or a
    // close failure makes ok false.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

// An audio file decoded to interleaved 16-bit frames of a format, a piece
// at a time.
struct VirtualCaptureDecoder {
    // Builds the chain source, then reader (asked for the target channel count), then resampler
    // from the reader's own output format to the target. It stops at the first failure, leaving
    // the later members empty.
    HResult Open(const std::string& path, const AudioFormat& target) {
        format = target;
        HResult hr = MediaSource::Open(path, &source);
        if (Failed(hr)) {
            return hr;
        }
        MediaReaderOptions options;
        options.channels = format.channels;
        hr = MediaReader::Create(*source, options, &reader);
        if (Failed(hr)) {
            return hr;
        }
        return PcmResampler::Create(reader->OutputFormat(), format, &resampler);
    }

    // Appends to out until it holds at least frames frames or the file
    // ends. kOk, or the error that ended the file early.
    HResult DecodeUntil(std::size_t frames, std::vector<std::int16_t>* out) {
        // frames counts whole frames of out, and includes samples out already held. Feed relies on
        // this when it passes its existing window.
        const std::size_t channels = format.channels;
        while (!ended && out->size() / channels < frames) {
            const HResult hr = reader->Read(&decoded);
            // Any result other than kOk ends the file. The resampler is drained so its buffered
            // tail still reaches out, and ended makes later calls return kOk at once. End of
            // stream counts as success; any other error is returned once.
            if (hr != kOk) {
                resampler->Drain(&converted);
                Append(out);
                ended = true;
                return hr == kMediaEndOfStream ? kOk : hr;
            }
            resampler->Process(decoded, &converted);
            Append(out);
        }
        return kOk;
    }

    // converted holds bytes of 16-bit samples, so n is the sample count. It is cleared so the next
    // Process or Drain starts empty.
    void Append(std::vector<std::int16_t>* out) {
        const std::size_t n = converted.size() / 2;
        const std::size_t at = out->size();
        out->resize(at + n);
        std::memcpy(out->data() + at, converted.data(), n * 2);
        converted.clear();
    }

    AudioFormat format{};
    std::shared_ptr<MediaSource> source;
    std::unique_ptr<MediaReader> reader;
    std::unique_ptr<PcmResampler> resampler;
    std::vector<std::byte> decoded;
    std::vector<std::byte> converted;
    bool ended = false;
};

// A render file written as the clock ticks.
struct VirtualRenderSpill {
    // Closes the file without placing it. Only Complete renames the temporary file into place.
    ~VirtualRenderSpill() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }

    // Appends frames; false when the file did not take them.
    bool Append(const std::int16_t* samples, std::size_t frames) {
        // count is in samples. A zero-frame append writes nothing and succeeds only if the file is
        // open.
        const std::size_t count = frames * format.channels;
        if (file == nullptr || (count > 0 && std::fwrite(samples, 2, count, file) != count)) {
            return false;
        }
        // Only frames the file took are counted, and Complete sizes the header from this count.
        writtenFrames += frames;
        return true;
    }

    // Makes the file a complete WAV file of what it holds, under its name.
    void Complete() {
        if (file == nullptr) {
            return;
        }
        // Rewrites the header with the true data size, then returns to the end so later Appends
        // continue after the samples. For example, 48000 stereo frames give 192000 data bytes.
        const auto dataBytes = static_cast<std::uint32_t>(writtenFrames * format.BytesPerFrame());
        std::fseek(file, 0, SEEK_SET);
        PutWavHeader(file, format, dataBytes);
        std::fseek(file, 0, SEEK_END);
        std::fflush(file);
        // The rename happens once; after that placed is set, and further Completes only refresh
        // the header and flush.
        if (!placed && std::rename(temp.c_str(), path.c_str()) == 0) {
            placed = true;
        }
    }

    std::string path;
    std::string temp;
    AudioFormat format{};
    std::FILE* file = nullptr;
    std::size_t writtenFrames = 0;
    bool placed = false;
};

namespace {

// Any audio file as interleaved 16-bit frames of the format.
HResult DecodeFile(const std::string& path, const AudioFormat& format,
                   std::vector<std::int16_t>* out) {
    // Decodes the whole file: SIZE_MAX as the target lets DecodeUntil run until the reader stops.
    // out is cleared only after Open succeeded, so a file that cannot be opened leaves out as it
    // was.
    VirtualCaptureDecoder decoder;
    const HResult hr = decoder.Open(path, format);
    if (Failed(hr)) {
        return hr;
    }
    out->clear();
    return decoder.DecodeUntil(SIZE_MAX, out);
}

}  // namespace

// The virtual backend's state for one stream.
struct VirtualStream {
    // Fields down to failStart are copied from the device at Open, so later device settings do not
    // reach an open stream.
    VirtualAudioDevice* device = nullptr;
    AudioDirection direction = AudioDirection::Render;
    AudioFormat format{};
    std::uint32_t periodFrames = 0;
    std::shared_ptr<VirtualAudioClock> clock;
    // With a clock, each tick makes num/den periods due. For example, num = 2, den = 1 gives two
    // periods per tick, and num = 1, den = 2 gives one every second tick.
    unsigned num = 1;
    unsigned den = 1;
    // Once moved reaches stallAfter, Wait stops reporting periods. Once it reaches loseAfter, Wait
    // fails as invalidated. Zero turns either off.
    std::uint64_t stallAfter = 0;
    std::uint64_t loseAfter = 0;
    HResult failStart = kOk;

    // Signalled by the clock only while the thread sleeps in poll; Wait claims it when poll
    // reports it.
    Event tick{Event::Mode::AutoReset};
    std::atomic<std::uint64_t> ticks{0};  // clock ticks since Start
    std::atomic<std::uint64_t> moved{0};  // periods moved since Start
    // Set by Wait while it has no period to hand out and cleared when it returns Ready. The
    // clock's Idle test needs it.
    std::atomic<bool> waiting{false};
    std::atomic<bool> sleeping{false};  // blocked in poll: a tick must be signalled
    std::atomic<bool> running{false};
    // Start time and period length for pacing without a clock.
    std::int64_t startNs = 0;
    std::int64_t periodNs = 0;

    // Periods due since Start. With a clock it comes from the tick count. Without one it comes
    // from elapsed time: a 10 ms period after 25 ms gives 2.
    std::uint64_t Due() const noexcept {
        if (clock) {
            return ticks.load() * num / den;
        }
        const std::int64_t elapsed = NowNs() - startNs;
        return elapsed <= 0 ? 0 : static_cast<std::uint64_t>(elapsed / periodNs);
    }

    // Idle for the manual clock: everything due is moved and the thread is
    // back in its wait (or the stream does not run).
    bool Idle() const noexcept {
        return !running.load() || (moved.load() >= Due() && waiting.load());
    }
};

namespace {

// True when a period became due within kSpinNs.
bool SpinForTick(const VirtualStream& s, std::uint64_t moved) noexcept {
    // Busy-checks Due for at most kSpinNs (200 µs) and returns true as soon as a period beyond
    // moved is due. Reading the clock only every 64th turn keeps each turn cheap.
    const std::int64_t until = NowNs() + kSpinNs;
    for (int i = 0;; ++i) {
        if (s.Due() > moved) {
            return true;
        }
        // The clock is read now and then only: it costs more than a look.
        if ((i & 63) == 63 && NowNs() > until) {
            return false;
        }
#if defined(__x86_64__) || defined(__i386__)
        // On x86 a pause hint between looks; elsewhere the loop spins bare.
        __builtin_ia32_pause();
#endif
    }
}

}  // namespace

// ---- VirtualAudioClock ----

struct VirtualClockSignal {
    // Manual-reset event that AdvanceLocked sets when the last period of a tick is done and that
    // Tick waits on.
    Event event{Event::Mode::ManualReset};
};

namespace {

// Step side 0 is capture and side 1 is render; any other value counts as render.
AudioDirection Side(int side) {
    return side == 0 ? AudioDirection::Capture : AudioDirection::Render;
}

}  // namespace

VirtualAudioClock::VirtualAudioClock() : done_(std::make_unique<VirtualClockSignal>()) {}
VirtualAudioClock::~VirtualAudioClock() = default;

// mutex_ is held for the whole of Tick, so a stream cannot be attached or detached in the middle
// of a step.
void VirtualAudioClock::Attach(VirtualStream* stream) {
    std::lock_guard lock(mutex_);
    streams_.push_back(stream);
}

void VirtualAudioClock::Detach(VirtualStream* stream) {
    std::lock_guard lock(mutex_);
    // Removes every entry for the stream. Close calls this before deleting it, so the clock never
    // touches a freed stream.
    streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
}

// Runs periods steps, each one capture then render, on the stream threads. It returns true only if
// every step finished; finished steps are then followed by a spill of the render store.
bool VirtualAudioClock::Tick(unsigned periods, int timeoutMs) {
    std::lock_guard lock(mutex_);  // streams stay attached while ticking
    // Zero periods is an immediate success, with no feed and no spill.
    if (periods == 0) {
        return true;
    }
    // Reset first so a Set left from the previous tick does not end this wait.
    done_->event.Reset();
    // The capture decoder is fed before any capture stream is made due, while no capture thread
    // can be reading the window.
    FeedCapture(periods);
    {
        // stepMutex_ guards stepping_, remaining_ and side_, which stream threads also reach
        // through StreamIdle.
        std::lock_guard step(stepMutex_);
        stepping_ = true;
        remaining_ = periods;
        side_ = 0;
        ++ticks_;
        MakeDue(0);
        // If no capture stream is busy, AdvanceLocked moves straight on from here. Otherwise the
        // last busy thread moves the step on.
        AdvanceLocked();
    }
    bool finished = false;
    // The timeout restarts after each hand-over. The wait ends only once a whole timeoutMs passes
    // with no progress, so a tick may take longer than timeoutMs in total.
    for (;;) {
        const std::uint64_t before = handOvers_.load();
        finished = done_->event.Wait(timeoutMs);
        if (finished || handOvers_.load() == before) {
            break;
        }
    }
    std::lock_guard step(stepMutex_);
    // A step that timed out is abandoned: the periods made due stay due,
    // the rest are not made due.
    const bool allIdle = finished && !stepping_;
    stepping_ = false;
    remaining_ = 0;
    if (allIdle) {
        SpillRender();
    }
    return allIdle;
}

// Adds one tick to every running stream of the side. Only a thread already marked sleeping gets
// its event set.
void VirtualAudioClock::MakeDue(int side) {
    for (VirtualStream* s : streams_) {
        if (s->direction == Side(side) && s->running.load()) {
            ++s->ticks;
            // A thread still spinning sees the tick by itself.
            if (s->sleeping.load()) {
                s->tick.Set();
            }
        }
    }
}

// Called with stepMutex_ held. It returns while any stream of the current side is busy. When all
// are idle it hands over capture to render, or render to the next capture. With periods = 2 the
// order is capture, render, capture, render, then done.
void VirtualAudioClock::AdvanceLocked() {
    while (stepping_) {
        for (const VirtualStream* s : streams_) {
            if (s->direction == Side(side_) && !s->Idle()) {
                return;  // that stream's thread moves the step on when done
            }
        }
        // Capture first, so that what is captured in a period can be
        // rendered in the same period.
        handOvers_.fetch_add(1);
        if (side_ == 0) {
            side_ = 1;
            MakeDue(1);
        } else if (--remaining_ > 0) {
            side_ = 0;
            ++ticks_;
            MakeDue(0);
        } else {
            stepping_ = false;
            done_->event.Set();
        }
    }
}

// Called by a stream thread from Wait when it has nothing due. It moves the step on only if the
// step is on that stream's side; AdvanceLocked still checks every stream of the side.
void VirtualAudioClock::StreamIdle(const VirtualStream* stream) {
    std::lock_guard step(stepMutex_);
    if (stepping_ && stream->direction == Side(side_)) {
        AdvanceLocked();
    }
}

// ---- VirtualAudioDevice ----

VirtualAudioDevice::VirtualAudioDevice(std::string name) : name_(std::move(name)) {}
VirtualAudioDevice::~VirtualAudioDevice() = default;

// In-memory samples replace any capture file and its decoder, and the position rewinds.
// decodedPath_ is cleared so a later file is decoded again.
void VirtualAudioDevice::SetCaptureSamples(std::vector<std::int16_t> samples, bool loop) {
    std::lock_guard lock(mutex_);
    captureSamples_ = std::move(samples);
    captureBase_ = 0;
    captureStreamed_ = false;
    captureDecoder_.reset();
    capturePath_.clear();
    decodedPath_.clear();
    captureLoop_ = loop;
    capturePos_ = 0;
}

void VirtualAudioDevice::SetCaptureFile(std::string path, bool loop, bool streamed) {
    std::lock_guard lock(mutex_);
    captureSamples_.clear();
    captureBase_ = 0;
    // Streaming is only used without looping, since Feed drops delivered frames and a loop needs
    // frame 0 again. The file itself is decoded at the next capture Open.
    captureStreamed_ = streamed && !loop;
    captureDecoder_.reset();
    capturePath_ = std::move(path);
    decodedPath_.clear();
    captureLoop_ = loop;
    capturePos_ = 0;
}

// The total frame limit for rendering. It is used when the render store is made, which happens
// only at a render Open while no store exists.
void VirtualAudioDevice::SetRenderCapacity(std::size_t capacityFrames) {
    std::lock_guard lock(mutex_);
    renderCapacity_ = capacityFrames;
}

void VirtualAudioDevice::SetRenderFile(std::string wavPath, bool streamed) {
    std::lock_guard lock(mutex_);
    renderPath_ = std::move(wavPath);
    renderStreamed_ = streamed;
}

// With a streamed render file this returns only the frames not yet spilled; otherwise it returns
// everything rendered.
std::vector<std::int16_t> VirtualAudioDevice::Rendered() const {
    // Under the lock: a spill or a new store must not come between the two
    // counts and the copy.
    std::lock_guard lock(mutex_);
    const std::size_t frames = renderedFrames_.load(std::memory_order_acquire) -
                               renderSpilled_.load(std::memory_order_acquire);
    if (!rendered_) {
        return {};
    }
    return std::vector<std::int16_t>(rendered_.get(), rendered_.get() + frames * renderChannels_);
}

// Only streams opened afterwards use the new clock.
void VirtualAudioDevice::UseClock(std::shared_ptr<VirtualAudioClock> clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

void VirtualAudioDevice::SetRate(unsigned num, unsigned den) {
    std::lock_guard lock(mutex_);
    // Zero is taken as 1 so the divisions in Due and in Open's period length stay defined.
    rateNum_ = num == 0 ? 1 : num;
    rateDen_ = den == 0 ? 1 : den;
}

// These fault settings are read at CheckFormat (refuse, initialize) or copied into a stream at
// Open (start, stall, lose).
void VirtualAudioDevice::RefuseFormat(bool refuse) {
    std::lock_guard lock(mutex_);
    refuseFormat_ = refuse;
}
void VirtualAudioDevice::FailInitialize(HResult error) {
    std::lock_guard lock(mutex_);
    failInitialize_ = error;
}
void VirtualAudioDevice::FailStart(HResult error) {
    std::lock_guard lock(mutex_);
    failStart_ = error;
}
void VirtualAudioDevice::StallAfter(std::uint64_t periods) {
    std::lock_guard lock(mutex_);
    stallAfter_ = periods;
}
void VirtualAudioDevice::LoseAfter(std::uint64_t periods) {
    std::lock_guard lock(mutex_);
    loseAfter_ = periods;
}

// ---- the backend table ----

struct VirtualBackendOps {
    // Checks in order: a missing device, then an initialize failure, then a refused format.
    static HResult VirtualCheckFormat(const AudioOpenRequest& request) {
        VirtualAudioDevice* device = request.virtualDevice;
        if (device == nullptr) {
            return kAudioDeviceNotFound;
        }
        std::lock_guard lock(device->mutex_);
        if (Failed(device->failInitialize_)) {
            return device->failInitialize_;
        }
        return device->refuseFormat_ ? kAudioUnsupportedFormat : kOk;
    }

    static HResult Open(const AudioOpenRequest& request, AudioBackendState** out) {
        HResult hr = VirtualCheckFormat(request);
        if (Failed(hr)) {
            return hr;
        }
        VirtualAudioDevice* device = request.virtualDevice;
        auto stream = std::make_unique<VirtualStream>();
        stream->device = device;
        stream->direction = request.direction;
        stream->format = request.format;
        stream->periodFrames = request.periodFrames;
        {
            std::lock_guard lock(device->mutex_);
            // A capture file is decoded again only when its path or the requested format differs
            // from the last decode. Reopening with the same format keeps the samples and the
            // position.
            if (request.direction == AudioDirection::Capture && !device->capturePath_.empty() &&
                (device->decodedPath_ != device->capturePath_ ||
                 !(device->decodedFormat_ == request.format))) {
                hr = OpenCaptureFile(*device, request.format);
                if (Failed(hr)) {
                    return hr;
                }
            }
            // The render store is made once per device. Later render streams share it, and Write
            // drops their periods if their channel count differs.
            if (request.direction == AudioDirection::Render && !device->rendered_) {
                hr = MakeRenderStore(*device, request.format);
                if (Failed(hr)) {
                    return hr;
                }
            }
            stream->clock = device->clock_;
            stream->num = device->rateNum_;
            stream->den = device->rateDen_;
            stream->stallAfter = device->stallAfter_;
            stream->loseAfter = device->loseAfter_;
            stream->failStart = device->failStart_;
        }
        // periodNs = periodFrames × 1e9 × den / (sampleRate × num). 480 frames at 48000 Hz give
        // 10,000,000 ns, and num = 2 halves that. The result is kept at least 1 so Due never
        // divides by zero.
        stream->periodNs = static_cast<std::int64_t>(stream->periodFrames) * 1000000000 *
                           stream->den /
                           (static_cast<std::int64_t>(stream->format.sampleRate) * stream->num);
        if (stream->periodNs <= 0) {
            stream->periodNs = 1;
        }
        if (stream->clock) {
            stream->clock->Attach(stream.get());
        }
        ++device->inits_;
        *out = reinterpret_cast<AudioBackendState*>(stream.release());
        return kOk;
    }

    // The capture file, decoded whole, or opened for decoding as the clock
    // ticks. With the device's mutex held.
    static HResult OpenCaptureFile(VirtualAudioDevice& d, const AudioFormat& format) {
        d.captureSamples_.clear();
        // For a streamed file, frame indexes continue from the current position: the new window
        // starts at captureBase_, and Read subtracts it.
        d.captureBase_ = d.capturePos_.load();
        d.captureDecoder_.reset();
        // Streaming needs a clock, because only Tick's FeedCapture refills the window. Without a
        // clock the file is decoded whole.
        if (d.captureStreamed_ && d.clock_) {
            auto decoder = std::make_unique<VirtualCaptureDecoder>();
            const HResult hr = decoder->Open(d.capturePath_, format);
            if (Failed(hr)) {
                return hr;
            }
            d.captureDecoder_ = std::move(decoder);
        } else {
            d.captureBase_ = 0;
            const HResult hr = DecodeFile(d.capturePath_, format, &d.captureSamples_);
            if (Failed(hr)) {
                // A failed decode leaves no partial samples behind.
                d.captureSamples_.clear();
                return hr;
            }
        }
        d.decodedPath_ = d.capturePath_;
        d.decodedFormat_ = format;
        return kOk;
    }

    // The render store: the whole capacity, or with a streamed render file
    // a window of it and the file it is written to. With the device's mutex
    // held.
    static HResult MakeRenderStore(VirtualAudioDevice& d, const AudioFormat& format) {
        d.renderChannels_ = format.channels;
        // renderLimitFrames_ caps the whole run, while renderStoreFrames_ caps what is held
        // between spills. For example, a 1,440,000-frame capacity with streaming holds at most
        // 480,000 frames at a time but still stops at 1,440,000 in total.
        d.renderLimitFrames_ = d.renderCapacity_;
        d.renderStoreFrames_ = d.renderCapacity_;
        if (d.renderStreamed_ && d.clock_ && !d.renderPath_.empty()) {
            auto spill = std::make_unique<VirtualRenderSpill>();
            spill->path = d.renderPath_;
            spill->temp = d.renderPath_ + ".part";
            spill->format = format;
            spill->file = std::fopen(spill->temp.c_str(), "wb+");
            if (spill->file == nullptr) {
                // A render file that cannot be created makes Open fail with kAudioDeviceNotFound.
                return kAudioDeviceNotFound;
            }
            // The header starts with a zero data size; Complete rewrites it with the real one.
            PutWavHeader(spill->file, format, 0);
            d.renderSpill_ = std::move(spill);
            d.renderStoreFrames_ = std::min(d.renderCapacity_, kSpillWindowFrames);
        }
        d.rendered_ = std::make_unique<std::int16_t[]>(d.renderStoreFrames_ * d.renderChannels_);
        return kOk;
    }

    // Writes what the store holds to the streamed render file and empties
    // the store. Only while no render thread writes.
    static void Spill(VirtualAudioDevice& d) {
        if (!d.renderSpill_) {
            return;
        }
        // Appends the frames stored since the last spill. For example, have 1000 with 600 spilled
        // writes 400 frames. If the file refuses them, they count as dropped.
        const std::size_t have = d.renderedFrames_.load(std::memory_order_acquire);
        const std::size_t spilled = d.renderSpilled_.load(std::memory_order_relaxed);
        if (!d.renderSpill_->Append(d.rendered_.get(), have - spilled)) {
            d.droppedFrames_ += have - spilled;
        }
        // The spilled count moves up even after a failed append. Write places new frames at have −
        // spilled, so the store always refills from index 0.
        d.renderSpilled_.store(have, std::memory_order_release);
    }

    // Decodes the streamed capture file far enough for frames more frames
    // and forgets what was delivered. Only while no capture thread reads.
    static void Feed(VirtualAudioDevice& d, std::size_t frames) {
        std::lock_guard lock(d.mutex_);
        if (!d.captureDecoder_) {
            return;
        }
        const std::size_t channels = d.captureDecoder_->format.channels;
        // Frames before capturePos_ are dropped from the window, capped at its size, and the base
        // moves past them. For example, base 0 and position 480 drop 480 frames and make the base
        // 480.
        const std::size_t delivered =
            std::min(d.capturePos_.load() - d.captureBase_, d.captureSamples_.size() / channels);
        d.captureSamples_.erase(
            d.captureSamples_.begin(),
            d.captureSamples_.begin() + static_cast<std::ptrdiff_t>(delivered * channels));
        d.captureBase_ += delivered;
        // The window is then decoded to this tick's frames plus kCaptureLeadFrames. An error ends
        // the file like the end does, and Read fills with silence from there.
        d.captureDecoder_->DecodeUntil(frames + kCaptureLeadFrames, &d.captureSamples_);
    }

    static VirtualStream* Of(AudioBackendState* state) {
        return reinterpret_cast<VirtualStream*>(state);
    }

    static HResult CheckFormat(const AudioOpenRequest& request) {
        return VirtualCheckFormat(request);
    }

    static HResult Start(AudioBackendState* state) {
        VirtualStream* s = Of(state);
        if (Failed(s->failStart)) {
            return s->failStart;
        }
        // Counters restart at each Start, so Due and moved count from this Start. A failStart
        // error returns before anything changes.
        s->ticks = 0;
        s->moved = 0;
        s->startNs = NowNs();
        s->running = true;
        s->device->running_ = true;
        ++s->device->starts_;
        return kOk;
    }

    static HResult Stop(AudioBackendState* state) {
        VirtualStream* s = Of(state);
        // Stop only clears the flags. MakeDue skips streams that are not running, and Idle treats
        // them as idle.
        s->running = false;
        s->device->running_ = false;
        return kOk;
    }

    static AudioWait Wait(AudioBackendState* state, int stopFd, int timeoutMs, HResult* error,
                          std::uint32_t* /*xruns*/) {
        VirtualStream* s = Of(state);
        // A negative timeout means no deadline, shown as −1.
        const std::int64_t deadline =
            timeoutMs < 0 ? -1 : NowNs() + std::int64_t{timeoutMs} * 1000000;
        for (;;) {
            pollfd stop{stopFd, POLLIN, 0};
            // The stop fd is checked first on each turn, so a shutdown wins even when a period is
            // ready.
            if (poll(&stop, 1, 0) > 0 && (stop.revents & POLLIN) != 0) {
                return AudioWait::Shutdown;  // shutdown wins over a ready period
            }
            const std::uint64_t moved = s->moved.load();
            if (s->loseAfter != 0 && moved >= s->loseAfter) {
                // waiting is set before failing, so the clock's Idle test can see this thread as
                // back in its wait.
                s->waiting = true;
                *error = kAudioDeviceInvalidated;
                return AudioWait::Failed;
            }
            // A stalled stream never reports Ready again. It sleeps until stop, a tick or the
            // deadline wakes it, then loops.
            const bool stalled = s->stallAfter != 0 && moved >= s->stallAfter;
            if (!stalled && s->Due() > moved) {
                s->waiting = false;
                return AudioWait::Ready;
            }
            // waiting must be true before StreamIdle, or the clock would still see this stream as
            // busy and never move the step on.
            s->waiting = true;
            if (s->clock && !stalled) {
                s->clock->StreamIdle(s);
                // The other side's period is short: wait for the next tick
                // a little while without a system call before sleeping.
                if (SpinForTick(*s, moved)) {
                    continue;
                }
            }
            // sleeping is set before this last look at Due. A tick made due before the look is
            // caught by it; a later tick finds sleeping set and signals the event.
            s->sleeping = true;
            if (s->clock && !stalled && s->Due() > moved) {
                s->sleeping = false;
                continue;
            }
            int wait = -1;
            // Without a clock, sleep until the next period boundary, rounded up to whole
            // milliseconds. For example, start 0, a 10 ms period, moved 2 and now 25.3 ms: the
            // boundary is 30 ms, so the wait is 5 ms.
            if (!s->clock && !stalled) {
                const std::int64_t next =
                    s->startNs + static_cast<std::int64_t>(moved + 1) * s->periodNs;
                wait = static_cast<int>(
                    std::max<std::int64_t>(0, (next - NowNs() + 999999) / 1000000));
            }
            // The deadline caps the wait. A clock stream with no deadline sleeps without limit
            // until a tick or stop.
            if (deadline >= 0) {
                const std::int64_t left = (deadline - NowNs()) / 1000000;
                if (left <= 0) {
                    return AudioWait::TimedOut;
                }
                wait =
                    wait < 0 ? static_cast<int>(left) : std::min<int>(wait, static_cast<int>(left));
            }
            pollfd fds[2] = {{stopFd, POLLIN, 0}, {s->tick.Fd(), POLLIN, 0}};
            const int n = poll(fds, 2, wait);
            s->sleeping = false;
            if (n > 0 && (fds[0].revents & POLLIN) != 0) {
                return AudioWait::Shutdown;
            }
            if (n > 0 && (fds[1].revents & POLLIN) != 0) {
                // Claim consumes the signal of the auto-reset event before the loop checks Due
                // again.
                s->tick.Claim();
            }
        }
    }

    static HResult Read(AudioBackendState* state, std::byte* period, bool* silent) {
        VirtualStream* s = Of(state);
        // A read with no period due returns kAudioBufferEmpty and moves nothing.
        if (s->Due() <= s->moved.load()) {
            return kAudioBufferEmpty;
        }
        VirtualAudioDevice* d = s->device;
        const std::size_t channels = s->format.channels;
        // Frames known so far: a streamed file's window begins at its base.
        const std::size_t base = d->captureBase_;
        // total is the absolute index just past the last known frame.
        const std::size_t total = base + d->captureSamples_.size() / channels;
        auto* out = reinterpret_cast<std::int16_t*>(period);
        std::size_t pos = d->capturePos_.load();
        bool any = false;
        // Copies periodFrames frames from capturePos_. When known frames run out, a loop restarts
        // at frame 0; otherwise silence fills the rest. For example, with 1000 frames, position
        // 900, 480 per period and no loop: 100 frames are copied, 380 are zero, and the position
        // ends at 1000.
        for (std::size_t i = 0; i < s->periodFrames; ++i) {
            if (pos >= total && d->captureLoop_ && total > 0) {
                pos = 0;
            }
            // Frames before the window's base are no longer held and read as silence.
            if (pos < total && pos >= base) {
                std::memcpy(out + i * channels, d->captureSamples_.data() + (pos - base) * channels,
                            channels * 2);
                ++pos;
                any = true;
            } else {
                std::memset(out + i * channels, 0, channels * 2);
            }
        }
        d->capturePos_ = pos;
        *silent = !any;
        ++s->moved;
        ++d->moved_;
        return kOk;
    }

    static HResult Write(AudioBackendState* state, const std::byte* period) {
        VirtualStream* s = Of(state);
        VirtualAudioDevice* d = s->device;
        // A stopped stream's writes are still stored but not counted as moved periods, so they do
        // not use up due periods.
        if (s->running.load()) {
            ++s->moved;
            ++d->moved_;
        }
        const std::size_t frames = s->periodFrames;
        const std::size_t have = d->renderedFrames_.load(std::memory_order_relaxed);
        const std::size_t stored = have - d->renderSpilled_.load(std::memory_order_acquire);
        // A period is stored only if the channel count matches, the run stays within the limit and
        // the store has room. Otherwise the whole period counts as dropped, and Write still
        // returns kOk.
        if (d->rendered_ && d->renderChannels_ == s->format.channels &&
            have + frames <= d->renderLimitFrames_ && stored + frames <= d->renderStoreFrames_) {
            std::memcpy(d->rendered_.get() + stored * d->renderChannels_, period,
                        frames * s->format.BytesPerFrame());
            // Release so that Rendered and Spill, reading with acquire, see the copied samples.
            d->renderedFrames_.store(have + frames, std::memory_order_release);
        } else {
            d->droppedFrames_ += frames;
        }
        return kOk;
    }

    static void Close(AudioBackendState* state) {
        VirtualStream* s = Of(state);
        if (s->clock) {
            s->clock->Detach(s);
        }
        VirtualAudioDevice* d = s->device;
        // Closing a render stream saves its output: a streamed file gets the remaining frames and
        // its final header. Otherwise the whole store is written as a WAV file, again at each
        // render stream's close.
        if (s->direction == AudioDirection::Render) {
            std::lock_guard lock(d->mutex_);
            if (d->renderSpill_) {
                Spill(*d);
                d->renderSpill_->Complete();
            } else if (!d->renderPath_.empty() && d->rendered_) {
                // The count is in samples: frames times channels.
                WriteWav(d->renderPath_, s->format, d->rendered_.get(),
                         d->renderedFrames_.load() * d->renderChannels_);
            }
        }
        delete s;
    }
};

// ---- the clock's work between ticks ----

void VirtualAudioClock::FeedCapture(unsigned periods) {
    // Called from Tick with mutex_ held. Each capture stream with nothing due gets its device fed
    // for this tick's frames. For example, 3 periods of 480 frames at num = 2, den = 1 gives 2880.
    for (VirtualStream* s : streams_) {
        // A stream with nothing due does not read (its thread may not have
        // reached its first wait yet).
        if (s->direction == AudioDirection::Capture && s->moved.load() >= s->Due()) {
            VirtualBackendOps::Feed(
                *s->device, static_cast<std::size_t>(periods) * s->periodFrames * s->num / s->den);
        }
    }
}

// Runs only after Tick finished every step. A device shared by several render streams is spilled
// once per stream, and later spills find nothing new.
void VirtualAudioClock::SpillRender() {
    for (VirtualStream* s : streams_) {
        if (s->direction == AudioDirection::Render) {
            std::lock_guard lock(s->device->mutex_);
            VirtualBackendOps::Spill(*s->device);
        }
    }
}

// The backend named "virtual", with each operation routed to VirtualBackendOps.
const AudioBackend kVirtualAudioBackend = {
    "virtual",
    &VirtualBackendOps::CheckFormat,
    &VirtualBackendOps::Open,
    &VirtualBackendOps::Start,
    &VirtualBackendOps::Stop,
    &VirtualBackendOps::Wait,
    &VirtualBackendOps::Read,
    &VirtualBackendOps::Write,
    &VirtualBackendOps::Close,
};

}  // namespace platform
