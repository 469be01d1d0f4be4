/*
 * Draws the scrolling pitch graph of a result screen: reference notes as rounded bars, the sung
 * pitch as a line, a present marker with a fading band, an arrow, feature marks, a counter panel,
 * and a strip with its own rectangle and time span. Setup must come first. It keeps pointers to
 * the caller's pictures and captions, builds the two scales, and pre-renders the parts that never
 * change: the grid, the bar sprites and the present sprites. SetData, SetHighestCode and
 * SetPosition then steer what is drawn. Paint copies the cached backdrop and repaints each moving
 * part only where the clip bounds overlap it.
 */
#include "evaluation/views/CPitchGraphView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "evaluation/views/GradientFill.h"
#include "evaluation/views/ResultGeometry.h"
#include "platform/draw/FontTable.h"

using evaluation::views::FillGradient;
using evaluation::views::GradientDirection;
using evaluation::views::GradientStop;
using evaluation::views::kItemMs;
using evaluation::views::kLowestMark;
using evaluation::views::kLowestNote;
using evaluation::views::Overlaps;
using evaluation::views::Rgba;
using platform::Brush;
using platform::Pen;
using platform::PointF;
using platform::RectF;

namespace {

// Nine dotted lines split the graph into tenths.
constexpr int kGridLines = 9;
constexpr float kGridDotStep = 2;
// Notes are four semitones high: 8 code units either side of the code.
constexpr float kNoteHalfCodes = 8;
// The sung line stays one semitone inside the top and the bottom.
constexpr float kSungMarginCodes = 4;
constexpr float kPresentLineWidth = 5;
constexpr float kStripLineWidth = 3;
constexpr float kBandWidth = 20;
constexpr float kArrowLift = 11;
constexpr float kMarkDrop = 10;
constexpr std::size_t kNotesReserved = 2048;
// The sung line's points over the graph's span, with room for its breaks.
constexpr auto kSungOpsReserved =
    static_cast<std::size_t>(2 * evaluation::views::kGraphSpanMs / kItemMs);

RectF AsRect(const evaluation::views::GraphRect& r) {
    return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.Width()),
            static_cast<float>(r.Height())};
}

platform::Font TextFont(float size) {
    return platform::Font{platform::kChineseDefaultFace, size, false, false, false, false};
}

}  // namespace

void CPitchGraphView::Setup(const evaluation::views::GraphRect& graph,
                            const evaluation::views::ResultPictures& pictures,
                            const evaluation::views::ResultCaptions& captions) {
    // Only the addresses are kept, so the pictures and captions must outlive the view or last
    // until the next Setup.
    pictures_ = &pictures;
    captions_ = &captions;
    // Read before the scales are rebuilt, so that a range set earlier by SetHighestCode survives a
    // new rectangle.
    const int range = graph_.Range();
    graph_ = evaluation::views::GraphScale(graph, evaluation::views::kGraphSpanMs);
    strip_ = evaluation::views::GraphScale(
        {graph.left + kStripInset, kStripTop, graph.right - kStripInset, kStripBottom},
        evaluation::views::kStripSpanMs);
    graph_.SetRange(range);
    strip_.SetRange(range);
    // Re-applies the current position to the newly built scales.
    SetPosition(positionMs_);
    // Reserved up front so that painting rarely has to allocate.
    notes_.reserve(kNotesReserved);
    sungLine_.Reserve(kSungOpsReserved);
    BuildGridLayer();
    BuildBarSprites();
    graphPresent_ =
        PresentSprite(static_cast<float>(graph.Height()), kPresentLineWidth, Rgba(255, 255, 255));
    stripPresent_ = PresentSprite(static_cast<float>(kStripBottom - kStripTop), kStripLineWidth,
                                  Rgba(0, 255, 255));

    // The title box is kCounterWidth wide and half the graph's height.
    const float half = static_cast<float>(graph.Height()) / 2;
    title_.SetFont(TextFont(14));
    title_.SetBox(kCounterWidth, half);
    unit_.SetFont(TextFont(14));
    unit_.SetText(captions.featuresUnit);
    unit_.SetBox(20, 0);
    count_.SetFont(TextFont(48));
    count_.SetFormat({platform::TextFormat::Align::Center, platform::TextFormat::Align::Center,
                      false, false, platform::TextFormat::Trimming::None});
    count_.SetBox(kCounterWidth - 20, 58);
    // -1 marks the counter layer stale, so the next PaintCounter rebuilds it with the new fonts.
    shownCount_ = -1;
}

