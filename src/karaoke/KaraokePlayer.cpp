/*
 * Drives the audio of one performance through a mixer, a capture client (live singing only) and a
 * render client, all made by the factory. Open resolves the music (and, for a replay, the vocal)
 * into the render client. Start then initializes the mixer and the clients in a fixed order,
 * rolling every step back when one fails. Pause, Resume and Stop then move the shared state
 * (notStarted_, state_, live_) between stopped, playing and paused. A watcher thread waits for the
 * render thread to end and reports the end of the song to the listener.
 */
#include "karaoke/KaraokePlayer.h"

#include "karaoke/KaraokeSystem.h"
#include "karaoke/context/KaraokeContext.h"
#include "platform/debug/DebugLog.h"
#include "platform/folders/Folders.h"

// The capture and render clients are kept only as a pair: if either cannot be made, both stay null
// while the mixer is kept, and Open and IsReady then treat the player as having nothing to decode.
KaraokePlayer::KaraokePlayer(IKaraokeEngineFactory& factory) : factory_(factory) {
    mixer_ = factory_.CreateMixer();
    if (mixer_ == nullptr) {
        return;
    }
    auto capture = factory_.CreateCapture(*mixer_);
    auto render = factory_.CreateRender(*mixer_);
    if (capture != nullptr && render != nullptr) {
        capture_ = std::move(capture);
        render_ = std::move(render);
    }
}

// Stop comes first so no client is still running, then the watcher is joined; the clients are
// released before the mixer because both were created against it.
KaraokePlayer::~KaraokePlayer() {
    Stop();
    JoinWatcher();
    CloseSources();
    render_.reset();
    capture_.reset();
    mixer_.reset();
}

void KaraokePlayer::SetListener(IKaraokePlayerListener* listener) {
    // Stored atomically because the watcher thread reads it when the song ends.
    listener_.store(listener);
    if (capture_ != nullptr) {
        capture_->SetListener(listener);
    }
    if (render_ != nullptr) {
        render_->SetListener(listener);
    }
}

void KaraokePlayer::Open() {
    CKaraokeContext* context = GetKaraokeContext();
    if (mixer_ == nullptr || context == nullptr) {
        return;
    }
    const bool replay = context->IsReplay();
    if (render_ == nullptr) {
        // Nothing will decode: the window must not wait for the sources.
        duration_ = 0;
        // Marks both the music and the vocal ready so that IsReady is not held back by a source
        // that will never load.
        mixer_->SetSourceReady(false, true);
        mixer_->SetSourceReady(true, true);
        return;
    }
    std::shared_ptr<const platform::MediaSource> music;
    std::int64_t duration = 0;
    const AudioResult musicResult =
        factory_.ResolveMedia(context->GetMusicPath(), &music, &duration);
    platform::DebugOutput("MFCreateSourceResolver() Succeed.\n");
    platform::DebugOutput("CreateObjectFromURL() Succeed.\n");
    if (!AudioSucceeded(musicResult)) {
        mixer_->SetSourceReady(false, true);
        mixer_->SetSourceReady(true, true);
        duration_ = 0;
        return;
    }
    duration_ = duration;
    // The music goes to slot 0; a replay's vocal goes to slot 1.
    render_->SetSource(music, 0);
    if (replay) {
        std::shared_ptr<const platform::MediaSource> vocal;
        std::int64_t ignored = 0;
        if (!AudioSucceeded(factory_.ResolveMedia(context->GetVocalPath(), &vocal, &ignored))) {
            // Only the vocal is marked ready here; the music already set on slot 0 stays.
            mixer_->SetSourceReady(true, true);
            duration_ = 0;
        } else {
            render_->SetSource(vocal, 1);
        }
    }
    // If the sources cannot start, both are marked ready so the window does not wait for them.
    if (!AudioSucceeded(render_->StartSources())) {
        mixer_->SetSourceReady(false, true);
        mixer_->SetSourceReady(true, true);
    }
}

void KaraokePlayer::CloseSources() {
    if (render_ != nullptr) {
        render_->StopSources();
    }
}

// Without a mixer or render client nothing decodes, so the player counts as ready at once. A
// replay needs both music and vocal ready; a live performance, or a missing context, needs the
// music only.
bool KaraokePlayer::IsReady() const {
    if (mixer_ == nullptr || render_ == nullptr) {
        return true;
    }
    CKaraokeContext* context = GetKaraokeContext();
    const bool replay = context != nullptr && context->IsReplay();
    return mixer_->IsMusicReady() && (!replay || mixer_->IsVocalReady());
}

