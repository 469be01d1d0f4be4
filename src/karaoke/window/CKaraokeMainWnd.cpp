/*
 * Runs the karaoke window's content through a fixed sequence. Build draws the background, creates
 * the panel controls and the lyric area, loads captions, applies the stored volumes, key and
 * effect state, opens the sources and starts a polling timer. OnWindowTimer waits for IsReady and
 * then calls OnSourcesReady, which sizes the sliders and shows the panel. Host commands and player
 * events drive the controller through PlayPause and StopSequence. At the end of a live song,
 * Finish reads the score files and runs a timed animation before the results appear. Shutdown
 * kills the timers, detaches the listeners and closes the controller's sources.
 */
#include "karaoke/window/CKaraokeMainWnd.h"

#include <algorithm>

#include "evaluation/ScoreFiles.h"
#include "karaoke/window/CKaraokeLanguage.h"
#include "karaoke/window/IKaraokeWindowController.h"
#include "platform/debug/DebugLog.h"
#include "platform/text/Format.h"
#include "platform/ui/UiLoop.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CxSkinImageCache.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr float kSmallFontPx = 17;
constexpr float kLargeFontPx = 26;
constexpr int kArea = 1;  // identifiers of the elements without a command
constexpr int kStatic = 2;
constexpr int kSlider = 3;

float Clamp100(float value) {
    return std::clamp(value, 0.0f, 100.0f);
}

}  // namespace

// config is held by reference, and config.controller is dereferenced here, so it must be non-null.
// The view waits in pendingView_ until Build hands it to the area.
CKaraokeMainWnd::CKaraokeMainWnd(const KaraokeWindowConfig& config,
                                 std::unique_ptr<IKaraokeAreaView> view)
    : config_(config), controller_(*config.controller), pendingView_(std::move(view)) {}

// Shutdown guards itself with shutDown_, so an explicit Shutdown before destruction makes this
// call a no-op.
CKaraokeMainWnd::~CKaraokeMainWnd() {
    Shutdown();
}

// Negative times show as 00:00, and division truncates. Example: 125500 ms becomes 125 s, shown as
// "02:05". Minutes do not roll into hours, so 3600000 ms shows "60:00".
std::wstring CKaraokeMainWnd::TimeText(std::int64_t ms) {
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    return platform::Format(L"{:02d}:{:02d}", seconds / 60, seconds % 60);
}

// Steps 0..8 map to -4..4, so step 4 shows "0". ShowKey keeps the step inside that range by
// disabling the buttons at either end.
std::wstring CKaraokeMainWnd::KeyLabel(int step) {
    return platform::Format(L"{}", step - 4);
}

void CKaraokeMainWnd::Log(const std::wstring& line) {
    platform::DebugOutput(line);
}

// Creates the control as a child of this window with the given rect and id. The caller keeps the
// same pointer as a plain reference.
template <typename T>
T* CKaraokeMainWnd::Add(T* control, const platform::Rect& rect, int id) {
    control->Create(rect, this, id);
    return control;
}

// ---- creation ----

