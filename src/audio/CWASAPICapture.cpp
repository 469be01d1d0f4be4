/*
 * Captures audio from an endpoint stream on its own thread and hands each period to the mixer.
 * InitializeClient activates the stream and sets it up in the engine's wave format. StartClient
 * launches CaptureLoop and then starts the stream. StopClient sets the shutdown event, joins the
 * thread, then stops and drops the stream. The loop counts the blocks it delivers and, past the
 * context's start threshold, sets the shared start event so that a renderer waiting on it can
 * begin; the listener gets start, pause and stop events.
 */
#include "audio/CWASAPICapture.h"

#include <cstring>

#include "audio/SoundMixer.h"
#include "karaoke/context/KaraokeContext.h"
#include "platform/debug/DebugLog.h"
#include "platform/text/Format.h"
#include "platform/thread/ThreadPriority.h"

CWASAPICapture::CWASAPICapture(SoundMixer* mixer, std::shared_ptr<platform::AudioEndpoint> endpoint)
    : mixer_(mixer), endpoint_(std::move(endpoint)) {}

// StopClient(false) reports a stop to the listener only if a thread was running; ReleaseClient
// then drops a stream that was initialized but never started.
CWASAPICapture::~CWASAPICapture() {
    StopClient(false);
    ReleaseClient();
}

// Must run while no capture thread exists. The shutdown event is recreated before any check can
// fail, so StartClient always finds one to set. Without a karaoke context a default WaveFormat is
// used and threshold_ keeps its earlier value.
AudioResult CWASAPICapture::InitializeClient(int blockDurationMs, platform::Event* startEvent) {
    if (thread_.joinable()) {
        return kAudioWrongState;  // its thread still uses the stream and the shutdown event
    }
    ReleaseClient();
    startEvent_ = startEvent;
    blockDurationMs_ = blockDurationMs;
    shutdown_ = std::make_unique<platform::Event>(platform::Event::Mode::AutoReset);
    if (endpoint_ == nullptr || mixer_ == nullptr) {
        return kAudioNoDevice;
    }
    AudioResult hr = endpoint_->Activate(&stream_);
    if (platform::Failed(hr)) {
        platform::DebugOutput(platform::Format("Unable to initialize capture audio client: {:x}.\n",
                                               static_cast<std::uint32_t>(hr)));
        return hr;
    }
    WaveFormat wave;
    if (CKaraokeContext* context = GetKaraokeContext()) {
        wave = *context->GetAudioFormat();
        threshold_ = context->GetCaptureStartThreshold();
    }
    const platform::AudioFormat format = ToEndpointFormat(wave);
    // Turns the stream's frame counts into byte lengths for the mixer; 16-bit stereo, for example,
    // gives 4 bytes per frame.
    frameSize_ = format.BytesPerFrame();
    hr = stream_->Initialize(format, static_cast<std::uint32_t>(blockDurationMs));
    if (platform::Failed(hr)) {
        platform::DebugOutput(platform::Format("Unable to initialize capture audio client: {:x}.\n",
                                               static_cast<std::uint32_t>(hr)));
        // A stream that failed to initialize is dropped, so StartClient sees no stream and returns
        // kAudioWrongState.
        stream_.reset();
        return hr;
    }
    bufferFrames_ = stream_->BufferFrames();
    // A zero-filled buffer of bufferFrames_ frames, passed to the mixer in place of data the
    // stream marks silent.
    silence_.reset(new std::uint8_t[bufferFrames_ * frameSize_]());
    platform::DebugOutput("Capture audio client initialized.\n");
    return kAudioOk;
}

// Drops the stream only when no thread uses it; while a client runs, StopClient releases the
// stream instead.
void CWASAPICapture::ReleaseClient() {
    if (thread_.joinable()) {
        return;  // still running: StopClient releases
    }
    stream_.reset();
}

void CWASAPICapture::Raise(int event) {
    if (listener_ != nullptr) {
        listener_->OnPlayerEvent(event);
    }
}

