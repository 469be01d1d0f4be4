#pragma once
// The evaluation's drawing of the lyric and result area (ResultAreaView:
// pitch graph, level gauge, waiting animation, result panels) as the
// karaoke window's area view: live data from the evaluation engine, replay
// data from the record folder's score files.
#include "evaluation/views/LivePitchGraphData.h"
#include "evaluation/views/ReplayPitchGraphData.h"
#include "evaluation/views/ResultAreaView.h"
#include "karaoke/context/IKaraokeAreaView.h"

class CResultAreaAdapter final : public IKaraokeAreaView {
  public:
    CResultAreaAdapter();
    void Setup(const KaraokeAreaSetup& setup) override;
    void SetPosition(int positionMs, bool started) override;
    void LoadReplayData() override;
    void ShowResults(const KaraokeResultValues& values) override;
    void Paint(platform::Graphics& g, const platform::Rect& area, KaraokeAreaPhase phase,
               const std::function<void(platform::Graphics&)>& lyrics) override;

  private:
    ResultAreaView view_;
    evaluation::views::LivePitchGraphData live_;
    evaluation::views::ReplayPitchGraphData replay_;
    std::wstring recordFolder_;
    bool replayMode_ = false;
    // The song has started since set-up: a wait now is for the results.
    bool sang_ = false;
    ResultAreaView::Frame frame_;
};