void CKaraokeMainWnd::Build() {
    BuildBackground();
    BuildPanel();
    Log(L"Controls Panel Created.\n");
    const platform::Rect client = GetClientRect();
    // The area fills the client inside a 2-pixel margin, above the panel. Moving pendingView_
    // means Build can hand the view over only once.
    area_ = Add(new CKaraokeWnd(config_.lyric, config_.lyricValid, std::move(pendingView_)),
                {2, 2, client.right - 2, client.bottom - kPanelHeight}, kArea);
    Log(L"KaraokeWnd Created.\n");
    // Must follow the area's creation, because LoadCaptions also sets the area's waiting text.
    LoadCaptions();
    KaraokeAreaSetup setup;
    setup.replay = config_.replay;
    setup.largeLayout = config_.largeLayout;
    setup.programFolder = config_.programFolder;
    // Only a replay asks for the record folder; a live performance passes an empty one.
    setup.recordFolder = config_.replay && config_.recordFolder ? config_.recordFolder() : L"";
    // Prefers the code actually loaded, which may be the fallback, over the one requested.
    setup.languageCode = config_.language != nullptr && !config_.language->Code().empty()
                             ? config_.language->Code()
                             : config_.languageCode;
    CKaraokeLanguage* language = config_.language;
    setup.text = [language](const std::wstring& key) {
        return language != nullptr ? language->Text(key) : std::wstring();
    };
    area_->SetUp(setup);

    // The stored volumes are applied to the controller. In a replay, the effect is toggled once if
    // the controller's voice-only state differs from the stored replayVoice.
    if (config_.volume != nullptr) {
        config_.volume->SetListener(this);
        config_.volume->ApplyAll(controller_);
        if (config_.replay &&
            config_.volume->Values().replayVoice != controller_.ReplayVoiceOnly()) {
            controller_.ToggleEffect();
        }
    }
    ShowKey();
    // A live performance always starts with the effects on.
    if (!config_.replay) {
        if (!controller_.EffectsOn()) {
            controller_.ToggleEffect();
        }
        Log(L"EnableEcho&EnableReverb() Succeed.\n");
    }
    ShowEffect();
    controller_.Open();
    // The sources are waited for without holding the loop: the area shows
    // the waiting text and the panel stays hidden until they are ready.
    ShowPanel(false);
    area_->SetPhase(KaraokeAreaPhase::kWaiting);
    // Polled every kWaitMs; OnWindowTimer ends the wait.
    SetTimer(kTimerWaitSources, kWaitMs);
    Log(L"KaraokeManWnd Created.\n");
}

void CKaraokeMainWnd::BuildBackground() {
    const std::wstring path =
        config_.programFolder + (config_.largeLayout ? L"skin/1550/frame.png" : L"skin/frame.png");
    const platform::Rect client = GetClientRect();
    background_ = platform::Surface(client.Width(), client.Height());
    platform::Graphics g(background_);
    // Cleared to a solid colour first, so a picture that fails to load still leaves a filled
    // background.
    g.Clear(platform::Color::Argb(0xFF101820));
    if (auto picture = CxSkinImageCache::Instance().Load(path)) {
        const platform::Surface& s = picture->Frame(0);
        // The frame picture is stretched from its own size to the whole client area.
        g.DrawImage(s,
                    {0, 0, static_cast<float>(client.Width()), static_cast<float>(client.Height())},
                    {0, 0, static_cast<float>(s.Width()), static_cast<float>(s.Height())});
    }
}

