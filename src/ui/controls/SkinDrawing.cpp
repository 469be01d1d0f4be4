/*
 * Draws skin pictures into a destination rectangle on platform::Graphics, in several ways.
 * DrawPicture fits a picture as natural, uniform, uniform-fill or stretched. DrawThreePart,
 * DrawBanded and DrawNinePart keep a picture's edges or corners unscaled and stretch the rest;
 * DrawBanded splits off a bottom band and routes both parts through the same horizontal three-part
 * helper. The colour helpers turn a transparency percent into an opacity and scale a colour's
 * alpha by it. StripMarkup and DrawGlowingText serve text blocks.
 */
#include "ui/controls/SkinDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>

using platform::RectF;

namespace skin_draw {

namespace {

RectF WholeOf(const platform::Surface& s) {
    return {0, 0, static_cast<float>(s.Width()), static_cast<float>(s.Height())};
}

}  // namespace

void DrawPicture(platform::Graphics& g, const platform::Surface& picture, const RectF& dest,
                 int mode, float opacity) {
    // An invalid picture or an empty destination draws nothing, which also keeps the scale
    // divisions below off zero destination sizes.
    if (!picture.Valid() || dest.width <= 0 || dest.height <= 0) {
        return;
    }
    const auto pw = static_cast<float>(picture.Width());
    const auto ph = static_cast<float>(picture.Height());
    switch (mode) {
        // Clips instead of scaling: at most the picture's own size is copied from its top-left
        // corner.
        case kNatural: {
            const float w = std::min(pw, dest.width);
            const float h = std::min(ph, dest.height);
            g.DrawImage(picture, {dest.x, dest.y, w, h}, {0, 0, w, h}, opacity);
            return;
        }
        // For a 200x100 picture in a 100x100 box: scale min(0.5, 1) = 0.5, so it is drawn 100x50
        // and centred 25 pixels down.
        case kUniform: {
            const float scale = std::min(dest.width / pw, dest.height / ph);
            const float w = pw * scale, h = ph * scale;
            g.DrawImage(picture,
                        {dest.x + (dest.width - w) / 2, dest.y + (dest.height - h) / 2, w, h},
                        WholeOf(picture), opacity);
            return;
        }
        // Covers the whole box and crops the picture's centre. For a 200x100 picture in a 100x100
        // box: scale max(0.5, 1) = 1, and the source is 100x100 starting at x = 50.
        case kUniformFill: {
            const float scale = std::max(dest.width / pw, dest.height / ph);
            const float sw = dest.width / scale, sh = dest.height / scale;
            g.DrawImage(picture, dest, {(pw - sw) / 2, (ph - sh) / 2, sw, sh}, opacity);
            return;
        }
        default:
            g.DrawImage(picture, dest, WholeOf(picture), opacity);
            return;
    }
}

namespace {

// Source rectangle src of picture into dest: its first and last 15 pixels
// across unscaled, the middle stretched (the whole stretched when either is
// too narrow for that).
void ThreePartAcross(platform::Graphics& g, const platform::Surface& picture, const RectF& src,
                     const RectF& dest, float opacity) {
    const float e = kThreePartEnd;
    // An unchanged size needs no slicing; an end-to-end split would leave a zero or negative
    // middle when either width is at most two ends.
    if ((src.width == dest.width && src.height == dest.height) || src.width <= 2 * e ||
        dest.width <= 2 * e) {
        g.DrawImage(picture, dest, src, opacity);
        return;
    }
    g.DrawImage(picture, {dest.x, dest.y, e, dest.height}, {src.x, src.y, e, src.height}, opacity);
    g.DrawImage(picture, {dest.x + e, dest.y, dest.width - 2 * e, dest.height},
                {src.x + e, src.y, src.width - 2 * e, src.height}, opacity);
    g.DrawImage(picture, {dest.x + dest.width - e, dest.y, e, dest.height},
                {src.x + src.width - e, src.y, e, src.height}, opacity);
}

}  // namespace

void DrawThreePart(platform::Graphics& g, const platform::Surface& picture, const RectF& dest,
                   bool vertical, float opacity) {
    if (!picture.Valid()) {
        return;
    }
    // Horizontal pictures use the shared helper over the whole picture; the vertical case below
    // slices top, middle and bottom the same way.
    if (!vertical) {
        ThreePartAcross(g, picture, WholeOf(picture), dest, opacity);
        return;
    }
    const auto pw = static_cast<float>(picture.Width());
    const auto ph = static_cast<float>(picture.Height());
    const float e = kThreePartEnd;
    // Falls back to one stretched draw under the same conditions as across, measured on heights.
    if ((pw == dest.width && ph == dest.height) || ph <= 2 * e || dest.height <= 2 * e) {
        g.DrawImage(picture, dest, WholeOf(picture), opacity);
        return;
    }
    g.DrawImage(picture, {dest.x, dest.y, dest.width, e}, {0, 0, pw, e}, opacity);
    g.DrawImage(picture, {dest.x, dest.y + e, dest.width, dest.height - 2 * e},
                {0, e, pw, ph - 2 * e}, opacity);
    g.DrawImage(picture, {dest.x, dest.y + dest.height - e, dest.width, e}, {0, ph - e, pw, e},
                opacity);
}

// The bottom band of band pixels keeps its height while the part above stretches vertically; both
// parts still keep their left and right ends. A band of 0 or less, or one reaching the picture's
// or destination's height, draws as a single three-part picture.
void DrawBanded(platform::Graphics& g, const platform::Surface& picture, const RectF& dest,
                int band, float opacity) {
    if (!picture.Valid()) {
        return;
    }
    const RectF whole = WholeOf(picture);
    const auto b = static_cast<float>(band);
    if (band <= 0 || b >= whole.height || b >= dest.height) {
        ThreePartAcross(g, picture, whole, dest, opacity);
        return;
    }
    ThreePartAcross(g, picture, {0, 0, whole.width, whole.height - b},
                    {dest.x, dest.y, dest.width, dest.height - b}, opacity);
    ThreePartAcross(g, picture, {0, whole.height - b, whole.width, b},
                    {dest.x, dest.y + dest.height - b, dest.width, b}, opacity);
}

void DrawNinePart(platform::Graphics& g, const platform::Surface& picture, const RectF& dest,
                  int corner, float opacity) {
    if (!picture.Valid()) {
        return;
    }
    const auto pw = static_cast<float>(picture.Width());
    const auto ph = static_cast<float>(picture.Height());
    const auto c = static_cast<float>(corner);
    // Every part needs a middle wider than zero; otherwise the picture is simply stretched whole.
    if (c <= 0 || pw <= 2 * c || ph <= 2 * c || dest.width <= 2 * c || dest.height <= 2 * c) {
        g.DrawImage(picture, dest, WholeOf(picture), opacity);
        return;
    }
    // For corner 10, a 40x40 picture and a 100x60 box, the source columns start at 0, 10 and 30
    // with widths 10, 20 and 10. The destination middle column is 80 wide and the middle row 40
    // high.
    const std::array<float, 3> sx{0, c, pw - c}, sw{c, pw - 2 * c, c};
    const std::array<float, 3> sy{0, c, ph - c}, sh{c, ph - 2 * c, c};
    const std::array<float, 3> dx{dest.x, dest.x + c, dest.x + dest.width - c};
    const std::array<float, 3> dw{c, dest.width - 2 * c, c};
    const std::array<float, 3> dy{dest.y, dest.y + c, dest.y + dest.height - c};
    const std::array<float, 3> dh{c, dest.height - 2 * c, c};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            g.DrawImage(picture, {dx[col], dy[row], dw[col], dh[row]},
                        {sx[col], sy[row], sw[col], sh[row]}, opacity);
        }
    }
}

