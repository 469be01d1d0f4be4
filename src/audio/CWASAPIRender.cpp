/*
 * Plays the mixer's output to an endpoint stream on a dedicated thread and runs the decoders that
 * feed the mixer. InitializeClient sets up the stream in the engine format and requires one device
 * buffer to equal one mixer block. StartClient launches RenderLoop before it starts the stream;
 * StopClient sets the shutdown event, joins, stops and releases the stream, and stops the mixer
 * unless it is pausing. RenderLoop fills one buffer per wake until shutdown, failure or the end of
 * duration_, then publishes its exit code under endMutex_ for WaitForThreadEnd. SetSource and
 * StartSources build the music generator and, in replay, the vocal generator.
 */
#include "audio/CWASAPIRender.h"

#include "audio/SoundMixer.h"
#include "karaoke/context/KaraokeContext.h"
#include "platform/debug/DebugLog.h"
#include "platform/text/Format.h"
#include "platform/thread/ThreadPriority.h"

namespace {

// The context's audio format in endpoint terms, or the format of a default WaveFormat when there
// is no context.
platform::AudioFormat EngineFormat() {
    WaveFormat wave;
    if (CKaraokeContext* context = GetKaraokeContext()) {
        wave = *context->GetAudioFormat();
    }
    return ToEndpointFormat(wave);
}

// Replay (false without a context) decides whether a vocal generator is made and whether music is
// handed over early.
bool IsReplay() {
    CKaraokeContext* context = GetKaraokeContext();
    return context != nullptr && context->IsReplay();
}

std::string Hex(AudioResult hr) {
    return platform::Format("{:x}", static_cast<std::uint32_t>(hr));
}

}  // namespace

CWASAPIRender::CWASAPIRender(SoundMixer* mixer, std::shared_ptr<platform::AudioEndpoint> endpoint)
    : mixer_(mixer), endpoint_(std::move(endpoint)) {}

// StopClient(true) reports a pause and leaves the mixer running; the decoders are shut down only
// after the stream.
CWASAPIRender::~CWASAPIRender() {
    StopClient(true);
    ReleaseClient();
    StopSources();
}

AudioResult CWASAPIRender::InitializeClient(int blockDurationMs, platform::Event* startEvent) {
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
        platform::DebugOutput("Unable to initialize render audio client: " + Hex(hr) + ".\n");
        return hr;
    }
    const platform::AudioFormat format = EngineFormat();
    // frameSize_ changes only when the format is not rejected outright; otherwise the earlier
    // value stays and the size check below uses it.
    if (stream_->IsFormatSupported(format) != platform::kAudioUnsupportedFormat) {
        frameSize_ = format.BytesPerFrame();
    }
    hr = stream_->Initialize(format, static_cast<std::uint32_t>(blockDurationMs));
    if (platform::Failed(hr)) {
        platform::DebugOutput("Unable to initialize render audio client: " + Hex(hr) + ".\n");
        stream_.reset();
        return hr;
    }
    bufferFrames_ = stream_->BufferFrames();
    // The endpoint re-blocks to the period asked for; a period that is not
    // one mixer block would overrun or underfill the device buffer.
    if (bufferFrames_ * frameSize_ != mixer_->BlockLength()) {
        platform::DebugOutput("Unable to initialize render audio client: " +
                              Hex(platform::kAudioBufferError) + ".\n");
        stream_.reset();
        return platform::kAudioBufferError;
    }
    platform::DebugOutput("Render audio client initialized.\n");
    return kAudioOk;
}

void CWASAPIRender::ReleaseClient() {
    if (thread_.joinable()) {
        return;
    }
    stream_.reset();
}

void CWASAPIRender::Raise(int event) {
    if (listener_ != nullptr) {
        listener_->OnPlayerEvent(event);
    }
}

AudioResult CWASAPIRender::StartClient(bool resume) {
    if (resume) {
        const AudioResult hr = InitializeClient(blockDurationMs_, startEvent_);
        if (platform::Failed(hr)) {
            return hr;
        }
    }
    if (stream_ == nullptr || thread_.joinable()) {
        return kAudioWrongState;
    }
    {
        std::lock_guard<std::mutex> guard(endMutex_);
        threadRunning_ = true;
        exitCode_ = 0;
    }
    try {
        thread_ = std::thread([this] { RenderLoop(); });
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> guard(endMutex_);
        threadRunning_ = false;
        endChanged_.notify_all();
        return kAudioFail;
    }
    const AudioResult hr = stream_->Start();  // the device starts on one period of silence
    if (platform::Failed(hr)) {
        platform::DebugOutput("Unable to start render client: " + Hex(hr) + ".\n");
        shutdown_->Set();
        // On exit RenderLoop publishes threadRunning_ = false, so waiters in WaitForThreadEnd wake
        // as well.
        thread_.join();
        return hr;
    }
    platform::DebugOutput("Render client started.\n");
    Raise(kPlayerEventStarted);
    return hr;
}