void CKaraokeMainWnd::BuildPanel() {
    const std::wstring skin = config_.programFolder + L"skin/";
    const platform::Font small{L"Arial", kSmallFontPx};
    const platform::Font large{L"Arial", kLargeFontPx};
    // Controls are created with empty rects; LayOutPanel positions them all at the end.
    const auto button = [&](int id, const wchar_t* pictures) {
        auto* b = Add(new CxSkinButton, {}, id);
        b->SetPictures(skin, pictures);
        return b;
    };
    const auto text = [&](const std::wstring& value, const platform::Font& font, bool centred) {
        auto* s = Add(new CxSkinStatic, {}, kStatic);
        s->SetText(value);
        s->SetFont(font);
        s->SetColour(kWhite);
        s->SetCentred(centred);
        return s;
    };
    close_ = button(kCmdClose, L"close");
    // close and back share kCmdClose, so both end the dialog. back stays hidden until the results
    // phase shows it.
    back_ = button(kCmdClose, L"back");
    back_->SetVisible(false);
    play_ = button(kCmdPlay, L"play");
    play_->SetSecondLook(skin, L"pause");
    stop_ = button(kCmdStop, L"stop");
    // Stays disabled until OnPlayerEvent reports started or paused.
    stop_->Enable(false);
    playCaption_ = text(L"", small, true);
    stopCaption_ = text(L"", small, true);
    backCaption_ = text(L"", small, true);
    backCaption_->SetVisible(false);
    positionTime_ = text(L"00:00", small, false);
    lengthTime_ = text(L"00:00", small, false);
    // Enabled only by PlayPause in a replay. Its range is set in OnSourcesReady once the duration
    // is known.
    progress_ = Add(new CMySlider, {}, kSlider);
    progress_->SetPictures(skin, L"progressbar_bg", L"progressbar", L"progressbar_thumb",
                           L"progressbar_thumb2");
    progress_->Enable(false);
    keyDown_ = button(kCmdKeyDown, L"pitch_down");
    flat_ = text(L"b", small, true);
    keyValue_ = text(L"0", large, true);
    keyCaption_ = text(L"", small, true);
    sharp_ = text(L"#", small, true);
    keyUp_ = button(kCmdKeyUp, L"pitch_up");
    effect_ = Add(new CxSkinButton, {}, kCmdEffect);
    // A replay's effect button toggles voice-only playback, and its picture set says so; a live
    // one toggles sound effects.
    const std::wstring effect = config_.replay ? L"vocalonly" : L"soundeffect";
    effect_->SetPictures(skin, effect + L"_off");
    effect_->SetDisabledPicture(skin, effect + L"_disabled");
    effect_->SetSecondLook(skin, effect + L"_on");
    music_ = Add(new CxSkinButton, {}, kCmdMusic);
    music_->SetSinglePicture(skin, L"music");
    musicLevel_ = Add(new CMySlider, {}, kSlider);
    mic_ = Add(new CxSkinButton, {}, kCmdMicrophone);
    mic_->SetSinglePicture(skin, L"mic");
    micLevel_ = Add(new CMySlider, {}, kSlider);
    for (CMySlider* level : {musicLevel_, micLevel_}) {
        level->SetPictures(skin, L"progressbar_bg", L"progressbar", L"progressbar_thumb",
                           L"progressbar_thumb2");
        // The level sliders work in 0..100, the same scale as the stored levels ChannelLevel falls
        // back to.
        level->SetRange(0, 100);
    }
    LayOutPanel();
}

void CKaraokeMainWnd::LayOutPanel() {
    const platform::Rect client = GetClientRect();
    const int w = client.Width();
    const int top = client.bottom - kPanelHeight;
    // y is relative to the panel's top edge, which is kPanelHeight above the client bottom.
    const auto at = [&](CLayerWnd* e, int x, int y, int width, int height) {
        e->MoveTo({x, top + y, x + width, top + y + height});
    };
    // Left: play and stop with their captions, the times around the bar.
    at(play_, 24, 4, 64, 64);
    at(playCaption_, 14, 68, 84, 20);
    at(stop_, 102, 8, 56, 56);
    at(stopCaption_, 90, 68, 80, 20);
    const int barLeft = 236;
    // The groups on the right take 588 pixels; the bar gets the rest.
    const int barWidth = std::max(100, w - barLeft - 70 - 588 - 40);
    at(positionTime_, 172, 26, 60, 20);
    at(progress_, barLeft, 24, barWidth, 24);
    at(lengthTime_, barLeft + barWidth + 10, 26, 60, 20);
    int x = barLeft + barWidth + 76;
    at(keyDown_, x, 12, 48, 48);
    at(flat_, x + 48, 22, 16, 24);
    at(keyValue_, x + 64, 18, 36, 32);
    at(sharp_, x + 100, 22, 16, 24);
    at(keyCaption_, x + 40, 64, 84, 20);
    at(keyUp_, x + 116, 12, 48, 48);
    x += 176;
    at(effect_, x, 8, 56, 56);
    x += 68;
    at(music_, x, 14, 44, 44);
    at(musicLevel_, x + 46, 24, 80, 24);
    x += 136;
    at(mic_, x, 14, 44, 44);
    at(micLevel_, x + 46, 24, 80, 24);
    at(close_, w - 52, 16, 40, 40);
    // The back button sits centred below the result view.
    back_->MoveTo({w / 2 - 28, top + 4, w / 2 + 28, top + 60});
    backCaption_->MoveTo({w / 2 - 50, top + 64, w / 2 + 50, top + 84});
}