// A resume first reruns InitializeClient with the stored duration and start event, because
// StopClient released the stream. The thread starts before the stream, so it is already waiting
// when the first period arrives.
AudioResult CWASAPICapture::StartClient(bool resume) {
    if (resume) {
        const AudioResult hr = InitializeClient(blockDurationMs_, startEvent_);
        if (platform::Failed(hr)) {
            return hr;
        }
    }
    if (stream_ == nullptr || thread_.joinable()) {
        return kAudioWrongState;
    }
    // Reset for each run: the counter that gates the start event, and any error a previous loop
    // left.
    blockCount_ = 0;
    threadError_ = kAudioOk;
    try {
        thread_ = std::thread([this] { CaptureLoop(); });
    } catch (const std::system_error&) {
        return kAudioFail;
    }
    const AudioResult hr = stream_->Start();
    if (platform::Failed(hr)) {
        platform::DebugOutput(platform::Format("Unable to start capture client : {:x}.\n",
                                               static_cast<std::uint32_t>(hr)));
        // A thread left waiting would never be joined.
        shutdown_->Set();
        // The loop sees the shutdown event and exits, so this join returns; the stream is kept for
        // a release or a retry.
        thread_.join();
        return hr;
    }
    platform::DebugOutput("Capture client started.\n");
    Raise(kPlayerEventStarted);
    return hr;
}

// Does nothing when no thread runs. pause only chooses the listener's event; either way the stream
// is released and must be rebuilt, which StartClient(true) does.
AudioResult CWASAPICapture::StopClient(bool pause) {
    if (!thread_.joinable()) {
        return kAudioOk;
    }
    shutdown_->Set();
    // The thread reads the stream until it sees the shutdown; the stream
    // stops only once nobody reads it.
    thread_.join();
    const AudioResult hr = stream_->Stop();
    if (platform::Failed(hr)) {
        platform::DebugOutput(platform::Format("Unable to stop capture client: {:x}\n",
                                               static_cast<std::uint32_t>(hr)));
    }
    Raise(pause ? kPlayerEventPaused : kPlayerEventStopped);
    stream_.reset();
    platform::DebugOutput("Capture client stopped.\n");
    return hr;
}

// Runs at pro-audio priority until the shutdown event or a stream failure, which leaves its result
// in threadError_. Each ready packet goes to the mixer and is then released back to the stream.
void CWASAPICapture::CaptureLoop() {
    platform::SetCurrentThreadPriority(platform::ThreadPriority::ProAudio);
    for (;;) {
        const platform::AudioWait w = stream_->Wait(*shutdown_);
        if (w == platform::AudioWait::Shutdown) {
            break;
        }
        // A timed-out wait only loops, so a shutdown set in the meantime is seen on the next Wait.
        if (w == platform::AudioWait::TimedOut) {
            continue;
        }
        if (w == platform::AudioWait::Failed) {
            threadError_ = stream_->LastError();
            break;  // the device is gone: end instead of waiting for ever
        }
        const std::byte* data = nullptr;
        std::uint32_t frames = 0;
        std::uint32_t flags = 0;
        const AudioResult hr = stream_->AcquireCapture(&data, &frames, &flags);
        if (hr != platform::kOk) {
            if (platform::Failed(hr)) {
                threadError_ = hr;
                break;
            }
            continue;  // no whole period yet
        }
        if (frames > 0) {
            // Silent-flagged or missing data is replaced by the zero buffer. The byte length is
            // frames × frameSize_: 480 frames × 4 bytes = 1920 bytes.
            const std::uint8_t* block =
                (flags & platform::kAudioBufferSilent) != 0 || data == nullptr
                    ? silence_.get()
                    : reinterpret_cast<const std::uint8_t*>(data);
            mixer_->OnCaptureBlock(block, frames * frameSize_);
            // With threshold_ set to 3, the fourth block and every block after it set startEvent_.
            const int count = blockCount_.fetch_add(1, std::memory_order_relaxed) + 1;
            if (count > threshold_ && startEvent_ != nullptr) {
                startEvent_->Set();
            }
        }
        // Released with the acquired frame count, including a count of zero.
        stream_->ReleaseCapture(frames);
    }
}