void CPitchGraphView::SetData(const evaluation::views::IPitchGraphData* data) {
    data_ = data;
    // Before Setup there are no captions, so the title keeps its text.
    if (captions_ != nullptr) {
        title_.SetText(data != nullptr && data->Live() ? captions_->featuresLive
                                                       : captions_->featuresCount);
    }
    // Forces a rebuild, so a changed title or data source shows at the next paint.
    shownCount_ = -1;
}

void CPitchGraphView::SetHighestCode(int highestCode) {
    // Both scales share one range, so a note sits at the same relative height on the graph and on
    // the strip.
    const int range = evaluation::views::GraphScale::RangeFor(highestCode);
    graph_.SetRange(range);
    strip_.SetRange(range);
}

void CPitchGraphView::SetPosition(int positionMs) {
    positionMs_ = positionMs;
    graph_.SetPosition(positionMs);
    strip_.SetPosition(positionMs);
}

// Returns zero when there is no data.
float CPitchGraphView::Level() const {
    return data_ != nullptr ? data_->Level(positionMs_) : 0.0f;
}

void CPitchGraphView::BuildGridLayer() {
    // The fill, the dotted grid and the black fade depend only on the
    // rectangle: drawn once here, copied at every paint.
    const evaluation::views::GraphRect& r = graph_.Rect();
    // A failed surface leaves the layer invalid, and PaintBackdrop then skips it.
    gridLayer_ = platform::Surface(r.Width(), r.Height());
    if (!gridLayer_.Valid()) {
        return;
    }
    platform::Graphics g(gridLayer_);
    const auto w = static_cast<float>(r.Width());
    const auto h = static_cast<float>(r.Height());
    g.FillRect({0, 0, w, h}, Brush::Solid(Rgba(0, 49, 82, 0.9f)));
    const Brush grey = Brush::Solid(Rgba(169, 169, 169));
    for (int i = 1; i <= kGridLines; ++i) {
        // For example, a 200-pixel graph gets lines at y = 20, 40 … 180; integer division keeps
        // each line on a whole pixel.
        const float y = static_cast<float>(i * r.Height() / 10);
        // Dashes are 2 pixels long with 2-pixel gaps, 0.5 pixel thick, and centred on the line.
        for (float x = 0; x < w; x += 2 * kGridDotStep) {
            g.FillRect({x, y - 0.25f, kGridDotStep, 0.5f}, grey);
        }
    }
    // Black fades from opaque at both edges to 0.1 over the middle 70 percent, which darkens the
    // top and bottom of the graph.
    const platform::Color opaque = Rgba(0, 0, 0, 1);
    const platform::Color faint = Rgba(0, 0, 0, 0.1f);
    const std::array<GradientStop, 4> fade{
        {{0, opaque}, {0.15f, faint}, {0.85f, faint}, {1, opaque}}};
    FillGradient(g, {0, 0, w, h}, GradientDirection::TopToBottom, fade);
}

// The sprite is kBandWidth plus half the line width, rounded up. For a 5-pixel line that is 20 + 3
// = 23 pixels, so the line's right half of 2.5 pixels still fits.
platform::Surface CPitchGraphView::PresentSprite(float height, float lineWidth,
                                                 platform::Color colour) {
    // The present x never moves: the line and its band are drawn once at
    // the sprite's x kBandWidth, as far right as the line reaches.
    platform::Surface sprite(static_cast<int>(kBandWidth + std::ceil(lineWidth / 2)),
                             static_cast<int>(std::ceil(height)));
    if (sprite.Valid()) {
        platform::Graphics g(sprite);
        PaintPresent(g, kBandWidth, 0, height, lineWidth, colour);
    }
    return sprite;
}

void CPitchGraphView::Paint(platform::Graphics& g) {
    PaintBackdrop(g);
    PaintMoving(g);
}

void CPitchGraphView::PaintBackdrop(platform::Graphics& g) {
    // Nothing is drawn while hidden, or when the layer could not be made.
    if (Shown() && gridLayer_.Valid()) {
        const RectF area = AsRect(graph_.Rect());
        g.DrawImage(gridLayer_, area.x, area.y);
    }
}