void CKaraokeMainWnd::LoadCaptions() {
    if (config_.language == nullptr) {
        return;
    }
    // Throws when neither the requested nor the fallback file loads, and the exception leaves
    // Build. Keys absent from the file give empty captions.
    config_.language->Load(config_.programFolder, config_.languageCode);
    playCaption_->SetText(config_.language->Text(L"IDC_STATIC_PLAY"));
    stopCaption_->SetText(config_.language->Text(L"IDC_STATIC_STOP"));
    backCaption_->SetText(config_.language->Text(L"IDC_STATIC_BACK"));
    keyCaption_->SetText(config_.language->Text(L"IDC_STATIC_PITCH"));
    area_->SetWaitingText(
        config_.language->Text(config_.replay ? L"IDS_STATIC_LOADING" : L"IDS_STATIC_LOADING"));
}

// ---- panel state ----

void CKaraokeMainWnd::ShowPanel(bool show) {
    // area, back and backCaption are left alone; the waiting and result phases set their
    // visibility separately.
    for (CLayerWnd* e : Children()) {
        if (e != area_ && e != back_ && e != backCaption_) {
            e->SetVisible(show);
        }
    }
    // Runs after the loop above, which has just shown these controls.
    if (show && config_.replay) {
        // A replay has no key and no microphone.
        for (CLayerWnd* e : std::initializer_list<CLayerWnd*>{
                 keyDown_, keyUp_, keyValue_, flat_, sharp_, keyCaption_, mic_, micLevel_}) {
            e->SetVisible(false);
        }
    }
}

void CKaraokeMainWnd::ShowKey() {
    // keyUp is enabled below 8 and keyDown above 0, and neither is enabled in a replay. PlayPause
    // disables both while singing, and StopSequence calls this again.
    const int step = controller_.KeyStep();
    keyValue_->SetText(KeyLabel(step));
    const bool live = !config_.replay;
    keyUp_->Enable(live && step < 8);
    keyDown_->Enable(live && step > 0);
}

void CKaraokeMainWnd::ShowEffect() {
    effect_->SetOn(config_.replay ? controller_.ReplayVoiceOnly() : controller_.EffectsOn());
}

void CKaraokeMainWnd::OnVolumeChanged() {
    // The effect_ check covers notifications that arrive before BuildPanel has created the button.
    if (config_.replay && effect_ != nullptr) {
        ShowEffect();
    }
}

CxSkinButton* CKaraokeMainWnd::Button(int command) const {
    switch (command) {
        case kCmdPlay:
            return play_;
        case kCmdStop:
            return stop_;
        case kCmdClose:
            // Maps to close_ only; back_ is reached through BackButton.
            return close_;
        case kCmdKeyUp:
            return keyUp_;
        case kCmdKeyDown:
            return keyDown_;
        case kCmdEffect:
            return effect_;
        case kCmdMicrophone:
            return mic_;
        case kCmdMusic:
            return music_;
        default:
            return nullptr;
    }
}

// ---- timers ----

void CKaraokeMainWnd::SetTimer(std::uintptr_t id, unsigned ms) {
    // Without a host or its loop this does nothing. Timers fire on the host's window and come back
    // through OnWindowTimer.
    CLayerDialog* host = Host();
    if (host != nullptr && host->Loop() != nullptr) {
        host->Loop()->SetTimer(host->Window(), id, ms);
    }
}

void CKaraokeMainWnd::KillTimer(std::uintptr_t id) {
    CLayerDialog* host = Host();
    if (host != nullptr && host->Loop() != nullptr) {
        host->Loop()->KillTimer(host->Window(), id);
    }
}

// Returns false for ids that are not one of the three, leaving them to the host.
bool CKaraokeMainWnd::OnWindowTimer(std::uintptr_t id) {
    switch (id) {
        case kTimerPosition:
            UpdatePosition();
            return true;
        case kTimerWaitSources:
            if (controller_.IsReady()) {
                KillTimer(kTimerWaitSources);
                OnSourcesReady();
            } else {
                area_->InvalidateRect(nullptr);  // the waiting animation moves on
            }
            return true;
        case kTimerResult:
            area_->InvalidateRect(nullptr);
            // kResultTicks ticks at kResultMs, 50 × 32 ms, give about 1.6 s of animation before
            // the results, back and close appear.
            if (++animation_ >= kResultTicks) {
                KillTimer(kTimerResult);
                if (area_->View() != nullptr) {
                    area_->View()->ShowResults(results_);
                }
                area_->SetPhase(KaraokeAreaPhase::kResults);
                back_->SetVisible(true);
                backCaption_->SetVisible(true);
                close_->SetVisible(true);
            }
            return true;
        default:
            return false;
    }
}