// Out-of-range percents are clamped: 30 gives 0.7, -5 gives 1.0 and 120 gives 0.
float OpacityForTransparency(int percent) {
    return static_cast<float>(100 - std::clamp(percent, 0, 100)) / 100.0f;
}

// Only the alpha byte changes, rounded: alpha 0xFF at opacity 0.5 gives 128. The RGB bits pass
// through untouched.
platform::Color WithOpacity(std::uint32_t argb, float opacity) {
    const auto a = static_cast<std::uint32_t>(
        std::lround(static_cast<float>((argb >> 24) & 0xFF) * std::clamp(opacity, 0.0f, 1.0f)));
    return platform::Color::Argb((a << 24) | (argb & 0xFFFFFF));
}

// A '<' starts dropping characters until the next '>'. A '>' outside a tag is kept, so "a<b>c>"
// gives "ac>", and an unclosed '<' drops the rest of the text.
std::wstring StripMarkup(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    bool inTag = false;
    for (wchar_t c : text) {
        if (c == L'<') {
            inTag = true;
        } else if (c == L'>' && inTag) {
            inTag = false;
        } else if (!inTag) {
            out.push_back(c);
        }
    }
    return out;
}

// Each channel moves halfway to white with integer division, so 0 gives 127, and the alpha is
// fixed at 0x40 whatever the input alpha.
std::uint32_t GlowColour(std::uint32_t argb) {
    // A light, translucent version of the text colour.
    const auto lighten = [](std::uint32_t channel) { return (channel + 255) / 2; };
    const std::uint32_t r = lighten((argb >> 16) & 0xFF);
    const std::uint32_t gg = lighten((argb >> 8) & 0xFF);
    const std::uint32_t b = lighten(argb & 0xFF);
    return 0x40000000u | (r << 16) | (gg << 8) | b;
}

void DrawGlowingText(platform::Graphics& g, platform::TextLayout& layout, platform::PointF origin,
                     std::uint32_t argb, float opacity) {
    // A wide faint pen under a narrower stronger one makes the halo soft.
    constexpr float kRadius = 4;
    const std::uint32_t halo = GlowColour(argb);
    const platform::Pen outer{WithOpacity(halo, opacity * 0.35f), 2 * kRadius};
    const platform::Pen inner{WithOpacity(halo, opacity * 0.7f), kRadius};
    // The halo is stroked one pixel to each side, and the text is filled last so it stays on top.
    for (float dx : {-1.0f, 1.0f}) {
        layout.DrawOutline(g, {origin.x + dx, origin.y}, outer);
        layout.DrawOutline(g, {origin.x + dx, origin.y}, inner);
    }
    layout.Draw(g, origin, platform::Brush::Solid(WithOpacity(argb, opacity)));
}

}  // namespace skin_draw