std::int64_t KaraokePlayer::GetDuration() {
    // Before the first start the music is resolved again for a fresh duration; once started, the
    // cached value is returned unchanged, so the render thread's duration never moves under it. A
    // failed resolve marks the music ready and yields 0.
    if (notStarted_) {
        CKaraokeContext* context = GetKaraokeContext();
        std::shared_ptr<const platform::MediaSource> source;
        std::int64_t duration = 0;
        if (context == nullptr ||
            !AudioSucceeded(factory_.ResolveMedia(context->GetMusicPath(), &source, &duration))) {
            if (mixer_ != nullptr) {
                mixer_->SetSourceReady(false, true);
            }
            duration = 0;
        }
        duration_ = duration;
    }
    return duration_;
}

AudioResult KaraokePlayer::Play() {
    // After a start the same call toggles between Pause and Resume.
    if (!notStarted_) {
        if (state_ == kStatePlaying) {
            return Pause();
        }
        if (state_ == kStatePaused) {
            return Resume();
        }
        return kAudioOk;
    }
    return Start();
}

AudioResult KaraokePlayer::Start() {
    CKaraokeContext* context = GetKaraokeContext();
    if (mixer_ == nullptr || context == nullptr || !HasClients()) {
        return kAudioNoDevice;  // nothing to play on; the state stays stopped
    }
    // A watcher left from an earlier run must be joined before StartWatcher assigns watcher_
    // again, since assigning to a joinable std::thread terminates the program.
    JoinWatcher();
    live_ = !context->IsReplay();
    const int blockDuration = context->GetBlockDuration();
    IKaraokeEvaluation* evaluation = factory_.Evaluation();
    IKeyShifterModule* shifter = factory_.KeyShifter();

    if (live_) {
        const std::wstring temp = context->GetTempFolder();
        if (temp.empty() || !platform::MakeWholePath(temp)) {
            return kAudioFileError;
        }
        // The performance kept last may still be sealed from this folder.
        FinishHistoryWork();
        // Only files are deleted; subfolders of the temp folder stay.
        for (const platform::FoundFile& f : platform::FindFiles(temp, L"*")) {
            if (!f.isFolder) {
                platform::DeleteFile(temp + f.name);
            }
        }
        context->SetRecordFolder(temp);
        // One auto-reset event is shared by the capture and render clients in a live performance;
        // a replay passes none to the render client.
        startEvent_ = std::make_unique<platform::Event>(platform::Event::Mode::AutoReset);
    }
    // The render thread reads only this value: the duration is settled now,
    // before any audio thread runs.
    GetDuration();
    render_->SetSongDuration(duration_);
    mixer_->SetVoiceProcessor(live_ ? evaluation : nullptr);
    mixer_->SetKeyShifter(live_ ? shifter : nullptr);

    // A mixer failure leaves the state stopped; only the event made above is dropped.
    AudioResult hr = mixer_->Initialize();
    if (!AudioSucceeded(hr)) {
        startEvent_.reset();
        return hr;
    }
    bool captureInitialized = false;
    bool renderInitialized = false;
    // Releases whichever clients were initialized so far, then rolls back with neither client
    // started.
    auto fail = [&](AudioResult error) {
        if (captureInitialized) {
            capture_->ReleaseClient();
        }
        if (renderInitialized) {
            render_->ReleaseClient();
        }
        RollBack(false, false);
        return error;
    };
    if (live_) {
        hr = capture_->InitializeClient(blockDuration, startEvent_.get());
        if (!AudioSucceeded(hr)) {
            return fail(hr);
        }
        captureInitialized = true;
    }
    hr = render_->InitializeClient(blockDuration, live_ ? startEvent_.get() : nullptr);
    if (!AudioSucceeded(hr)) {
        return fail(hr);
    }
    renderInitialized = true;
    if (live_) {
        // A failed evaluation start does not stop the performance; it is simply not scored.
        if (evaluation != nullptr && !evaluation->Start()) {
            platform::DebugOutput("ScoreEngine Start failed: the performance is not scored.\n");
        }
        const unsigned channels = context->GetAudioFormat()->channels;
        // The pitch shifter is set up only for mono or stereo formats.
        if (shifter != nullptr && (channels == 1 || channels == 2)) {
            shifter->InitPitchShifter(channels);
        }
        // The key goes through the evaluation when there is one, otherwise straight to the
        // shifter.
        if (evaluation != nullptr) {
            evaluation->ApplyKey();
        } else if (shifter != nullptr) {
            shifter->ApplyCurrentKey();
        }
    }
    // The mixer runs before either client starts.
    hr = mixer_->Start();
    if (!AudioSucceeded(hr)) {
        return fail(hr);
    }
    bool captureStarted = false;
    if (live_) {
        hr = capture_->StartClient(false);
        if (!AudioSucceeded(hr)) {
            return fail(hr);
        }
        captureStarted = true;
    }
    hr = render_->StartClient(false);
    if (!AudioSucceeded(hr)) {
        // Only the capture client can be running at this point, so only it is stopped.
        RollBack(captureStarted, false);
        return hr;
    }
    try {
        // std::thread throws std::system_error when no thread can be started; both clients are
        // then stopped.
        StartWatcher();
    } catch (const std::system_error&) {
        RollBack(captureStarted, true);
        return kAudioFail;
    }
    // The state changes only after every step has succeeded.
    notStarted_ = false;
    state_ = kStatePlaying;
    return kAudioOk;
}

