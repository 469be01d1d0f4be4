#pragma once
// The karaoke window's content: the background, the lyric and result area
// and the control panel along the bottom 90 pixels. It drives the
// performance through the controller and the volume state only; the host
// dialog hands it the commands, player events, slider notifications and
// timers of its window.
#include <cstdint>
#include <memory>
#include <string>

#include "karaoke/context/IKaraokeAreaView.h"
#include "karaoke/window/CKaraokeWnd.h"
#include "karaoke/window/CMySlider.h"
#include "karaoke/window/CxSkinButton.h"
#include "karaoke/window/CxSkinStatic.h"
#include "karaoke/window/KaraokeWindowConfig.h"
#include "karaoke/window/VolumeController.h"
#include "platform/draw/Surface.h"
#include "ui/controls/CLayerWnd.h"

class CKaraokeMainWnd : public CLayerWnd, public IVolumeControllerListener {
  public:
    // Commands.
    static constexpr int kCmdPlay = 104;
    static constexpr int kCmdStop = 106;
    static constexpr int kCmdClose = 107;
    static constexpr int kCmdKeyUp = 111;
    static constexpr int kCmdKeyDown = 113;
    static constexpr int kCmdEffect = 114;
    static constexpr int kCmdMicrophone = 115;
    static constexpr int kCmdMusic = 116;
    // Timers.
    static constexpr std::uintptr_t kTimerPosition = 0xFFFE;
    static constexpr std::uintptr_t kTimerResult = 0xFFFD;
    static constexpr std::uintptr_t kTimerWaitSources = 0xFFFC;
    static constexpr unsigned kPositionMs = 16;
    static constexpr unsigned kResultMs = 32;
    static constexpr unsigned kWaitMs = 32;
    static constexpr int kResultTicks = 50;
    static constexpr int kPanelHeight = 90;
    // Player events.
    static constexpr int kEventStarted = 1;
    static constexpr int kEventPaused = 2;
    static constexpr int kEventStopped = 3;
    static constexpr int kEventEndOfSong = 4;

    // config outlives the window; view may be null.
    CKaraokeMainWnd(const KaraokeWindowConfig& config, std::unique_ptr<IKaraokeAreaView> view);
    ~CKaraokeMainWnd() override;

    // The creation: background, panel, area, captions, key, effects, the
    // sources opened and the wait for them started. Throws
    // CxSkinControlsException (a missing language file or picture).
    void Build();
    // The end: Stop, CloseSources, CloseSourceFiles; the listener goes.
    void Shutdown();

    // ---- what the host hands over ----
    void OnCommand(int id);
    void OnPlayerEvent(int event);
    void OnSliderChanged(CMySlider* slider);
    void OnSliderPressed(CMySlider* slider);
    void OnSliderReleased(CMySlider* slider);
    // True when the timer was one of the window's.
    bool OnWindowTimer(std::uintptr_t id);
    // The system is about to sleep: a playing performance pauses.
    void OnSuspend();
    // Asked to end the host dialog (close, back).
    std::function<void(int result)> endDialog;

    // ---- IVolumeControllerListener ----
    void OnVolumeChanged() override;

    // ---- state, for the host and tests ----
    bool Playing() const { return playing_; }
    bool Finished() const { return finished_; }
    bool Ready() const { return ready_; }
    bool ProgressDragged() const { return !progressNotDragged_; }
    const KaraokeResultValues& Results() const { return results_; }
    bool ResultsKept() const { return kept_; }
    CKaraokeWnd* Area() const { return area_; }
    CxSkinButton* Button(int command) const;
    CxSkinButton* BackButton() const { return back_; }
    CMySlider* ProgressSlider() const { return progress_; }
    CMySlider* MusicSlider() const { return musicLevel_; }
    CMySlider* MicSlider() const { return micLevel_; }
    CxSkinStatic* KeyValue() const { return keyValue_; }
    CxSkinStatic* PositionTime() const { return positionTime_; }
    CxSkinStatic* LengthTime() const { return lengthTime_; }
    // The "mm:ss" the window shows for a time.
    static std::wstring TimeText(std::int64_t ms);
    // The label of a key step ("-4" ... "4").
    static std::wstring KeyLabel(int step);

    void Draw(platform::Graphics& g, const platform::Rect* clip) override;
    // Presses on the background go through to the host, which drags.
    bool HitTest(int x, int y) const override;

  private:
    template <typename T>
    T* Add(T* control, const platform::Rect& rect, int id);
    void BuildBackground();
    void BuildPanel();
    void LoadCaptions();
    void LayOutPanel();
    void ShowPanel(bool show);
    void ShowKey();
    void ShowEffect();
    void UpdatePosition();
    // The channel's value read back, else the stored level.
    int ChannelLevel(int channel);
    void StopSequence();
    void Finish();
    void OnSourcesReady();
    void PlayPause();
    void Notify(const std::wstring& key);
    void SetTimer(std::uintptr_t id, unsigned ms);
    void KillTimer(std::uintptr_t id);
    void Log(const std::wstring& line);

    const KaraokeWindowConfig& config_;
    IKaraokeWindowController& controller_;
    std::unique_ptr<IKaraokeAreaView> pendingView_;
    platform::Surface background_;

    CKaraokeWnd* area_ = nullptr;
    CxSkinButton* close_ = nullptr;
    CxSkinButton* back_ = nullptr;
    CxSkinButton* play_ = nullptr;
    CxSkinButton* stop_ = nullptr;
    CxSkinButton* keyDown_ = nullptr;
    CxSkinButton* keyUp_ = nullptr;
    CxSkinButton* effect_ = nullptr;
    CxSkinButton* music_ = nullptr;
    CxSkinButton* mic_ = nullptr;
    CxSkinStatic* playCaption_ = nullptr;
    CxSkinStatic* stopCaption_ = nullptr;
    CxSkinStatic* backCaption_ = nullptr;
    CxSkinStatic* positionTime_ = nullptr;
    CxSkinStatic* lengthTime_ = nullptr;
    CxSkinStatic* flat_ = nullptr;
    CxSkinStatic* keyValue_ = nullptr;
    CxSkinStatic* keyCaption_ = nullptr;
    CxSkinStatic* sharp_ = nullptr;
    CMySlider* progress_ = nullptr;
    CMySlider* musicLevel_ = nullptr;
    CMySlider* micLevel_ = nullptr;

    bool playing_ = false;
    bool progressNotDragged_ = true;
    bool finished_ = false;
    bool ready_ = false;
    bool kept_ = false;
    bool shutDown_ = false;
    int animation_ = 0;
    KaraokeResultValues results_;
};
