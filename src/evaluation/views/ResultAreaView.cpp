/*
 * Sets up and paints the lyric and result area. Setup makes the layout, pictures, captions, text
 * layouts and two cached grounds; each Paint then copies one ground and draws the current phase's
 * parts over it. SetPhase restarts the waiting animation when a waiting phase begins, and
 * PaintWaiting moves it on by one picture per paint. The time and gauge painters do nothing when
 * their rectangles miss the graphics' clip. Setup must run before Paint, since Paint uses the
 * grounds, layouts and pictures that Setup makes.
 */
#include "evaluation/views/ResultAreaView.h"

#include <algorithm>
#include <utility>

#include "evaluation/views/GradientFill.h"
#include "evaluation/views/ResultGeometry.h"
#include "platform/text/Format.h"

using evaluation::views::DrawPicture;
using evaluation::views::kNeedleLength;
using evaluation::views::kNeedlePivot;
using evaluation::views::Overlaps;
using evaluation::views::Rgba;

void ResultAreaView::Setup(const std::wstring& programFolder, bool large,
                           evaluation::views::ResultCaptions captions) {
    layout_ = evaluation::views::ResultLayout::For(large);
    pictures_ = evaluation::views::ResultPictures::Load(programFolder, large);
    captions_ = std::move(captions);
    // The graph and panels are set up after the pictures and captions are assigned, so both
    // receive the loaded ones.
    graph_.Setup(layout_.graph, pictures_, captions_);
    panels_.Setup(layout_, pictures_, captions_);
    waitingText_.SetFont(platform::Font{L"SimHei", 80, false, false, false, false});
    // The 80-pixel face is taller than its 80-pixel box: shown whole.
    waitingText_.SetBox(400, 0);
    time_.SetFont(platform::Font{L"Arial", 24, false, false, false, false});
    time_.SetBox(120, 40);
    // -1 matches no real second count, so the first PaintTime always sets the time text.
    shownSeconds_ = -1;
    // Built after graph_.Setup, because the singing ground includes the graph's backdrop.
    BuildGrounds();
}

void ResultAreaView::BuildGrounds() {
    // Both surfaces have the area's size. The loop stops at the first surface that is not valid,
    // and PaintGround draws directly for a surface that is not valid.
    ground_ = platform::Surface(layout_.areaWidth, layout_.areaHeight);
    singingGround_ = platform::Surface(layout_.areaWidth, layout_.areaHeight);
    for (platform::Surface* ground : {&ground_, &singingGround_}) {
        if (!ground->Valid()) {
            return;
        }
        platform::Graphics g(*ground);
        g.Clear(Rgba(0, 0, 0));
        g.SetInterpolation(platform::Interpolation::Bilinear);
        DrawPicture(g, pictures_.background, static_cast<float>(layout_.panelX),
                    static_cast<float>(layout_.panelY));
        // Only the singing ground gets the backdrop; ground_ serves the other phases and also
        // singing with the graph hidden.
        if (ground == &singingGround_) {
            graph_.PaintBackdrop(g);
        }
    }
}

void ResultAreaView::SetPhase(Phase phase) {
    // Staying in the same waiting phase keeps the animation's frame, while a change from Loading
    // to Preparing restarts it at picture 0.
    const bool waiting = phase == Phase::Loading || phase == Phase::Preparing;
    if (waiting && phase != phase_) {
        waitingFrame_ = 0;
    }
    phase_ = phase;
}

const std::wstring& ResultAreaView::WaitingCaption() const {
    // Only a live performance in Preparing shows the analysis text; a replay in Preparing and
    // every Loading phase show the loading text.
    return live_ && phase_ == Phase::Preparing ? captions_.analysis : captions_.loading;
}

void ResultAreaView::PaintGround(platform::Graphics& g, const platform::RectF& area) {
    // The graph's backdrop lies in the singing ground only while the graph
    // is shown (its switches may change after set-up).
    const bool backdrop = phase_ == Phase::Singing && graph_.Shown();
    const platform::Surface& ground = backdrop ? singingGround_ : ground_;
    const auto w = static_cast<float>(ground.Width());
    const auto h = static_cast<float>(ground.Height());
    // Cleared to black when there is no cached ground or the area is larger than it, so the part
    // outside the copy is black; e.g. an area 1100 wide over a 1020-wide ground gets a black
    // 80-pixel strip.
    if (!ground.Valid() || area.width > w || area.height > h) {
        g.Clear(Rgba(0, 0, 0));
    }
    // The copy covers only the smaller of ground and area in each direction.
    if (ground.Valid()) {
        g.CopyFrom(ground, {0, 0, std::min(w, area.width), std::min(h, area.height)});
        return;
    }
    // Without a valid cache, the same picture and backdrop are drawn straight onto g over the
    // black cleared above.
    DrawPicture(g, pictures_.background, static_cast<float>(layout_.panelX),
                static_cast<float>(layout_.panelY));
    if (backdrop) {
        graph_.PaintBackdrop(g);
    }
}