void CPitchGraphView::PaintMoving(platform::Graphics& g) {
    if (!Shown()) {
        return;
    }
    // Each moving part is repainted only when it meets the area being redrawn.
    const RectF damaged = g.ClipBounds();
    if (Overlaps(damaged, AsRect(graph_.Rect()))) {
        PaintGraph(g);
    }
    const evaluation::views::GraphRect& r = graph_.Rect();
    // The counter's rectangle takes its height from the cached layer as it was last built by
    // BuildCounterLayer.
    const RectF counter{static_cast<float>(r.right - kCounterWidth), static_cast<float>(r.top),
                        kCounterWidth, static_cast<float>(counterLayer_.Height())};
    if (Overlaps(damaged, counter)) {
        PaintCounter(g);
    }
    if (Overlaps(damaged, AsRect(strip_.Rect()))) {
        PaintStrip(g);
    }
}

bool CPitchGraphView::OnNote(int timeMs) const {
    // Hides marks that fall on rests. It assumes data_ is set; both callers run only after a null
    // check.
    evaluation::TimelineItem item;
    return data_->ItemAtTime(timeMs, item) && item.reference >= kLowestMark;
}

void CPitchGraphView::CollectNotes(int fromMs, int toMs) {
    notes_.clear();
    const int count = data_->TimelineCount();
    // Keeps one item of margin before the span and two past it, so runs crossing either edge are
    // caught; the indices are clamped to the timeline.
    const int first = std::clamp(fromMs / kItemMs - 1, 0, count);
    const int last = std::clamp(toMs / kItemMs + 2, 0, count);
    for (int i = first; i < last; ++i) {
        const evaluation::TimelineItem item = data_->TimelineAt(i);
        // Adjacent items with the same reference code join into one run. With k = kItemMs, items
        // at 0, k and 2k ms sharing one code become a single note from 0 to 3k.
        if (!notes_.empty() && notes_.back().code == item.reference &&
            notes_.back().endMs == item.timeMs) {
            notes_.back().endMs = item.timeMs + kItemMs;
        } else {
            notes_.push_back({item.timeMs, item.timeMs + kItemMs, item.reference});
        }
    }
    // Rests are runs too (so that a note ends where they begin), but not drawn.
    std::erase_if(notes_, [](const Note& n) { return n.code < kLowestNote; });
}

void CPitchGraphView::PaintGraph(platform::Graphics& g) {
    const RectF area = AsRect(graph_.Rect());
    // Without data, only the backdrop shows.
    if (data_ == nullptr) {
        return;
    }
    // Clipped to the graph, so bars and the line that cross its edges are cut off; each later step
    // draws on top of the earlier ones.
    g.Save();
    g.ClipRect(area);
    if (switches_.reference) {
        PaintBars(g);
    }
    if (switches_.sung) {
        PaintSung(g);
    }
    DrawPresent(g, graphPresent_, graph_);
    PaintArrow(g);
    PaintMarks(g);
    g.Restore();
}

void CPitchGraphView::BuildBarSprites() {
    // A bar of the graph's note height with its round ends and a one-pixel
    // middle, as it looks ahead of the present and as it looks once sung
    // (the past colours drawn over the first, as a bar crossing the present
    // shows them). Bars of any length are put together from these.
    const float half = graph_.CodeHeight(kNoteHalfCodes);
    // For example, a half height of 7.5 pixels gives caps of 8, a sprite 17 pixels wide and a
    // height of 15.
    const int cap = static_cast<int>(std::ceil(half));
    const int width = 2 * cap + 1;
    const int height = static_cast<int>(std::ceil(2 * half));
    for (platform::Surface* sprite : {&barAhead_, &barSung_}) {
        *sprite = platform::Surface(width, height);
        if (!sprite->Valid()) {
            // On a failed surface it returns before barCap_ is set.
            return;
        }
        platform::Graphics g(*sprite);
        PaintBarShape(g, {0, 0, static_cast<float>(width), 2 * half}, half, sprite == &barSung_);
    }
    barCap_ = cap;
}