void CKaraokeMainWnd::OnSourcesReady() {
    ready_ = true;
    // A negative duration counts as 0. The slider takes an int, so the range is capped at
    // 0x7FFFFFFF while the length text keeps the full value.
    const std::int64_t duration = std::max<std::int64_t>(controller_.GetDuration(), 0);
    progress_->SetRange(0, static_cast<int>(std::min<std::int64_t>(duration, 0x7FFFFFFF)));
    progress_->SetPos(0);
    lengthTime_->SetText(TimeText(duration));
    // In a replay, the music slider shows the replay channel.
    musicLevel_->SetPos(ChannelLevel(config_.replay ? kVolumeReplay : kVolumeMusic));
    micLevel_->SetPos(ChannelLevel(kVolumeRecord));
    area_->SetPhase(KaraokeAreaPhase::kSinging);
    ShowPanel(true);
    // A replay starts at once; a live performance waits for the play button.
    if (config_.replay) {
        PlayPause();
    }
}

int CKaraokeMainWnd::ChannelLevel(int channel) {
    const int value = VolumeController::ReadChannel(controller_, channel);
    // A negative read means the channel could not be read back. Without volume state, that case
    // shows 0.
    if (value >= 0 || config_.volume == nullptr) {
        return std::max(value, 0);
    }
    // A channel that cannot be read back shows the level the user chose.
    const PlayerVolumes& v = config_.volume->Values();
    switch (channel) {
        case kVolumeMusic:
            return v.musicMuted ? 0 : v.musicLevel;
        case kVolumeRecord:
            return v.micMuted ? 0 : v.micLevel;
        default:
            // Covers kVolumeReplay and any other channel id.
            return v.replayMuted ? 0 : v.replayLevel;
    }
}

void CKaraokeMainWnd::UpdatePosition() {
    const std::int64_t duration = controller_.GetDuration();
    std::int64_t position = controller_.GetPosition();
    // The position is clamped to [0, duration] when the duration is known, and to at least 0
    // otherwise.
    if (duration > 0) {
        position = std::min(position, duration);
    }
    position = std::max<std::int64_t>(position, 0);
    // While the user drags the progress thumb, neither the slider nor its time text is
    // overwritten; the area still follows playback.
    if (progressNotDragged_) {
        progress_->SetPos(static_cast<int>(position));
        positionTime_->SetText(TimeText(position));
    }
    area_->SetPosition(static_cast<int>(position));
    area_->InvalidateRect(nullptr);
}

// ---- commands ----

void CKaraokeMainWnd::OnCommand(int id) {
    switch (id) {
        case kCmdPlay:
            PlayPause();
            break;
        case kCmdStop:
            StopSequence();
            break;
        case kCmdClose:
            if (endDialog) {
                endDialog(0);
            }
            break;
        case kCmdKeyUp:
        case kCmdKeyDown:
            if (!config_.replay) {
                if (id == kCmdKeyUp) {
                    controller_.KeyUp();
                } else {
                    controller_.KeyDown();
                }
                ShowKey();
            }
            break;
        case kCmdEffect:
            controller_.ToggleEffect();
            if (config_.replay && config_.volume != nullptr) {
                config_.volume->SetReplayVoice(controller_.ReplayVoiceOnly());
            }
            ShowEffect();
            break;
        case kCmdMusic:
            if (config_.volume != nullptr) {
                musicLevel_->SetPos(config_.volume->ToggleMusic(controller_, config_.replay));
            }
            break;
        case kCmdMicrophone:
            if (config_.volume != nullptr && !config_.replay) {
                micLevel_->SetPos(config_.volume->ToggleMicrophone(controller_));
            }
            break;
        default:
            break;
    }
}