void ResultAreaView::Paint(platform::Graphics& g, const platform::RectF& area, const Frame& frame,
                           const LyricPainter& lyrics) {
    // Save and Restore bracket the translation and clip, so the caller's state comes back
    // unchanged; every part below draws in area coordinates from (0, 0).
    g.Save();
    g.Translate(area.x, area.y);
    g.ClipRect({0, 0, area.width, area.height});
    g.SetInterpolation(platform::Interpolation::Bilinear);
    PaintGround(g, area);
    switch (phase_) {
        case Phase::Loading:
        case Phase::Preparing:
            PaintWaiting(g);
            break;
        case Phase::Results:
            panels_.Paint(g);
            break;
        case Phase::Singing:
            // An empty callback, the default, draws no lyrics.
            if (lyrics) {
                lyrics(g);
            }
            // Before the song starts, neither the time nor the gauge is drawn; the time is drawn
            // only in live mode.
            if (frame.songStarted) {
                if (live_) {
                    PaintTime(g, frame.positionMs);
                }
                PaintGauge(g);
            }
            graph_.PaintMoving(g);
            break;
    }
    g.Restore();
}

void ResultAreaView::PaintWaiting(platform::Graphics& g) {
    const float cx = static_cast<float>(layout_.areaWidth) / 2;
    const float cy = static_cast<float>(layout_.areaHeight) / 2;
    // Centred with offsets 280 and 80 from the area's middle. waitingFrame_ picks the picture
    // drawn now, then moves on and wraps after the last of the 8 pictures (7 to 0).
    DrawPicture(g, pictures_.waiting[static_cast<std::size_t>(waitingFrame_)], cx - 280, cy - 80);
    waitingFrame_ = (waitingFrame_ + 1) % static_cast<int>(pictures_.waiting.size());
    // Set on every waiting paint, because the phase or the live mode may have changed the caption
    // since the last one.
    waitingText_.SetText(WaitingCaption());
    waitingText_.Draw(g, {cx - 80, cy - 50}, platform::Brush::Solid(Rgba(255, 255, 255)));
}

void ResultAreaView::PaintTime(platform::Graphics& g, int positionMs) {
    const auto right = static_cast<float>(layout_.areaWidth);
    // The text's box and the picture left of it.
    if (!Overlaps(g.ClipBounds(), {right - 120, 40, 170, 45})) {
        return;
    }
    // Negative positions show 00:00; e.g. 125400 ms gives 125 seconds, shown as 02:05.
    const int seconds = positionMs > 0 ? positionMs / 1000 : 0;
    // The text is rebuilt only when the shown second changes, not on every frame.
    if (seconds != shownSeconds_) {
        time_.SetText(platform::Format(L"{:02d}:{:02d}", seconds / 60, seconds % 60));
        shownSeconds_ = seconds;
    }
    time_.Draw(g, {right - 70, 45}, platform::Brush::Solid(Rgba(255, 255, 255)));
    DrawPicture(g, pictures_.recording, right - 120, 40);
}

void ResultAreaView::PaintGauge(platform::Graphics& g) {
    // The box around every needle end above the pivot: kNeedleLength out on each side and upward,
    // plus one pixel of margin, down to one pixel below the pivot.
    const platform::RectF needle{kNeedlePivot.x - kNeedleLength - 1,
                                 kNeedlePivot.y - kNeedleLength - 1, 2 * kNeedleLength + 2,
                                 kNeedleLength + 2};
    const platform::RectF damaged = g.ClipBounds();
    // Skipped only when both the volume picture and the needle's box miss the clip; otherwise both
    // are drawn, so the needle goes over a freshly drawn picture.
    if (!Overlaps(damaged, evaluation::views::PictureBox(pictures_.volume, 20, 20)) &&
        !Overlaps(damaged, needle)) {
        return;
    }
    DrawPicture(g, pictures_.volume, 20, 20);
    // NeedleEnd limits the graph's level to 0..100 before it turns it into an angle.
    const platform::PointF end = evaluation::views::NeedleEnd(graph_.Level());
    g.DrawLine(evaluation::views::kNeedlePivot, end, platform::Pen{Rgba(0, 0, 0), 1});
}
