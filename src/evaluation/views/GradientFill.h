#pragma once
// A linear gradient of several stops across a rectangle, drawn as one
// two-colour gradient per pair of neighbouring stops, each on its own whole
// pixel columns (or rows) so that no seam shows between them.
#include <span>

#include "platform/draw/Graphics.h"

namespace evaluation::views {

struct GradientStop {
    float offset = 0;  // 0..1 along the rectangle, increasing
    platform::Color color;
};

enum class GradientDirection { LeftToRight, TopToBottom };

void FillGradient(platform::Graphics& g, const platform::RectF& rect, GradientDirection direction,
                  std::span<const GradientStop> stops);

// A straight colour from RGB and an opacity 0..1.
platform::Color Rgba(int r, int g, int b, float opacity = 1);

}  // namespace evaluation::views