void CKaraokeMainWnd::PlayPause() {
    if (!ready_) {
        return;
    }
    // Ignored until OnSourcesReady has set ready_. The position timer starts before Play so the
    // display follows at once.
    SetTimer(kTimerPosition, kPositionMs);
    area_->SetPhase(KaraokeAreaPhase::kSinging);
    const std::wstring before = TimeText(controller_.GetPosition());
    Log(platform::Format(L"Position before play(pause) {}.\n", before));
    controller_.Play();
    Log(platform::Format(L"Position after play(pause) {}.\n", TimeText(controller_.GetPosition())));
    if (controller_.PlayerState() == 3) {
        // Nothing started: no sound device could be opened. The user is
        // told; the window stays usable and the devices are closed again.
        KillTimer(kTimerPosition);
        ShowKey();
        Notify(L"IDS_NOTIFY_NO_DEVICE");
        return;
    }
    // Reached only when the player state is not 3. The key buttons stay locked while singing, and
    // only a replay enables seeking.
    if (config_.replay) {
        progress_->Enable(true);
    }
    keyUp_->Enable(false);
    keyDown_->Enable(false);
}

void CKaraokeMainWnd::StopSequence() {
    Log(platform::Format(L"Position before stop {}.\n", TimeText(controller_.GetPosition())));
    controller_.Stop();
    Log(platform::Format(L"Position after stop {}.\n", TimeText(controller_.GetPosition())));
    // Set here so Finished() reports a stop by the user as well as the end of the song.
    finished_ = true;
    UpdatePosition();
    area_->ResetMarker();
    // The timer stops after the last UpdatePosition, so the final position stays on screen.
    KillTimer(kTimerPosition);
    ShowKey();
    if (config_.replay) {
        progress_->Enable(false);
    }
    playing_ = false;
}

// Events come from the host. Started switches play to its second look and enables stop. Stopped
// resets the marker only if the area had started.
void CKaraokeMainWnd::OnPlayerEvent(int event) {
    switch (event) {
        case kEventStarted:
            play_->SetOn(true);
            stop_->Enable(true);
            area_->Start();
            playing_ = true;
            break;
        case kEventPaused:
            play_->SetOn(false);
            stop_->Enable(true);
            playing_ = false;
            break;
        case kEventStopped:
            play_->SetOn(false);
            stop_->Enable(false);
            if (area_->Started()) {
                area_->ResetMarker();
            }
            playing_ = false;
            break;
        case kEventEndOfSong:
            // StopSequence has already disabled the key buttons' lock and cleared playing_. Finish
            // then decides what follows the song.
            StopSequence();
            Finish();
            stop_->Enable(false);
            playing_ = false;
            break;
        default:
            break;
    }
}

void CKaraokeMainWnd::Finish() {
    if (config_.replay) {
        // A replay shows its results straight away when there is a view, without the analysis
        // animation.
        if (area_->View() != nullptr) {
            area_->View()->LoadReplayData();
            area_->SetPhase(KaraokeAreaPhase::kResults);
        }
        return;
    }
    const std::wstring folder = config_.recordFolder ? config_.recordFolder() : L"";
    evaluation::ScoreFileSet set;
    // Without a record folder or readable score files, nothing further happens and the panel stays
    // as it is.
    if (folder.empty() ||
        evaluation::ReadScoreFiles(folder, set) != evaluation::ScoreReadResult::kOk) {
        return;  // no evaluation: no information file, no sealing
    }
    // Radar values are clamped to 0..100; total is copied unclamped.
    results_.pitch = Clamp100(set.radar.pitch);
    results_.vibrato = Clamp100(set.radar.vibrato);
    results_.portamento = Clamp100(set.radar.portamento);
    results_.performance = Clamp100(set.radar.performance);
    results_.stability = Clamp100(set.radar.stability);
    results_.total = set.radar.total;
    // Events of type 3 count as vibrato and types 1 and 2 as portamento; other types are not
    // counted.
    for (const evaluation::ScoreEvent& e : set.events) {
        results_.vibratoCount += e.type == 3 ? 1 : 0;
        results_.portamentoCount += e.type == 1 || e.type == 2 ? 1 : 0;
    }
    // keepPerformance is only called when set, and its answer is what ResultsKept() reports.
    kept_ = config_.keepPerformance && config_.keepPerformance();
    ShowPanel(false);
    area_->SetWaitingText(config_.language != nullptr
                              ? config_.language->Text(L"IDS_STATIC_ANALYSIS")
                              : std::wstring());
    area_->SetPhase(KaraokeAreaPhase::kWaiting);
    // Reset so the result timer counts kResultTicks from zero.
    animation_ = 0;
    SetTimer(kTimerResult, kResultMs);
}

