/*
 * Draws the result panels into one cached layer and copies that layer at each paint. Setup keeps
 * the layout and pictures, lays out every caption once and starts the number texts at "0";
 * SetResults stores the values, rewrites only the number texts and marks the layer stale. The next
 * Paint after either call rebuilds the layer, then every Paint draws it at the panel origin. The
 * layer is drawn in area coordinates through a translation, so the total score, the radar and the
 * bars use the same positions they would have if drawn straight onto the area.
 */
#include "evaluation/views/CResultPanels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "evaluation/views/GradientFill.h"
#include "evaluation/views/ResultGeometry.h"

using evaluation::views::DisplayValue;
using evaluation::views::Rgba;
using platform::Brush;
using platform::PointF;

namespace {

// Offsets from the panel's top: the first bar starts at 305 and its label at 300. Each later row
// is lower by the layout's barStep or barLabelStep, and every bar is 15 pixels high.
constexpr float kBarHeight = 15;
constexpr float kBarTop = 305;
constexpr float kBarLabelTop = 300;
// Radar labels relative to the panel origin, in the order of the axes.
constexpr std::array<PointF, CResultPanels::kRows> kRadarLabels{
    {{575, 0}, {710, 95}, {670, 230}, {470, 230}, {435, 95}}};

// Every text of the panels is made with these same four false flags; only the family and the size
// differ.
platform::Font Face(const wchar_t* family, float size) {
    return platform::Font{family, size, false, false, false, false};
}

// A text on one line from the top-left corner of its box. The box only says
// where the text begins: a line taller or longer than it (descenders of a
// 16-pixel face in a 20-pixel box, a long word in another language) is shown
// whole, neither cut nor broken.
void Prepare(platform::TextLayout& layout, const std::wstring& text, const platform::Font& font) {
    layout.SetText(text);
    layout.SetFont(font);
    layout.SetBox(0, 0);
}

}  // namespace

// Clearing layerReady_ makes the next Paint rebuild the layer with the new layout and texts.
void CResultPanels::Setup(const evaluation::views::ResultLayout& layout,
                          const evaluation::views::ResultPictures& pictures,
                          const evaluation::views::ResultCaptions& captions) {
    layout_ = &layout;
    pictures_ = &pictures;
    layerReady_ = false;
    Prepare(totalTitle_, captions.totalScore, Face(L"SimHei", layout.totalTitleSize));
    // The radar and the bars share the row order, but the bars take the second captions for pitch,
    // vibrato and portamento.
    const std::array<const std::wstring*, kRows> radarTexts{
        &captions.pitch, &captions.stability, &captions.performance, &captions.vibrato,
        &captions.portamento};
    const std::array<const std::wstring*, kRows> barTexts{&captions.pitch2, &captions.stability,
                                                          &captions.performance, &captions.vibrato2,
                                                          &captions.portamento2};
    const auto x = static_cast<float>(layout.panelX);
    const auto y = static_cast<float>(layout.panelY);
    for (std::size_t i = 0; i < kRows; ++i) {
        Prepare(radarLabels_[i], *radarTexts[i], Face(L"SimHei", layout.radarLabelSize));
        // The offset is taken from the panel origin, and only x is moved by radarShift. With
        // panelX 100, panelY 50 and radarShift 10, the first label sits at (685, 50).
        radarLabelAt_[i] = {x + kRadarLabels[i].x + layout.radarShift, y + kRadarLabels[i].y};
        Prepare(barLabels_[i], *barTexts[i], Face(L"SimHei", layout.barLabelSize));
        Prepare(barValues_[i], L"0", Face(L"Arial", layout.barTextSize));
    }
    // The two counts and units belong to rows 3 and 4 (vibrato and portamento); PaintBars maps row
    // i to index i - 3.
    for (std::size_t i = 0; i < barCounts_.size(); ++i) {
        Prepare(barCounts_[i], L"0", Face(L"Arial", layout.barTextSize));
        Prepare(barUnits_[i], captions.featuresUnit, Face(L"SimHei", layout.barTextSize));
    }
}

// Every value passes through DisplayValue here, so the radar, the bar lengths and the bar numbers
// all start from the same figure.
std::array<float, CResultPanels::kRows> CResultPanels::RowValues() const {
    return {DisplayValue(values_.pitch), DisplayValue(values_.stability),
            DisplayValue(values_.performance), DisplayValue(values_.vibrato),
            DisplayValue(values_.portamento)};
}