void CPitchGraphView::PaintBarShape(platform::Graphics& g, const RectF& box, float half,
                                    bool sung) {
    // The body is filled grey with a white 3-pixel outline inset by one pixel. The sung look then
    // paints its darker fill and blue outline over both, so the two looks share one silhouette.
    platform::Path body;
    body.AddRoundedRect(box, half);
    const RectF inset{box.x + 1, box.y + 1, box.width - 2, box.height - 2};
    platform::Path edge;
    edge.AddRoundedRect(inset, inset.height / 2);
    g.FillPath(body, Brush::Solid(Rgba(74, 74, 74, 0.5f)));
    g.DrawPath(edge, Pen{Rgba(255, 255, 255), 3});
    if (sung) {
        g.FillPath(body, Brush::Solid(Rgba(0, 40, 66, 0.5f)));
        g.DrawPath(edge, Pen{Rgba(0, 150, 215, 0.7f), 3});
    }
}

void CPitchGraphView::PaintBar(platform::Graphics& g, const platform::Surface& sprite, float x0,
                               float x1, float top) {
    // Left end, stretched middle column, right end, on whole pixels so
    // that the pieces meet without a seam.
    const float left = std::round(x0);
    const float right = std::round(x1);
    const auto cap = static_cast<float>(barCap_);
    const auto h = static_cast<float>(sprite.Height());
    const float y = std::round(top);
    // For example, with x0 = 100.4, x1 = 160.6 and a cap of 8: the left end covers 100..108, the
    // middle column is stretched over 108..153, and the right end covers 153..161. The source
    // columns are 0..cap, cap, and cap+1..2cap+1.
    g.DrawImage(sprite, {left, y, cap, h}, {0, 0, cap, h});
    g.DrawImage(sprite, {left + cap, y, right - left - 2 * cap, h}, {cap, 0, 1, h});
    g.DrawImage(sprite, {right - cap, y, cap, h}, {cap + 1, 0, cap, h});
}

void CPitchGraphView::PaintBars(platform::Graphics& g) {
    // Notes are collected again at every paint, over the graph's own time span.
    CollectNotes(graph_.OriginMs(), graph_.VisibleEndMs());
    // The pieces land on whole pixels and the middle column is only
    // widened: nearest-neighbour sampling gives the same pixels, cheaper.
    g.SetInterpolation(platform::Interpolation::NearestNeighbor);
    const float half = graph_.CodeHeight(kNoteHalfCodes);
    const float present = graph_.PresentX();
    const RectF r = AsRect(graph_.Rect());
    for (const Note& n : notes_) {
        const float x0 = graph_.X(n.startMs);
        const float x1 = graph_.X(n.endMs);
        const float top = graph_.Y(static_cast<float>(n.code)) - half;
        const bool past = x0 < present;
        const bool ahead = x1 > present;
        // Bars narrower than two caps plus the middle column, or drawn with no sprite, are painted
        // as shapes, with the corner radius capped at half their width. Their sung look is clipped
        // to the left of the present.
        if (!barAhead_.Valid() || x1 - x0 < static_cast<float>(2 * barCap_ + 1)) {
            // Too short for the pieces: its own round shape.
            const RectF box{x0, top, x1 - x0, 2 * half};
            PaintBarShape(g, box, std::min(half, box.width / 2), false);
            if (past) {
                g.Save();
                g.ClipRect({r.x, r.y, present - r.x, r.height});
                PaintBarShape(g, box, std::min(half, box.width / 2), true);
                g.Restore();
            }
            continue;
        }
        // A bar crossing the present is drawn twice with complementary clips: the ahead look to
        // the right and the sung look to the left.
        if (past && ahead) {
            g.Save();
            g.ClipRect({present, r.y, r.x + r.width - present, r.height});
            PaintBar(g, barAhead_, x0, x1, top);
            g.Restore();
            g.Save();
            g.ClipRect({r.x, r.y, present - r.x, r.height});
            PaintBar(g, barSung_, x0, x1, top);
            g.Restore();
        } else {
            PaintBar(g, past ? barSung_ : barAhead_, x0, x1, top);
        }
    }
    // Bilinear sampling is restored for whatever is drawn next.
    g.SetInterpolation(platform::Interpolation::Bilinear);
}

