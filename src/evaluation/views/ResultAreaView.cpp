#include "evaluation/views/ResultAreaView.h"

#include <utility>

#include "evaluation/views/GradientFill.h"
#include "evaluation/views/ResultGeometry.h"
#include "platform/text/Format.h"

using evaluation::views::DrawPicture;
using evaluation::views::Rgba;

void ResultAreaView::Setup(const std::wstring& programFolder, bool large,
                           evaluation::views::ResultCaptions captions) {
    layout_ = evaluation::views::ResultLayout::For(large);
    pictures_ = evaluation::views::ResultPictures::Load(programFolder, large);
    captions_ = std::move(captions);
    graph_.Setup(layout_.graph, pictures_, captions_);
    panels_.Setup(layout_, pictures_, captions_);
    waitingText_.SetFont(platform::Font{L"SimHei", 80, false, false, false, false});
    // The 80-pixel face is taller than its 80-pixel box: shown whole.
    waitingText_.SetBox(400, 0);
    time_.SetFont(platform::Font{L"Arial", 24, false, false, false, false});
    time_.SetBox(120, 40);
    shownSeconds_ = -1;
}

void ResultAreaView::SetPhase(Phase phase) {
    if (phase == Phase::Preparing && phase_ != Phase::Preparing) {
        waitingFrame_ = 0;
    }
    phase_ = phase;
}

void ResultAreaView::Paint(platform::Graphics& g, const platform::RectF& area, const Frame& frame,
                           const LyricPainter& lyrics) {
    g.Save();
    g.Translate(area.x, area.y);
    g.ClipRect({0, 0, area.width, area.height});
    g.Clear(Rgba(0, 0, 0));
    g.SetInterpolation(platform::Interpolation::Bilinear);
    DrawPicture(g, pictures_.background, static_cast<float>(layout_.panelX),
                static_cast<float>(layout_.panelY));
    switch (phase_) {
        case Phase::Preparing:
            PaintWaiting(g);
            break;
        case Phase::Results:
            panels_.Paint(g);
            break;
        case Phase::Singing:
            if (lyrics) {
                lyrics(g);
            }
            if (frame.songStarted) {
                if (live_) {
                    PaintTime(g, frame.positionMs);
                }
                PaintGauge(g);
            }
            graph_.Paint(g);
            break;
    }
    g.Restore();
}

void ResultAreaView::PaintWaiting(platform::Graphics& g) {
    const float cx = static_cast<float>(layout_.areaWidth) / 2;
    const float cy = static_cast<float>(layout_.areaHeight) / 2;
    DrawPicture(g, pictures_.waiting[static_cast<std::size_t>(waitingFrame_)], cx - 280, cy - 80);
    waitingFrame_ = (waitingFrame_ + 1) % static_cast<int>(pictures_.waiting.size());
    waitingText_.SetText(live_ ? captions_.analysis : captions_.loading);
    waitingText_.Draw(g, {cx - 80, cy - 50}, platform::Brush::Solid(Rgba(255, 255, 255)));
}

void ResultAreaView::PaintTime(platform::Graphics& g, int positionMs) {
    const int seconds = positionMs > 0 ? positionMs / 1000 : 0;
    if (seconds != shownSeconds_) {
        time_.SetText(platform::Format(L"{:02d}:{:02d}", seconds / 60, seconds % 60));
        shownSeconds_ = seconds;
    }
    const auto right = static_cast<float>(layout_.areaWidth);
    time_.Draw(g, {right - 70, 45}, platform::Brush::Solid(Rgba(255, 255, 255)));
    DrawPicture(g, pictures_.recording, right - 120, 40);
}

void ResultAreaView::PaintGauge(platform::Graphics& g) {
    DrawPicture(g, pictures_.volume, 20, 20);
    const platform::PointF end = evaluation::views::NeedleEnd(graph_.Level());
    g.DrawLine(evaluation::views::kNeedlePivot, end, platform::Pen{Rgba(0, 0, 0), 1});
}