// Returns the player to the not-started state, stopping only the clients the caller says were
// started.
void KaraokePlayer::RollBack(bool captureStarted, bool renderStarted) {
    if (captureStarted) {
        capture_->StopClient(false);
    }
    if (renderStarted) {
        render_->StopClient(false);
    }
    JoinWatcher();
    mixer_->Stop();  // closes the recordings and gives the card its effect back
    startEvent_.reset();
    notStarted_ = true;
    state_ = kStateStopped;
}

AudioResult KaraokePlayer::Pause() {
    if (notStarted_ || state_ != kStatePlaying) {
        return kAudioWrongState;
    }
    if (live_) {
        // The capture result is not checked; only the render result decides whether the state
        // becomes paused.
        capture_->StopClient(true);
    }
    const AudioResult hr = render_->StopClient(true);
    if (AudioSucceeded(hr)) {
        state_ = kStatePaused;
    }
    return hr;
}

AudioResult KaraokePlayer::Resume() {
    if (notStarted_ || state_ != kStatePaused) {
        return kAudioWrongState;
    }
    // The previous watcher is joined before StartWatcher replaces it.
    JoinWatcher();
    IKeyShifterModule* shifter = factory_.KeyShifter();
    CKaraokeContext* context = GetKaraokeContext();
    // Without a context the format is taken as stereo.
    const unsigned channels = context != nullptr ? context->GetAudioFormat()->channels : 2;
    if (live_ && shifter != nullptr && (channels == 1 || channels == 2)) {
        shifter->InitPitchShifter(channels);
    }
    if (live_) {
        const AudioResult hr = capture_->StartClient(true);
        if (!AudioSucceeded(hr)) {
            // Stop ends the performance in full (mixer stopped, results saved) rather than leaving
            // it paused.
            Stop();  // the device is gone: end the performance properly
            return hr;
        }
    }
    const AudioResult hr = render_->StartClient(true);
    if (!AudioSucceeded(hr)) {
        Stop();
        return hr;
    }
    StartWatcher();
    state_ = kStatePlaying;
    return kAudioOk;
}

AudioResult KaraokePlayer::Stop() {
    // Stopping an already stopped player does nothing and succeeds.
    if (state_ == kStateStopped) {
        return kAudioOk;
    }
    if (live_) {
        capture_->StopClient(false);
    }
    const AudioResult hr = render_->StopClient(false);
    mixer_->Stop();  // also when the render client could not
    if (live_) {
        // In a live performance the evaluation saves its results into the record folder, which
        // Start set to the temp folder.
        if (IKaraokeEvaluation* evaluation = factory_.Evaluation()) {
            if (CKaraokeContext* context = GetKaraokeContext()) {
                evaluation->SaveResults(context->GetRecordFolder());
            }
        }
    }
    notStarted_ = true;
    state_ = kStateStopped;
    startEvent_.reset();
    return hr;
}

void KaraokePlayer::StartWatcher() {
    watcher_ = std::thread([this] { Watch(); });
}

void KaraokePlayer::JoinWatcher() {
    if (!watcher_.joinable()) {
        return;
    }
    // A listener reacting to the end-of-song event can reach here on the watcher thread; joining a
    // thread from itself fails, so it is detached instead.
    if (watcher_.get_id() == std::this_thread::get_id()) {
        watcher_.detach();  // called from its own end-of-song event
        return;
    }
    watcher_.join();
}

void KaraokePlayer::Watch() {
    // The render client joins its thread; the watcher only waits for its end.
    if (render_->WaitForThreadEnd() != 0) {
        if (IKaraokePlayerListener* listener = listener_.load()) {
            listener->OnPlayerEvent(kPlayerEventEndOfSong);
        }
    }
}
