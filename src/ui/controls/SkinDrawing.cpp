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
    if (!picture.Valid() || dest.width <= 0 || dest.height <= 0) {
        return;
    }
    const auto pw = static_cast<float>(picture.Width());
    const auto ph = static_cast<float>(picture.Height());
    switch (mode) {
        case kNatural: {
            const float w = std::min(pw, dest.width);
            const float h = std::min(ph, dest.height);
            g.DrawImage(picture, {dest.x, dest.y, w, h}, {0, 0, w, h}, opacity);
            return;
        }
        case kUniform: {
            const float scale = std::min(dest.width / pw, dest.height / ph);
            const float w = pw * scale, h = ph * scale;
            g.DrawImage(picture,
                        {dest.x + (dest.width - w) / 2, dest.y + (dest.height - h) / 2, w, h},
                        WholeOf(picture), opacity);
            return;
        }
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

void DrawThreePart(platform::Graphics& g, const platform::Surface& picture, const RectF& dest,
                   bool vertical, float opacity) {
    if (!picture.Valid()) {
        return;
    }
    const auto pw = static_cast<float>(picture.Width());
    const auto ph = static_cast<float>(picture.Height());
    const float e = kThreePartEnd;
    const float pictureLength = vertical ? ph : pw;
    const float targetLength = vertical ? dest.height : dest.width;
    if ((pw == dest.width && ph == dest.height) || pictureLength <= 2 * e ||
        targetLength <= 2 * e) {
        g.DrawImage(picture, dest, WholeOf(picture), opacity);
        return;
    }
    if (vertical) {
        g.DrawImage(picture, {dest.x, dest.y, dest.width, e}, {0, 0, pw, e}, opacity);
        g.DrawImage(picture, {dest.x, dest.y + e, dest.width, dest.height - 2 * e},
                    {0, e, pw, ph - 2 * e}, opacity);
        g.DrawImage(picture, {dest.x, dest.y + dest.height - e, dest.width, e}, {0, ph - e, pw, e},
                    opacity);
    } else {
        g.DrawImage(picture, {dest.x, dest.y, e, dest.height}, {0, 0, e, ph}, opacity);
        g.DrawImage(picture, {dest.x + e, dest.y, dest.width - 2 * e, dest.height},
                    {e, 0, pw - 2 * e, ph}, opacity);
        g.DrawImage(picture, {dest.x + dest.width - e, dest.y, e, dest.height}, {pw - e, 0, e, ph},
                    opacity);
    }
}

void DrawNinePart(platform::Graphics& g, const platform::Surface& picture, const RectF& dest,
                  int corner, float opacity) {
    if (!picture.Valid()) {
        return;
    }
    const auto pw = static_cast<float>(picture.Width());
    const auto ph = static_cast<float>(picture.Height());
    const auto c = static_cast<float>(corner);
    if (c <= 0 || pw <= 2 * c || ph <= 2 * c || dest.width <= 2 * c || dest.height <= 2 * c) {
        g.DrawImage(picture, dest, WholeOf(picture), opacity);
        return;
    }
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

float OpacityForTransparency(int percent) {
    return static_cast<float>(100 - std::clamp(percent, 0, 100)) / 100.0f;
}

platform::Color WithOpacity(std::uint32_t argb, float opacity) {
    const auto a = static_cast<std::uint32_t>(
        std::lround(static_cast<float>((argb >> 24) & 0xFF) * std::clamp(opacity, 0.0f, 1.0f)));
    return platform::Color::Argb((a << 24) | (argb & 0xFFFFFF));
}

platform::TextFormat MakeFormat(int alignment, int lineAlignment, int trimming, int flags) {
    const auto align = [](int v) {
        switch (v) {
            case 1:
                return platform::TextFormat::Align::Center;
            case 2:
                return platform::TextFormat::Align::Far;
            default:
                return platform::TextFormat::Align::Near;
        }
    };
    platform::TextFormat format;
    format.align = align(alignment);
    format.lineAlign = align(lineAlignment);
    format.wrap = (flags & kFlagNoWrap) == 0;
    format.ellipsis = trimming >= kTrimEllipsisCharacter;
    return format;
}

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

std::uint32_t GlowColour(std::uint32_t argb) {
    // A light, translucent version of the text colour.
    const auto lighten = [](std::uint32_t channel) { return (channel + 255) / 2; };
    const std::uint32_t r = lighten((argb >> 16) & 0xFF);
    const std::uint32_t gg = lighten((argb >> 8) & 0xFF);
    const std::uint32_t b = lighten(argb & 0xFF);
    return 0x50000000u | (r << 16) | (gg << 8) | b;
}

void DrawGlowingText(platform::Graphics& g, const std::wstring& text, const platform::Font& font,
                     const RectF& rect, std::uint32_t argb, const platform::TextFormat& format,
                     float opacity) {
    constexpr float kRadius = 4;
    constexpr int kDirections = 8;
    const platform::Brush halo = platform::Brush::Solid(WithOpacity(GlowColour(argb), opacity));
    for (float centre : {-1.0f, 1.0f}) {
        for (float radius : {kRadius / 2, kRadius}) {
            for (int i = 0; i < kDirections; ++i) {
                const double angle = 2 * M_PI * i / kDirections;
                const auto dx = static_cast<float>(centre + radius * std::cos(angle));
                const auto dy = static_cast<float>(radius * std::sin(angle));
                g.DrawText(text, font, {rect.x + dx, rect.y + dy, rect.width, rect.height}, halo,
                           format);
            }
        }
    }
    g.DrawText(text, font, rect, platform::Brush::Solid(WithOpacity(argb, opacity)), format);
}

}  // namespace skin_draw