void CResultPanels::SetResults(const evaluation::views::ResultValues& values) {
    values_ = values;
    const std::array<float, kRows> shown = RowValues();
    for (std::size_t i = 0; i < kRows; ++i) {
        // lround rounds halves away from zero, so 72.5 shows "73". PaintBars rounds the same way,
        // so the number always matches the filled length.
        barValues_[i].SetText(std::to_wstring(std::lround(shown[i])));
    }
    barCounts_[0].SetText(std::to_wstring(values.vibratoCount));
    barCounts_[1].SetText(std::to_wstring(values.portamentoCount));
    // This only marks the layer stale. Several updates between two paints therefore cost a single
    // rebuild.
    layerReady_ = false;
}

void CResultPanels::Paint(platform::Graphics& g) {
    // Before Setup there is no layout to place anything by, so nothing is drawn.
    if (layout_ == nullptr) {
        return;
    }
    if (!layerReady_) {
        BuildLayer();
    }
    g.DrawImage(layer_, static_cast<float>(layout_->panelX), static_cast<float>(layout_->panelY));
}

void CResultPanels::BuildLayer() {
    // Everything is drawn over (never replacing) what lies below, so drawing
    // on a transparent layer and laying it over the area gives the same
    // pixels as drawing on the area.
    const evaluation::views::ResultLayout& l = *layout_;
    // The layer runs from the panel origin to the area's right edge and the panel's bottom. For
    // example, areaWidth 1280 and panelX 400 give a layer 880 pixels wide.
    layer_ = platform::Surface(l.areaWidth - l.panelX, l.panelBottom - l.panelY);
    // The flag is set before the validity check. A surface that could not be made is therefore not
    // retried at every paint, only after the next Setup or SetResults.
    layerReady_ = true;
    if (!layer_.Valid()) {
        return;
    }
    platform::Graphics g(layer_);
    // The shift lets the painters below keep using area coordinates while they draw into the
    // layer.
    g.Translate(static_cast<float>(-l.panelX), static_cast<float>(-l.panelY));
    PaintTotal(g);
    PaintRadar(g);
    PaintBars(g);
}

void CResultPanels::PaintTotal(platform::Graphics& g) {
    const evaluation::views::ResultLayout& l = *layout_;
    evaluation::views::DrawPicture(g, pictures_->totalScoreBg, static_cast<float>(l.panelX),
                                   static_cast<float>(l.panelY));
    totalTitle_.Draw(g, l.totalTitle, Brush::Solid(Rgba(255, 255, 255)));
    // The glyph list gives, for each shown digit, the index of its picture and its position; only
    // the first count entries are used.
    const evaluation::views::ScoreGlyphs glyphs =
        evaluation::views::TotalScoreGlyphs(values_.total, l.totalDigits);
    for (int i = 0; i < glyphs.count; ++i) {
        const evaluation::views::ScoreGlyph& glyph = glyphs.glyphs[static_cast<std::size_t>(i)];
        evaluation::views::DrawPicture(
            g, pictures_->digits[static_cast<std::size_t>(glyph.picture)], glyph.at.x, glyph.at.y);
    }
}