// ---- sliders ----

void CKaraokeMainWnd::OnSliderChanged(CMySlider* slider) {
    // Level changes reach the controller while dragging. The progress slider only updates its time
    // text until release.
    if (slider == micLevel_ && config_.volume != nullptr) {
        config_.volume->SetMicrophoneLevel(controller_, slider->GetPos());
    } else if (slider == musicLevel_ && config_.volume != nullptr) {
        config_.volume->SetMusicLevel(controller_, config_.replay, slider->GetPos());
    } else if (slider == progress_) {
        positionTime_->SetText(TimeText(slider->GetPos()));
    }
}

void CKaraokeMainWnd::OnSliderPressed(CMySlider* slider) {
    if (slider == progress_) {
        progressNotDragged_ = false;
    }
}

void CKaraokeMainWnd::OnSliderReleased(CMySlider* slider) {
    if (slider == progress_) {
        // Only a replay seeks: the evaluation of a live performance only
        // moves forward.
        if (config_.replay && config_.blockDurationMs > 0) {
            // Seek takes a block index: the position in ms divided by blockDurationMs, truncated.
            // Example: 90000 / 40 gives 2250. The > 0 guard keeps the division defined.
            controller_.Seek(slider->GetPos() / config_.blockDurationMs);
        }
        progressNotDragged_ = true;
    } else if (slider == musicLevel_) {
        // On release, each level slider snaps to the value read back, so it shows what actually
        // took effect.
        slider->SetPos(ChannelLevel(config_.replay ? kVolumeReplay : kVolumeMusic));
    } else if (slider == micLevel_) {
        slider->SetPos(ChannelLevel(kVolumeRecord));
    }
}

void CKaraokeMainWnd::OnSuspend() {
    // playing_ is set only after kEventStarted, so a paused or stopped performance is left alone.
    if (playing_) {
        PlayPause();
    }
}

void CKaraokeMainWnd::Notify(const std::wstring& key) {
    // A missing language or a missing key falls back to showing the key itself.
    const std::wstring text = config_.language != nullptr ? config_.language->Text(key) : key;
    Log(L"Notify: " + (text.empty() ? key : text) + L"\n");
    if (config_.notify) {
        config_.notify(text.empty() ? key : text);
    }
}

void CKaraokeMainWnd::Shutdown() {
    // Runs at most once. Timers go first so none fires into a stopping controller, then the
    // listeners are detached and the controller stops before its sources and files close.
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    KillTimer(kTimerPosition);
    KillTimer(kTimerResult);
    KillTimer(kTimerWaitSources);
    if (config_.volume != nullptr) {
        config_.volume->SetListener(nullptr);
    }
    controller_.Stop();
    controller_.CloseSources();
    controller_.CloseSourceFiles();
    controller_.SetListener(nullptr);
}

// ---- drawing ----

void CKaraokeMainWnd::Draw(platform::Graphics& g, const platform::Rect* clip) {
    // The background goes down first, and the children are drawn over it.
    if (background_.Valid()) {
        g.CopyFrom(background_, {0, 0, static_cast<float>(background_.Width()),
                                 static_cast<float>(background_.Height())});
    }
    CLayerWnd::Draw(g, clip);
}

bool CKaraokeMainWnd::HitTest(int x, int y) const {
    // Only its controls take presses; the host drags by the rest.
    const int innerX = x - rect_.left;
    const int innerY = y - rect_.top;
    for (const CLayerWnd* child : Children()) {
        if (child->IsVisible() && child->HitTest(innerX, innerY)) {
            return true;
        }
    }
    return false;
}