AudioResult CWASAPIRender::StopClient(bool pause) {
    if (!thread_.joinable()) {
        return kAudioOk;
    }
    shutdown_->Set();
    // The one join of the render thread; the watcher only waits for its end.
    // The stream stops after it: the thread writes to the stream until it
    // sees the shutdown, and a stream is not to be stopped under a writer.
    thread_.join();
    const AudioResult hr = stream_ != nullptr ? stream_->Stop() : kAudioOk;
    if (platform::Failed(hr)) {
        platform::DebugOutput("Unable to stop render client: " + Hex(hr) + "\n");
    }
    stream_.reset();
    platform::DebugOutput("Render client stopped.\n");
    // Only a full stop stops the mixer; a pause keeps the mixer's state for a later
    // StartClient(true).
    if (!pause) {
        mixer_->Stop();
        platform::DebugOutput("SoundMixer stopped.\n");
    }
    Raise(pause ? kPlayerEventPaused : kPlayerEventStopped);
    return hr;
}

// Blocks until RenderLoop publishes its end. It returns 1 when playback reached duration_ and 0
// for a shutdown or any failure. It never joins, so StopClient must still be called.
int CWASAPIRender::WaitForThreadEnd() {
    std::unique_lock<std::mutex> lock(endMutex_);
    endChanged_.wait(lock, [this] { return !threadRunning_; });
    return exitCode_;
}

void CWASAPIRender::RenderLoop() {
    // The wait is bounded, so rendering also begins when no capture block arrives.
    if (startEvent_ != nullptr) {
        startEvent_->Wait(10);  // begin with the first captured block
    }
    platform::SetCurrentThreadPriority(platform::ThreadPriority::ProAudio);
    int result = 0;
    for (;;) {
        const platform::AudioWait w = stream_->Wait(*shutdown_);
        if (w == platform::AudioWait::Shutdown || w == platform::AudioWait::Failed) {
            break;
        }
        if (w == platform::AudioWait::TimedOut) {
            continue;
        }
        // Reaching duration_ ends the loop with result 1 before another buffer is acquired.
        if (mixer_->GetPosition() >= duration_.load(std::memory_order_relaxed)) {
            result = 1;
            break;
        }
        std::byte* data = nullptr;
        if (platform::Failed(stream_->AcquireRender(bufferFrames_, &data))) {
            break;
        }
        // FillRenderBlock releases the mixer lock itself. Every path after Lock must therefore
        // unlock exactly once, which is why the null-buffer exit unlocks by hand.
        mixer_->Lock();
        if (data == nullptr) {
            mixer_->Unlock();
            break;
        }
        std::uint32_t written = 0;
        mixer_->FillRenderBlock(reinterpret_cast<std::uint8_t*>(data), &written);  // unlocks
        // A fill that wrote nothing marks the buffer silent, so the device plays zeros instead of
        // whatever the buffer held.
        if (platform::Failed(stream_->ReleaseRender(
                bufferFrames_, written == 0 ? platform::kAudioBufferSilent : 0))) {
            break;
        }
    }
    // The thread ends here: taking a lock to publish the result is fine now.
    std::lock_guard<std::mutex> guard(endMutex_);
    exitCode_ = result;
    threadRunning_ = false;
    endChanged_.notify_all();
}

// Index 0 is music and index 1 is vocals; any other index returns kInvalidArg. A source takes
// effect at the next StartSources.
AudioResult CWASAPIRender::SetSource(std::shared_ptr<const platform::MediaSource> source,
                                     int index) {
    if (index == 0) {
        musicSource_ = std::move(source);
    } else if (index == 1) {
        vocalSource_ = std::move(source);
    } else {
        return platform::kInvalidArg;
    }
    return kAudioOk;
}

// Rebuilds the generators on each call. Outside replay only music is decoded, with early
// hand-over; replay adds a voice generator for vocalSource_. Frames per block come from
// blockDurationMs_: 16 ms at 48000 Hz gives 768 frames.
AudioResult CWASAPIRender::StartSources() {
    StopSources();
    const bool replay = IsReplay();
    MFSampleGenerator::Options options;
    options.tempFolder = decoderTemp_;
    options.earlyHandOver = !replay;
    musicGenerator_ = std::make_unique<MFSampleGenerator>(mixer_, false, options);
    platform::DebugOutput("new MFSampleGenerator(_m_pSoundMixer,false) Succeed.\n");
    if (replay) {
        vocalGenerator_ = std::make_unique<MFSampleGenerator>(mixer_, true, options);
    }
    const platform::AudioFormat format = EngineFormat();
    const std::uint32_t frames = format.FramesIn(static_cast<std::uint32_t>(blockDurationMs_));
    AudioResult hr = musicGenerator_->Configure(musicSource_, frames, format);
    if (platform::Failed(hr)) {
        return hr;
    }
    hr = musicGenerator_->StartSource();
    platform::DebugOutput("_m_pMFSource->StartSource() Succeed.\n");
    // A music failure returns before the vocal generator is configured; outside replay the
    // function ends here.
    if (platform::Failed(hr) || !replay) {
        return hr;
    }
    hr = vocalGenerator_->Configure(vocalSource_, frames, format);
    if (platform::Failed(hr)) {
        return hr;
    }
    return vocalGenerator_->StartSource();
}

// Stops and shuts down both generators but keeps the objects; StartSources replaces them.
AudioResult CWASAPIRender::StopSources() {
    for (auto* generator : {&musicGenerator_, &vocalGenerator_}) {
        if (*generator != nullptr) {
            (*generator)->StopSource();
            (*generator)->Shutdown();
        }
    }
    return kAudioOk;
}
