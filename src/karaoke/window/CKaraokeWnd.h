#pragma once
// The lyric and result area of the karaoke window: a black ground with the
// area's picture, the lyrics wiping in time while the song plays, and the
// evaluation's drawing (IKaraokeAreaView) over it: the pitch graph while
// singing, the waiting animation and the result panels.
#include <memory>
#include <string>

#include "karaoke/ILyric.h"
#include "karaoke/context/IKaraokeAreaView.h"
#include "karaoke/window/LyricPainter.h"
#include "platform/draw/Image.h"
#include "ui/controls/CLayerWnd.h"

class CKaraokeWnd : public CLayerWnd {
  public:
    // lyric may be null (no lyrics); view may be null.
    CKaraokeWnd(ILyric* lyric, bool lyricValid, std::unique_ptr<IKaraokeAreaView> view);
    ~CKaraokeWnd() override;

    // The picture under everything: "<folder>skin/img28-1.png", from
    // "skin/1550/" with the large layout. A missing picture leaves black.
    void SetUp(const KaraokeAreaSetup& setup);
    IKaraokeAreaView* View() const { return view_.get(); }

    // The playing position (ms); started once the song has begun.
    void SetPosition(int positionMs);
    int Position() const { return position_; }
    void Start() { started_ = true; }
    bool Started() const { return started_; }
    // Back to the beginning, not started (a stop).
    void ResetMarker();
    void SetPhase(KaraokeAreaPhase phase);
    KaraokeAreaPhase Phase() const { return phase_; }
    // The text shown while waiting when there is no view.
    void SetWaitingText(const std::wstring& text) { waitingText_ = text; }

    void Draw(platform::Graphics& g, const platform::Rect* clip) override;
    // Presses go through to the window, which is dragged by them.
    bool HitTest(int, int) const override { return false; }
    const LyricPainter& Lyrics() const { return lyrics_; }
    // Where the area's picture (and the result panels) begin.
    static platform::Point PictureOrigin(bool largeLayout);

  private:
    void DrawWaitingText(platform::Graphics& g, const platform::Rect& area);
    ILyric* lyric_;
    bool lyricValid_;
    std::unique_ptr<IKaraokeAreaView> view_;
    std::shared_ptr<const platform::Image> background_;
    LyricPainter lyrics_;
    KaraokeAreaPhase phase_ = KaraokeAreaPhase::kSinging;
    bool large_ = false;
    int position_ = 0;
    bool started_ = false;
    std::wstring waitingText_;
};

// The program's maker of area views (null: none).
void SetKaraokeAreaViewFactory(KaraokeAreaViewFactory factory);
std::unique_ptr<IKaraokeAreaView> MakeKaraokeAreaView();