void CPitchGraphView::PaintSung(platform::Graphics& g) {
    const int count = data_->TimelineCount();
    // Only items from just before the visible start up to the present position are walked, so
    // nothing ahead of the position is drawn.
    const int first = std::clamp(graph_.OriginMs() / kItemMs - 1, 0, count);
    const int last = std::clamp(positionMs_ / kItemMs + 1, 0, count);
    const float present = graph_.PresentX();
    // The line is clamped one semitone inside the top and bottom, so pitches out of range ride
    // along the edge instead of leaving the graph.
    const float top =
        graph_.Y(static_cast<float>(graph_.TopCode())) + graph_.CodeHeight(kSungMarginCodes);
    const float bottom =
        static_cast<float>(graph_.Rect().bottom) - graph_.CodeHeight(kSungMarginCodes);
    // One path, kept between paints: once grown it allocates nothing.
    platform::Path& line = sungLine_;
    line.Clear();
    bool open = false;
    for (int i = first; i < last; ++i) {
        const evaluation::TimelineItem item = data_->TimelineAt(i);
        const float x = graph_.X(item.timeMs);
        // A rest in the reference, an unsung item, or a point past the present ends the current
        // stroke; the next drawable item starts a new one with MoveTo.
        if (item.reference < kLowestNote || item.sung == evaluation::views::kRestCode ||
            x > present) {
            open = false;
            continue;
        }
        const float y = std::clamp(graph_.Y(static_cast<float>(item.sung)), top, bottom);
        if (open) {
            line.LineTo(x, y);
        } else {
            line.MoveTo(x, y);
            open = true;
        }
    }
    if (!line.Empty()) {
        // The stroke is as thick as half a note bar.
        g.DrawPath(line, Pen{Rgba(0, 255, 255), graph_.CodeHeight(kNoteHalfCodes)});
    }
}

void CPitchGraphView::PaintPresent(platform::Graphics& g, float x, float top, float bottom,
                                   float width, platform::Color colour) {
    // The band runs from transparent at its left edge, to half-opaque at 70 percent, to full
    // colour, and it ends one pixel before the line's x.
    const platform::Color band = Rgba(0, 180, 200);
    const std::array<GradientStop, 3> stops{
        {{0, Rgba(0, 180, 200, 0)}, {0.7f, Rgba(0, 180, 200, 0.5f)}, {1, band}}};
    FillGradient(g, {x - kBandWidth, top, kBandWidth - 1, bottom - top},
                 GradientDirection::LeftToRight, stops);
    g.DrawLine({x, top}, {x, bottom}, Pen{colour, width});
}

void CPitchGraphView::DrawPresent(platform::Graphics& g, const platform::Surface& sprite,
                                  const evaluation::views::GraphScale& scale) {
    if (sprite.Valid()) {
        // Offset by kBandWidth, so that the line drawn at the sprite's x = kBandWidth lands on the
        // present.
        g.DrawImage(sprite, scale.PresentX() - kBandWidth, static_cast<float>(scale.Rect().top));
    }
}

void CPitchGraphView::PaintArrow(platform::Graphics& g) {
    evaluation::TimelineItem item;
    // Shown only when both the reference and the sung pitch at the present reach kLowestMark; the
    // arrow sits 11 pixels above the sung pitch.
    if (!data_->PresentItem(positionMs_, item) || item.reference < kLowestMark ||
        item.sung < kLowestMark) {
        return;
    }
    evaluation::views::DrawPicture(g, pictures_->arrow, graph_.PresentX(),
                                   graph_.Y(static_cast<float>(item.sung)) - kArrowLift);
}

const evaluation::views::Picture* CPitchGraphView::MarkPicture(int type, bool small) const {
    // Types 2 and 3 share one switch; any other type has no picture and is never marked.
    if (type == 1 && switches_.upMarks) {
        return small ? &pictures_->upSmall : &pictures_->upWave;
    }
    if (type == 2 && switches_.downAndVibratoMarks) {
        return small ? &pictures_->downSmall : &pictures_->downWave;
    }
    if (type == 3 && switches_.downAndVibratoMarks) {
        return small ? &pictures_->vibratoSmall : &pictures_->vibratoWave;
    }
    return nullptr;
}

void CPitchGraphView::PaintMarks(platform::Graphics& g) {
    // All marks sit on one row, 10 pixels below the middle of the graph.
    const float y = static_cast<float>(graph_.Rect().top) +
                    static_cast<float>(graph_.Rect().Height()) / 2 + kMarkDrop;
    const int events = data_->EventCount();
    for (int i = 0; i < events; ++i) {
        const evaluation::EventItem e = data_->EventAt(i);
        const evaluation::views::Picture* picture = MarkPicture(e.type, false);
        // A mark is drawn only inside the visible span, at or left of the present, and over a
        // note.
        if (picture == nullptr || e.timeMs < graph_.OriginMs() ||
            e.timeMs > graph_.VisibleEndMs() || graph_.X(e.timeMs) > graph_.PresentX() ||
            !OnNote(e.timeMs)) {
            continue;
        }
        evaluation::views::DrawPicture(g, *picture, graph_.X(e.timeMs), y);
    }
}

