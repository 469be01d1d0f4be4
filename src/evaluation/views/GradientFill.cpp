/*
 * Builds straight colours from RGB and an opacity, and fills multi-stop linear gradients one pair
 * of stops at a time. Each piece is a two-colour linear brush over a strip that is snapped to
 * whole pixels.
 */
#include "evaluation/views/GradientFill.h"

#include <algorithm>
#include <cmath>

namespace evaluation::views {

platform::Color Rgba(int r, int g, int b, float opacity) {
    // The opacity is clamped and then scaled to 0..255, so 0.6 gives alpha 153. Each channel is
    // masked to its low 8 bits.
    const auto alpha =
        static_cast<std::uint32_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255));
    return platform::Color::Argb(alpha << 24 | static_cast<std::uint32_t>(r & 0xFF) << 16 |
                                 static_cast<std::uint32_t>(g & 0xFF) << 8 |
                                 static_cast<std::uint32_t>(b & 0xFF));
}

void FillGradient(platform::Graphics& g, const platform::RectF& rect, GradientDirection direction,
                  std::span<const GradientStop> stops) {
    const bool across = direction == GradientDirection::LeftToRight;
    const float start = across ? rect.x : rect.y;
    const float length = across ? rect.width : rect.height;
    // With fewer than two stops or an empty extent there is nothing to draw.
    if (stops.size() < 2 || length <= 0) {
        return;
    }
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        const float from = start + stops[i].offset * length;
        const float to = start + stops[i + 1].offset * length;
        // Inner boundaries are rounded so that neighbouring pieces meet on one pixel edge. The
        // first and last pieces keep the rectangle's exact edges; for example, a boundary at 39.7
        // becomes 40 for both neighbouring pieces.
        const float pieceFrom = i == 0 ? start : std::round(from);
        const float pieceTo = i + 2 == stops.size() ? start + length : std::round(to);
        // A piece that rounding leaves with no width is skipped.
        if (pieceTo <= pieceFrom) {
            continue;
        }
        const platform::RectF piece =
            across ? platform::RectF{pieceFrom, rect.y, pieceTo - pieceFrom, rect.height}
                   : platform::RectF{rect.x, pieceFrom, rect.width, pieceTo - pieceFrom};
        // The brush ends use the unrounded stop positions, so each colour falls exactly where its
        // stop lies; only the filled area is snapped.
        const platform::PointF a =
            across ? platform::PointF{from, rect.y} : platform::PointF{rect.x, from};
        const platform::PointF b =
            across ? platform::PointF{to, rect.y} : platform::PointF{rect.x, to};
        g.FillRect(piece, platform::Brush::Linear(a, b, stops[i].color, stops[i + 1].color));
    }
}

}  // namespace evaluation::views
