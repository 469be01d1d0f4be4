#pragma once
// The karaoke window's lyric and result area as the evaluation draws it:
// black, the background picture, then one of: the waiting animation while
// the results are prepared, the result panels when they are shown, or while
// singing the lyrics (drawn by the window through a callback), the playing
// time with the recording picture (live), the level gauge, the pitch graph
// and the melody strip.
//
// The area's coordinates start at its top-left corner; Paint translates to
// the rectangle given. Set up once per layout: pictures, text layouts and
// cached layers are made there; the black ground with the background picture
// (and the graph's backdrop for singing) is one layer that each paint
// copies. A paint draws only the parts that meet the graphics' clip. Only
// the user-interface thread uses it.
#include <functional>
#include <string>

#include "evaluation/views/CPitchGraphView.h"
#include "evaluation/views/CResultPanels.h"
#include "evaluation/views/ResultCaptions.h"
#include "evaluation/views/ResultLayout.h"
#include "evaluation/views/ResultPictures.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/TextLayout.h"

class ResultAreaView {
  public:
    enum class Phase {
        Singing,
        // The song is loading: the waiting animation with "loading".
        Loading,
        // The results are prepared: the waiting animation with "analysis"
        // after a live performance, "loading" in a replay.
        Preparing,
        Results
    };
    struct Frame {
        int positionMs = 0;
        bool songStarted = false;
    };
    using LyricPainter = std::function<void(platform::Graphics&)>;

    ResultAreaView() = default;
    ResultAreaView(const ResultAreaView&) = delete;
    ResultAreaView& operator=(const ResultAreaView&) = delete;

    // Loads the layout's pictures from programFolder ("Skin/...") and makes
    // the text layouts.
    void Setup(const std::wstring& programFolder, bool large,
               evaluation::views::ResultCaptions captions);
    // Live data (the timer, and "analysis" while the results are prepared)
    // or replay data.
    void SetLive(bool live) { live_ = live; }
    void SetPhase(Phase phase);
    Phase CurrentPhase() const { return phase_; }

    CPitchGraphView& Graph() { return graph_; }
    CResultPanels& Panels() { return panels_; }
    const evaluation::views::ResultLayout& Layout() const { return layout_; }
    const evaluation::views::ResultPictures& Pictures() const { return pictures_; }

    void Paint(platform::Graphics& g, const platform::RectF& area, const Frame& frame,
               const LyricPainter& lyrics = {});
    // The waiting picture the next paint shows (0..7).
    int WaitingFrame() const { return waitingFrame_; }
    // The waiting animation's text in the current phase and mode.
    const std::wstring& WaitingCaption() const;

  private:
    void BuildGrounds();
    void PaintGround(platform::Graphics& g, const platform::RectF& area);
    void PaintWaiting(platform::Graphics& g);
    void PaintTime(platform::Graphics& g, int positionMs);
    void PaintGauge(platform::Graphics& g);

    evaluation::views::ResultLayout layout_;
    evaluation::views::ResultPictures pictures_;
    evaluation::views::ResultCaptions captions_;
    CPitchGraphView graph_;
    CResultPanels panels_;
    Phase phase_ = Phase::Singing;
    bool live_ = true;
    int waitingFrame_ = 0;
    // Black with the background picture; and with the graph's backdrop.
    platform::Surface ground_;
    platform::Surface singingGround_;
    platform::TextLayout waitingText_;
    platform::TextLayout time_;
    int shownSeconds_ = -1;
};