void CPitchGraphView::BuildCounterLayer(int counted) {
    // Panel coordinates: the panel's left and the graph's top at 0, 0.
    count_.SetText(std::to_wstring(counted));
    shownCount_ = counted;
    // Tall enough for both the graph and the background picture; the surface is made again only
    // when that size changes.
    const int height = std::max(graph_.Rect().Height(),
                                pictures_->featuresBg ? pictures_->featuresBg->Height() : 0);
    if (counterLayer_.Width() != kCounterWidth || counterLayer_.Height() != height) {
        counterLayer_ = platform::Surface(kCounterWidth, height);
    }
    if (!counterLayer_.Valid()) {
        return;
    }
    platform::Graphics g(counterLayer_);
    // Cleared to transparent so that the old number does not show through.
    g.Clear(Rgba(0, 0, 0, 0));
    evaluation::views::DrawPicture(g, pictures_->featuresBg, 0, 0);
    const Brush white = Brush::Solid(Rgba(255, 255, 255));
    title_.Draw(g, {10, 5}, white);
    unit_.Draw(g, {kCounterWidth - 20, 65}, white);
    count_.Draw(g, {0, 30}, white);
}

void CPitchGraphView::PaintCounter(platform::Graphics& g) {
    const int counted = data_ != nullptr ? data_->CountedEvents(positionMs_) : 0;
    // The layer is rebuilt only when the counted number changes, which avoids redrawing text on
    // most paints.
    if (counted != shownCount_) {
        BuildCounterLayer(counted);
    }
    const evaluation::views::GraphRect& r = graph_.Rect();
    if (counterLayer_.Valid()) {
        g.DrawImage(counterLayer_, static_cast<float>(r.right - kCounterWidth),
                    static_cast<float>(r.top));
    }
}

void CPitchGraphView::PaintStrip(platform::Graphics& g) {
    const RectF area = AsRect(strip_.Rect());
    // An empty strip rectangle draws nothing.
    if (area.width <= 0 || area.height <= 0) {
        return;
    }
    g.Save();
    g.ClipRect(area);
    if (data_ != nullptr && switches_.reference) {
        CollectNotes(strip_.OriginMs(), strip_.VisibleEndMs());
        // Horizontal lines 3 pixels wide: rectangles, cheaper than strokes.
        const auto paintLines = [this, &g](const Brush& brush) {
            for (const Note& n : notes_) {
                const float x0 = strip_.X(n.startMs);
                const float y = strip_.Y(static_cast<float>(n.code));
                g.FillRect({x0, y - kStripLineWidth / 2, strip_.X(n.endMs) - x0, kStripLineWidth},
                           brush);
            }
        };
        // Lines are drawn first in cyan over the whole strip, then, clipped left of the present,
        // in the graph's fill colour, so sung notes fade into the background.
        paintLines(Brush::Solid(Rgba(0, 255, 255)));
        g.Save();
        g.ClipRect({area.x, area.y, strip_.PresentX() - area.x, area.height});
        paintLines(Brush::Solid(Rgba(0, 49, 82, 0.9f)));
        g.Restore();
    }
    // The present marker is drawn even when reference lines are switched off or there is no data.
    DrawPresent(g, stripPresent_, strip_);
    if (data_ != nullptr) {
        PaintStripMarks(g);
    }
    g.Restore();
}

void CPitchGraphView::PaintStripMarks(platform::Graphics& g) {
    const float y = static_cast<float>(strip_.Rect().top + strip_.Rect().bottom) / 2 + kMarkDrop;
    const int events = data_->EventCount();
    for (int i = 0; i < events; ++i) {
        const evaluation::EventItem e = data_->EventAt(i);
        const evaluation::views::Picture* picture = MarkPicture(e.type, true);
        // Unlike on the graph, a mark exactly at the present x is left out here.
        if (picture == nullptr || e.timeMs < strip_.OriginMs() ||
            e.timeMs > strip_.VisibleEndMs() || strip_.X(e.timeMs) >= strip_.PresentX() ||
            !OnNote(e.timeMs)) {
            continue;
        }
        evaluation::views::DrawPicture(g, *picture, strip_.X(e.timeMs), y);
    }
}
