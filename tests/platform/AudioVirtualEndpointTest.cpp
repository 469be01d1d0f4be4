/*
 * The virtual audio device is tested through the same AudioStream calls the engine uses for ALSA.
 * A shared VirtualAudioClock moves whole periods on Tick; without a clock, the device keeps the
 * wall clock's pace. Loop runs a capture thread and a render thread over one queue, so each test
 * can compare what was captured with what the speaker device rendered. The tests also cover
 * injected stalls, losses and refusals, argument and state errors, WAV files captured and rendered
 * whole or streamed, a capped render store, and swapping the default endpoint.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioEndpoint.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/media/MediaEncoder.h"
#include "platform/media/MediaReader.h"
#include "platform/media/MediaSource.h"
#include "platform/thread/Event.h"

namespace {

using namespace platform;

// Period length that Initialize with 16 gives; a period's sample count covers both stereo
// channels.
constexpr std::uint32_t kFrames = 768;
constexpr std::size_t kSamplesPerPeriod = kFrames * 2;

// Period k of a stamped stream: every sample of period k is k + 1.
std::vector<std::int16_t> Stamped(std::size_t periods) {
    std::vector<std::int16_t> samples(periods * kSamplesPerPeriod);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // For example, sample 1536 is the first of period 1 and holds 2, so no period is stamped
        // 0, the value of silence.
        samples[i] = static_cast<std::int16_t>(i / kSamplesPerPeriod + 1);
    }
    return samples;
}

// Uses EXPECT rather than ASSERT so a caller can expect an Initialize failure and still get the
// stream back.
std::unique_ptr<AudioStream> OpenStream(const std::shared_ptr<VirtualAudioDevice>& device,
                                        AudioDirection direction, HResult expected = kOk) {
    std::unique_ptr<AudioStream> stream;
    EXPECT_EQ(AudioEndpoint::Virtual(direction, device)->Activate(&stream), kOk);
    EXPECT_EQ(stream->Initialize(kEngineAudioFormat, 16), expected);
    return stream;
}

// A capture client and a render client in the shape the engine uses: the
// capture thread queues every period, the render thread plays the oldest
// queued one (or silence).
class Loop {
  public:
    Loop(AudioStream& capture, AudioStream& render) : capture_(capture), render_(render) {}
    ~Loop() { Stop(); }

    // The streams are started before the threads, so the threads' first Wait is on running
    // streams.
    void Start() {
        ASSERT_EQ(capture_.Start(), kOk);
        ASSERT_EQ(render_.Start(), kOk);
        captureThread_ = std::thread([this] { CaptureLoop(); });
        renderThread_ = std::thread([this] { RenderLoop(); });
    }
    // Both events are set before either join, so neither thread can be left waiting. Joinable
    // checks let the destructor call Stop again after an explicit Stop.
    void Stop() {
        captureStop_.Set();
        renderStop_.Set();
        if (captureThread_.joinable()) {
            captureThread_.join();
        }
        if (renderThread_.joinable()) {
            renderThread_.join();
        }
        capture_.Stop();
        render_.Stop();
    }
    // Returns copies taken under the lock, so the test can read them while the threads run.
    std::vector<std::vector<std::int16_t>> Captured() {
        std::lock_guard lock(mutex_);
        return captured_;
    }
    std::vector<std::uint32_t> CaptureFlags() {
        std::lock_guard lock(mutex_);
        return flags_;
    }
    int SilentRenders() const { return silentRenders_; }

  private:
    void CaptureLoop() {
        for (;;) {
            // Any wait result other than Ready, such as shutdown, failure or timeout, ends the
            // thread.
            if (capture_.Wait(captureStop_) != AudioWait::Ready) {
                return;
            }
            const std::byte* data;
            std::uint32_t frames, flags;
            if (capture_.AcquireCapture(&data, &frames, &flags) != kOk) {
                continue;
            }
            std::vector<std::int16_t> period(frames * 2);
            // Four bytes per frame: two 16-bit channels.
            std::memcpy(period.data(), data, frames * 4);
            {
                std::lock_guard lock(mutex_);
                // captured_ keeps every period for the test, while queue_ is consumed by the
                // render thread.
                captured_.push_back(period);
                flags_.push_back(flags);
                queue_.push_back(std::move(period));
            }
            capture_.ReleaseCapture(frames);
        }
    }
    void RenderLoop() {
        for (;;) {
            if (render_.Wait(renderStop_) != AudioWait::Ready) {
                return;
            }
            std::byte* data;
            // The full buffer is always acquired. A failed ASSERT returns from RenderLoop and so
            // ends the thread.
            ASSERT_EQ(render_.AcquireRender(render_.BufferFrames(), &data), kOk);
            bool wrote = false;
            {
                std::lock_guard lock(mutex_);
                if (!queue_.empty()) {
                    // The vector's size counts 16-bit samples, hence the factor of 2 for bytes.
                    std::memcpy(data, queue_.front().data(), queue_.front().size() * 2);
                    queue_.erase(queue_.begin());
                    wrote = true;
                }
            }
            if (!wrote) {
                ++silentRenders_;
            }
            // When nothing was queued, the period is released with the silent flag instead of
            // data.
            render_.ReleaseRender(render_.BufferFrames(), wrote ? 0 : kAudioBufferSilent);
        }
    }

    AudioStream& capture_;
    AudioStream& render_;
    Event captureStop_;
    Event renderStop_;
    std::thread captureThread_;
    std::thread renderThread_;
    std::mutex mutex_;
    std::vector<std::vector<std::int16_t>> captured_;
    std::vector<std::uint32_t> flags_;
    std::vector<std::vector<std::int16_t>> queue_;
    // Atomic because the test thread reads it while the render thread counts.
    std::atomic<int> silentRenders_{0};
};

// Copies period k, kSamplesPerPeriod samples long, out of a sample vector.
std::vector<std::int16_t> Period(const std::vector<std::int16_t>& samples, std::size_t k) {
    return std::vector<std::int16_t>(
        samples.begin() + static_cast<std::ptrdiff_t>(k * kSamplesPerPeriod),
        samples.begin() + static_cast<std::ptrdiff_t>((k + 1) * kSamplesPerPeriod));
}

// Manual ticks: each tick moves exactly one period on each device, capture
// before render, so what is captured in a tick is played in that tick; the
// render device starts on one period of silence; after its content the
// capture device delivers silence and says so.
TEST(AudioVirtualEndpoint, ManualTicksMoveOnePeriodEachCaptureFirst) {
    auto clock = std::make_shared<VirtualAudioClock>();
    auto mic = std::make_shared<VirtualAudioDevice>("mic");
    auto speakers = std::make_shared<VirtualAudioDevice>("speakers");
    mic->UseClock(clock);
    speakers->UseClock(clock);
    mic->SetCaptureSamples(Stamped(5));
    auto capture = OpenStream(mic, AudioDirection::Capture);
    auto render = OpenStream(speakers, AudioDirection::Render);
    EXPECT_EQ(capture->BufferFrames(), kFrames);
    Loop loop(*capture, *render);
    loop.Start();

    ASSERT_TRUE(clock->Tick(7));
    // Both counts are checked as soon as Tick returns, with no further waiting.
    EXPECT_EQ(mic->PeriodsMoved(), 7u);
    EXPECT_EQ(speakers->PeriodsMoved(), 7u);
    // A silent render would mean the render thread ran before that tick's captured period was
    // queued.
    EXPECT_EQ(loop.SilentRenders(), 0) << "render ran before capture in a tick";
    loop.Stop();

    const auto captured = loop.Captured();
    ASSERT_EQ(captured.size(), 7u);
    const auto flags = loop.CaptureFlags();
    for (std::size_t k = 0; k < 7; ++k) {
        if (k < 5) {
            EXPECT_EQ(captured[k], Period(Stamped(5), k)) << k;
            EXPECT_EQ(flags[k], 0u);
        } else {
            EXPECT_EQ(captured[k], std::vector<std::int16_t>(kSamplesPerPeriod, 0));
            EXPECT_EQ(flags[k], kAudioBufferSilent);
        }
    }
    const auto rendered = speakers->Rendered();
    // Eight periods: the starting silence plus the seven the loop played.
    ASSERT_EQ(rendered.size(), 8 * kSamplesPerPeriod);
    EXPECT_EQ(Period(rendered, 0), std::vector<std::int16_t>(kSamplesPerPeriod, 0))
        << "the starting silence";
    for (std::size_t k = 0; k < 7; ++k) {
        // Rendered periods lag the captured ones by one, the starting silence.
        EXPECT_EQ(Period(rendered, k + 1), captured[k]) << k;
    }
}

// Drift: a render device whose clock runs 3 periods per 2 of the capture
// device gets silent periods, none are lost or invented on capture.
TEST(AudioVirtualEndpoint, RateSimulatesClockDrift) {
    auto clock = std::make_shared<VirtualAudioClock>();
    auto mic = std::make_shared<VirtualAudioDevice>();
    auto speakers = std::make_shared<VirtualAudioDevice>();
    mic->UseClock(clock);
    speakers->UseClock(clock);
    // The speakers move 3 periods for every 2 ticks, so 20 ticks give 30 render periods. Only 20
    // were captured, leaving 10 silent ones.
    speakers->SetRate(3, 2);
    mic->SetCaptureSamples(Stamped(100));
    auto capture = OpenStream(mic, AudioDirection::Capture);
    auto render = OpenStream(speakers, AudioDirection::Render);
    Loop loop(*capture, *render);
    loop.Start();
    ASSERT_TRUE(clock->Tick(20));
    loop.Stop();
    EXPECT_EQ(mic->PeriodsMoved(), 20u);
    EXPECT_EQ(speakers->PeriodsMoved(), 30u);
    EXPECT_EQ(loop.SilentRenders(), 10);
}

TEST(AudioVirtualEndpoint, LoopedCaptureWrapsAround) {
    auto clock = std::make_shared<VirtualAudioClock>();
    auto mic = std::make_shared<VirtualAudioDevice>();
    auto speakers = std::make_shared<VirtualAudioDevice>();
    mic->UseClock(clock);
    speakers->UseClock(clock);
    // true loops the samples, so period k is stamped period k % 2.
    mic->SetCaptureSamples(Stamped(2), true);
    auto capture = OpenStream(mic, AudioDirection::Capture);
    auto render = OpenStream(speakers, AudioDirection::Render);
    Loop loop(*capture, *render);
    loop.Start();
    ASSERT_TRUE(clock->Tick(5));
    loop.Stop();
    const auto captured = loop.Captured();
    ASSERT_EQ(captured.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(captured[k], Period(Stamped(2), k % 2)) << k;
    }
}

// Without a clock the device keeps the wall clock's pace.
TEST(AudioVirtualEndpoint, WallClockPacesPeriods) {
    auto mic = std::make_shared<VirtualAudioDevice>();
    mic->SetCaptureSamples(Stamped(20));
    auto capture = OpenStream(mic, AudioDirection::Capture);
    ASSERT_EQ(capture->Start(), kOk);
    Event shutdown;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 10; ++k) {
        ASSERT_EQ(capture->Wait(shutdown, 5000), AudioWait::Ready);
        const std::byte* data;
        std::uint32_t frames, flags;
        ASSERT_EQ(capture->AcquireCapture(&data, &frames, &flags), kOk);
        capture->ReleaseCapture(frames);
    }
    // Ten periods of 16 ms take 160 ms; 2 ms of slack allows for timer granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10 * 16 - 2))
        << "periods came faster than the wall clock allows";
}

// The shutdown event ends a wait at once: before Start, during a stall, and
// it is claimed (auto-reset) by the wait that saw it.
TEST(AudioVirtualEndpoint, ShutdownEndsEveryWait) {
    auto clock = std::make_shared<VirtualAudioClock>();
    auto mic = std::make_shared<VirtualAudioDevice>();
    mic->UseClock(clock);
    auto capture = OpenStream(mic, AudioDirection::Capture);
    Event shutdown;
    shutdown.Set();
    // The event is already set before Start, so the wait returns Shutdown at once despite its long
    // timeout.
    EXPECT_EQ(capture->Wait(shutdown, 10000), AudioWait::Shutdown) << "not started";
    // The first wait claimed the event, so this short wait simply times out.
    EXPECT_EQ(capture->Wait(shutdown, 20), AudioWait::TimedOut)
        << "the wait must have claimed the event";
    ASSERT_EQ(capture->Start(), kOk);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        shutdown.Set();
    });
    // A manual clock that never ticks would block this wait; only the event set after 30 ms ends
    // it.
    EXPECT_EQ(capture->Wait(shutdown), AudioWait::Shutdown) << "started, no tick";
    stopper.join();
}

// A stalled device delivers nothing more (waits time out, shutdown still
// works); a lost device fails the wait with its error.
TEST(AudioVirtualEndpoint, StallAndLossAreInjected) {
    // The injected fault, the expected result of the fourth wait, and the LastError expected after
    // it.
    struct Case {
        bool lose;
        AudioWait fourth;
        HResult error;
    };
    for (const Case c : {Case{false, AudioWait::TimedOut, kOk},
                         Case{true, AudioWait::Failed, kAudioDeviceInvalidated}}) {
        SCOPED_TRACE(c.lose ? "lose" : "stall");
        auto mic = std::make_shared<VirtualAudioDevice>();
        if (c.lose) {
            mic->LoseAfter(3);
        } else {
            mic->StallAfter(3);
        }
        auto capture = OpenStream(mic, AudioDirection::Capture);
        ASSERT_EQ(capture->Start(), kOk);
        Event shutdown;
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(capture->Wait(shutdown, 5000), AudioWait::Ready);
            const std::byte* data;
            std::uint32_t frames, flags;
            ASSERT_EQ(capture->AcquireCapture(&data, &frames, &flags), kOk);
            capture->ReleaseCapture(frames);
        }
        // After three periods, a stall makes the wait time out with no error, while a loss fails
        // it with kAudioDeviceInvalidated.
        EXPECT_EQ(capture->Wait(shutdown, 100), c.fourth);
        EXPECT_EQ(capture->LastError(), c.error);
        shutdown.Set();
        // Only the stalled device is waited on again, to show that shutdown still ends a wait on a
        // stalled device.
        if (!c.lose) {
            EXPECT_EQ(capture->Wait(shutdown, 5000), AudioWait::Shutdown);
        }
    }
}

TEST(AudioVirtualEndpoint, RefusedFormatMissingDeviceAndFailedStartAreReported) {
    auto refusing = std::make_shared<VirtualAudioDevice>();
    refusing->RefuseFormat(true);
    std::unique_ptr<AudioStream> stream;
    ASSERT_EQ(AudioEndpoint::Virtual(AudioDirection::Render, refusing)->Activate(&stream), kOk);
    // Refusing the format makes both the check and Initialize fail. BufferFrames stays 0, and
    // Start reports the stream as not initialized.
    EXPECT_EQ(stream->IsFormatSupported(kEngineAudioFormat), kAudioUnsupportedFormat);
    EXPECT_EQ(stream->Initialize(kEngineAudioFormat, 16), kAudioUnsupportedFormat);
    EXPECT_EQ(stream->BufferFrames(), 0u);
    EXPECT_EQ(stream->Start(), kAudioNotInitialized);

    auto missing = std::make_shared<VirtualAudioDevice>();
    missing->FailInitialize(kAudioDeviceNotFound);
    // FailInitialize makes Initialize return the given code, which OpenStream then expects.
    OpenStream(missing, AudioDirection::Capture, kAudioDeviceNotFound);

    auto failing = std::make_shared<VirtualAudioDevice>();
    failing->FailStart(kAudioDeviceInUse);
    auto s = OpenStream(failing, AudioDirection::Capture);
    EXPECT_EQ(s->Start(), kAudioDeviceInUse);
    // A Start that fails leaves the device not running.
    EXPECT_FALSE(failing->Running());
}

// Misuse gets an error, never a crash or a silent success.
TEST(AudioVirtualEndpoint, ArgumentAndStateErrors) {
    auto device = std::make_shared<VirtualAudioDevice>();
    std::unique_ptr<AudioStream> render;
    ASSERT_EQ(AudioEndpoint::Virtual(AudioDirection::Render, device)->Activate(&render), kOk);
    // 8-bit samples, zero channels and a zero period are all rejected before anything is set up.
    EXPECT_EQ(render->Initialize(AudioFormat{48000, 2, 8}, 16), kInvalidArg);
    EXPECT_EQ(render->Initialize(AudioFormat{48000, 0, 16}, 16), kInvalidArg);
    EXPECT_EQ(render->Initialize(kEngineAudioFormat, 0), kInvalidArg);
    ASSERT_EQ(render->Initialize(kEngineAudioFormat, 32), kOk);
    // Twice the 16 that gave 768 frames, so twice the frames: 1536.
    EXPECT_EQ(render->BufferFrames(), 1536u);
    EXPECT_EQ(render->Initialize(kEngineAudioFormat, 16), kAudioAlreadyInitialized);
    std::byte* data = nullptr;
    EXPECT_EQ(render->AcquireRender(768, &data), kInvalidArg);
    EXPECT_EQ(render->ReleaseRender(1536, 0), kAudioBufferError) << "nothing acquired";
    const std::byte* in;
    std::uint32_t frames, flags;
    // A render stream refuses capture calls as an argument error.
    EXPECT_EQ(render->AcquireCapture(&in, &frames, &flags), kInvalidArg) << "a render stream";

    auto mic = std::make_shared<VirtualAudioDevice>();
    auto capture = OpenStream(mic, AudioDirection::Capture);
    // The capture stream was never started, so acquiring fails and releasing finds nothing to
    // release.
    EXPECT_EQ(capture->AcquireCapture(&in, &frames, &flags), kAudioNotRunning);
    EXPECT_EQ(capture->ReleaseCapture(768), kAudioBufferError);
    EXPECT_EQ(capture->Stop(), kOk) << "stopping a stream that does not run";
}

// Capture from any audio file (converted to the stream's format) and
// render into a WAV file that reads back as what was played.
TEST(AudioVirtualEndpoint, CaptureFromAFileAndRenderIntoAWavFile) {
    const auto folder = std::filesystem::path(::testing::TempDir()) / "vk_virtual_files";
    std::filesystem::create_directories(folder);
    const std::string voice = (folder / "voice.wav").string();
    const std::string out = (folder / "speakers.wav").string();
    MediaEncodeOptions options;
    // A one-second mono file at 24 kHz, so the device must convert both rate and channels to the
    // stream's format.
    options.sampleRate = 24000;
    options.channels = 1;
    std::vector<float> ramp(24000);
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = 0.25f;  // a constant survives any rate conversion
    }
    ASSERT_EQ(EncodeAudioFile(voice, options, ramp), kOk);

    auto clock = std::make_shared<VirtualAudioClock>();
    auto mic = std::make_shared<VirtualAudioDevice>();
    auto speakers = std::make_shared<VirtualAudioDevice>();
    mic->UseClock(clock);
    speakers->UseClock(clock);
    mic->SetCaptureFile(voice);
    speakers->SetRenderFile(out);
    {
        auto capture = OpenStream(mic, AudioDirection::Capture);
        auto render = OpenStream(speakers, AudioDirection::Render);
        Loop loop(*capture, *render);
        loop.Start();
        ASSERT_TRUE(clock->Tick(10));
        loop.Stop();
        const auto captured = loop.Captured();
        ASSERT_EQ(captured.size(), 10u);
        // 0.25 × 32768 = 8192, duplicated onto the left and right samples.
        EXPECT_EQ(captured[5][100], 8192) << "0.25 of full scale, on both channels";
        EXPECT_EQ(captured[5][101], 8192);
    }  // streams closed: the WAV file is written

    std::shared_ptr<MediaSource> source;
    ASSERT_EQ(MediaSource::Open(out, &source), kOk);
    std::unique_ptr<MediaReader> reader;
    ASSERT_EQ(MediaReader::Create(*source, {}, &reader), kOk);
    EXPECT_EQ(reader->OutputFormat(), kEngineAudioFormat);
    std::vector<std::int16_t> fromFile;
    std::vector<std::byte> chunk;
    while (reader->Read(&chunk) == kOk) {
        const std::size_t at = fromFile.size();
        fromFile.resize(at + chunk.size() / 2);
        std::memcpy(fromFile.data() + at, chunk.data(), chunk.size());
    }
    EXPECT_EQ(fromFile, speakers->Rendered());
    // Eleven periods: the starting silence plus the ten ticks.
    EXPECT_EQ(fromFile.size(), 11 * kSamplesPerPeriod);
    std::filesystem::remove_all(folder);
}

// What a performance on a manual clock captures and renders: the periods
// captured, and the render file read back.
struct ClockedRun {
    // The periods the loop captured, one vector per period.
    std::vector<std::vector<std::int16_t>> captured;
    std::vector<std::int16_t> rendered;   // the file
    std::vector<std::int16_t> remaining;  // Rendered() after the streams closed
};

// Reads a WAV file back as 16-bit samples. The null check gives an empty result, with a failed
// expectation, when the reader cannot be created.
std::vector<std::int16_t> ReadWav(const std::string& path) {
    std::shared_ptr<MediaSource> source;
    EXPECT_EQ(MediaSource::Open(path, &source), kOk);
    std::unique_ptr<MediaReader> reader;
    EXPECT_EQ(MediaReader::Create(*source, {}, &reader), kOk);
    std::vector<std::int16_t> samples;
    std::vector<std::byte> chunk;
    while (reader != nullptr && reader->Read(&chunk) == kOk) {
        const std::size_t at = samples.size();
        samples.resize(at + chunk.size() / 2);
        std::memcpy(samples.data() + at, chunk.data(), chunk.size());
    }
    return samples;
}

// Runs one capture-and-render performance over the given tick sizes. The streams close at the end
// of the inner scope, so the render file is complete before it is read back.
ClockedRun RunClocked(const std::string& voice, const std::string& out, bool streamed,
                      const std::vector<unsigned>& ticks) {
    auto clock = std::make_shared<VirtualAudioClock>();
    auto mic = std::make_shared<VirtualAudioDevice>();
    auto speakers = std::make_shared<VirtualAudioDevice>();
    mic->UseClock(clock);
    speakers->UseClock(clock);
    // false leaves the capture unlooped; streamed selects reading ahead from the file instead of
    // loading it whole.
    mic->SetCaptureFile(voice, false, streamed);
    speakers->SetRenderFile(out, streamed);
    ClockedRun run;
    {
        auto capture = OpenStream(mic, AudioDirection::Capture);
        auto render = OpenStream(speakers, AudioDirection::Render);
        Loop loop(*capture, *render);
        loop.Start();
        for (unsigned periods : ticks) {
            EXPECT_TRUE(clock->Tick(periods));
        }
        loop.Stop();
        run.captured = loop.Captured();
    }
    run.rendered = ReadWav(out);
    run.remaining = speakers->Rendered();
    return run;
}

// A long file streamed (decoded ahead and written behind as the clock
// ticks) gives exactly what the whole file in memory gives.
TEST(AudioVirtualEndpoint, StreamedFilesCaptureAndRenderAsWholeFilesDo) {
    const auto folder = std::filesystem::path(::testing::TempDir()) / "vk_virtual_streamed";
    std::filesystem::create_directories(folder);
    const std::string voice = (folder / "voice.wav").string();
    MediaEncodeOptions options;
    options.channels = 1;
    // Three seconds of mono at 48 kHz: a ramp from 0 toward 0.5 that restarts every 4800 samples.
    std::vector<float> wave(48000 * 3);  // 3 s, longer than a decoding lead
    for (std::size_t i = 0; i < wave.size(); ++i) {
        wave[i] = static_cast<float>(i % 4800) / 9600.0f;
    }
    ASSERT_EQ(EncodeAudioFile(voice, options, wave), kOk);
    // 250 periods of 16 ms: past the end of the voice, in ticks of all sizes.
    const std::vector<unsigned> ticks = {1, 7, 25, 100, 3, 64, 50};
    const ClockedRun whole = RunClocked(voice, (folder / "whole.wav").string(), false, ticks);
    const ClockedRun streamed = RunClocked(voice, (folder / "streamed.wav").string(), true, ticks);
    ASSERT_EQ(whole.captured.size(), 250u);
    EXPECT_EQ(streamed.captured, whole.captured);
    EXPECT_EQ(whole.rendered.size(), 251 * kSamplesPerPeriod) << "with the starting silence";
    EXPECT_EQ(streamed.rendered, whole.rendered);
    // With whole files, Rendered() still holds everything after the streams close.
    EXPECT_EQ(whole.remaining, whole.rendered);
    // A streamed render hands its samples to the file, leaving Rendered() empty and no .part file
    // behind.
    EXPECT_TRUE(streamed.remaining.empty()) << "everything is in the file";
    EXPECT_FALSE(std::filesystem::exists(folder / "streamed.wav.part"));
    std::filesystem::remove_all(folder);
}

TEST(AudioVirtualEndpoint, RenderStoreKeepsItsCapacityAndCountsTheRest) {
    auto clock = std::make_shared<VirtualAudioClock>();
    auto speakers = std::make_shared<VirtualAudioDevice>();
    speakers->UseClock(clock);
    // The store holds three periods.
    speakers->SetRenderCapacity(3 * kFrames);
    auto render = OpenStream(speakers, AudioDirection::Render);
    ASSERT_EQ(render->Start(), kOk);  // the starting silence is period 1
    Event shutdown;
    // The starting silence plus four written periods make five. Three are kept and two are counted
    // as dropped.
    for (int k = 0; k < 4; ++k) {
        std::byte* data;
        ASSERT_EQ(render->AcquireRender(kFrames, &data), kOk);
        std::memset(data, 1, kFrames * 4);
        ASSERT_EQ(render->ReleaseRender(kFrames, 0), kOk);
    }
    EXPECT_EQ(speakers->RenderedFrames(), 3 * kFrames);
    EXPECT_EQ(speakers->DroppedFrames(), 2 * kFrames);
}

// The player opens whatever the defaults name; tests put a virtual device there.
TEST(AudioVirtualEndpoint, DefaultEndpointCanBeReplaced) {
    // With nothing replaced, each direction's default names the ALSA default device.
    EXPECT_EQ(AudioEndpoint::Default(AudioDirection::Capture)->Describe(), "alsa:default");
    auto mic = std::make_shared<VirtualAudioDevice>("test-mic");
    AudioEndpoint::SetDefault(AudioDirection::Capture,
                              AudioEndpoint::Virtual(AudioDirection::Capture, mic));
    EXPECT_EQ(AudioEndpoint::Default(AudioDirection::Capture)->Describe(), "virtual:test-mic");
    // Replacing the capture default leaves the render default as it was.
    EXPECT_EQ(AudioEndpoint::Default(AudioDirection::Render)->Describe(), "alsa:default");
    // Setting nullptr restores the ALSA default.
    AudioEndpoint::SetDefault(AudioDirection::Capture, nullptr);
    EXPECT_EQ(AudioEndpoint::Default(AudioDirection::Capture)->Describe(), "alsa:default");
}

}  // namespace