void CResultPanels::PaintRadar(platform::Graphics& g) {
    const evaluation::views::ResultLayout& l = *layout_;
    evaluation::views::DrawPicture(g, pictures_->radarBg, l.radarBackground.x, l.radarBackground.y);
    const PointF centre = l.radarCentre;
    platform::Path frame;
    for (int i = 0; i < kRows; ++i) {
        // Value 100 is the full length of an axis, the same scale on which the bars treat 100 as
        // full.
        const PointF end = evaluation::views::RadarCorner(centre, i, 100);
        frame.MoveTo(centre.x, centre.y);
        frame.LineTo(end.x, end.y);
    }
    // The loop runs once past the last axis so that i % kRows comes back to corner 0. This closes
    // the pentagon with six points and no Close().
    for (int i = 0; i <= kRows; ++i) {
        const PointF corner = evaluation::views::RadarCorner(centre, i % kRows, 100);
        if (i == 0) {
            frame.MoveTo(corner.x, corner.y);
        } else {
            frame.LineTo(corner.x, corner.y);
        }
    }
    g.DrawPath(frame, platform::Pen{Rgba(255, 255, 255), 2});
    const std::array<float, kRows> shown = RowValues();
    platform::Path values;
    // The value polygon is filled at 60% opacity after the frame, so the white lines still show
    // through it.
    for (int i = 0; i < kRows; ++i) {
        const PointF corner =
            evaluation::views::RadarCorner(centre, i, shown[static_cast<std::size_t>(i)]);
        if (i == 0) {
            values.MoveTo(corner.x, corner.y);
        } else {
            values.LineTo(corner.x, corner.y);
        }
    }
    values.Close();
    g.FillPath(values, Brush::Solid(Rgba(0, 255, 255, 0.6f)));
    const Brush white = Brush::Solid(Rgba(255, 255, 255));
    // The labels are drawn last so that the fill cannot cover them.
    for (std::size_t i = 0; i < kRows; ++i) {
        radarLabels_[i].Draw(g, radarLabelAt_[i], white);
    }
}

void CResultPanels::PaintBars(platform::Graphics& g) {
    const evaluation::views::ResultLayout& l = *layout_;
    const auto x = static_cast<float>(l.panelX);
    const auto y = static_cast<float>(l.panelY);
    // The score background is optional; without it the bars are drawn straight over what lies
    // below.
    if (pictures_->scoreBg) {
        // Stretched across the panel's width along its bottom, and up to at
        // least 15 pixels above the first row (the large layout's panel is
        // taller than the picture).
        const platform::Surface& bg = pictures_->scoreBg->Frame(0);
        const auto h = static_cast<float>(bg.Height());
        const auto bottom = static_cast<float>(l.panelBottom);
        // This takes the higher of the picture's natural top and 15 pixels above the first label.
        // For example, with panelY 0, panelBottom 600 and a picture 200 high, top becomes 285, so
        // the picture is stretched to 315 pixels high.
        const float top = std::min(bottom - h, y + kBarLabelTop - 15);
        g.DrawImage(bg, {x, top, static_cast<float>(l.panelRight - l.panelX), bottom - top},
                    {0, 0, static_cast<float>(bg.Width()), h});
    }
    // Static, so the four stops are built only once and shared by every bar.
    static const std::array<evaluation::views::GradientStop, 4> kStops{{{0, Rgba(23, 140, 200)},
                                                                        {0.3f, Rgba(0, 255, 0)},
                                                                        {0.5f, Rgba(255, 255, 0)},
                                                                        {1, Rgba(200, 20, 107)}}};
    const Brush white = Brush::Solid(Rgba(255, 255, 255));
    const Brush grey = Brush::Solid(Rgba(169, 169, 169));
    const std::array<float, kRows> shown = RowValues();
    for (std::size_t i = 0; i < kRows; ++i) {
        const float row = static_cast<float>(i);
        const float labelY = y + kBarLabelTop + row * l.barLabelStep;
        const float barY = y + kBarTop + row * l.barStep;
        barLabels_[i].Draw(g, {l.barLabelX, labelY}, white);
        const platform::RectF bar{l.barX, barY, l.barLength, kBarHeight};
        evaluation::views::FillGradient(g, bar, evaluation::views::GradientDirection::LeftToRight,
                                        kStops);
        // The gradient always spans the full bar, so a colour stays tied to its position along the
        // bar. Grey then covers the part beyond the value: barLength 400 and value 72.6 round to
        // 73, which fills 292 pixels and greys the last 108. A value of 100 or more draws no grey.
        const float filled = l.barLength * static_cast<float>(std::lround(shown[i])) / 100;
        if (filled < l.barLength) {
            g.FillRect({l.barX + filled, barY, l.barLength - filled, kBarHeight}, grey);
        }
        // Each number is set 5 pixels above its bar's top.
        barValues_[i].Draw(g, {l.barValueX, barY - 5}, white);
        // Only the vibrato and portamento rows also show a count and its unit.
        if (i >= 3) {
            barCounts_[i - 3].Draw(g, {l.barCountX, barY - 5}, white);
            barUnits_[i - 3].Draw(g, {l.barUnitX, barY - 5}, white);
        }
    }
}
