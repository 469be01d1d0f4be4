/*
 * Computes positions for the result views from shown values. Each value first passes through
 * DisplayValue, then becomes the gauge needle's end, a radar corner or a row of score digit
 * pictures. Overlaps tests rectangles against a paint's clip.
 */
#include "evaluation/views/ResultGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace evaluation::views {
namespace {

float Radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

}  // namespace

float DisplayValue(float value) {
    // Checked first because std::clamp would pass NaN through unchanged.
    if (std::isnan(value)) {
        return 0;
    }
    return std::clamp(value, 0.0f, 100.0f);
}

float NeedleAngleDegrees(float level) {
    // Level 0 gives 50 degrees, 50 gives 90 (straight up) and 100 gives 130: an 80-degree sweep
    // centred on the vertical.
    return DisplayValue(level) / 100 * 80 - 40 + 90;
}

platform::PointF NeedleEnd(float level) {
    const float theta = Radians(NeedleAngleDegrees(level));
    // Both terms are subtracted, so the end lies above the pivot in screen coordinates; at 90
    // degrees cos is 0 and the needle points straight up, while at 50 degrees it leans left.
    return {kNeedlePivot.x - kNeedleLength * std::cos(theta),
            kNeedlePivot.y - kNeedleLength * std::sin(theta)};
}

platform::PointF RadarCorner(platform::PointF centre, int axis, float value) {
    const float radius = DisplayValue(value) * kRadarRadius / 100;
    // For a non-negative axis the modulo keeps the index within 0..4; e.g. axis 5 uses axis 0's
    // angle.
    const float angle = Radians(kRadarAngles[static_cast<std::size_t>(axis % kRadarAxes)]);
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

ScoreGlyphs TotalScoreGlyphs(float total, platform::PointF start) {
    // The value is limited first, so the text is never longer than "100.00"
    // and every character has a picture.
    char text[16];
    // e.g. 87.456 becomes "87.46", five glyphs, and 100 becomes "100.00", six, within the eight
    // slots.
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(DisplayValue(total)));
    ScoreGlyphs out;
    float x = start.x;
    for (const char* c = text; *c != '\0' && out.count < static_cast<int>(out.glyphs.size()); ++c) {
        const bool dot = *c == '.';
        const int picture = dot ? kDotPicture : *c - '0';
        out.glyphs[static_cast<std::size_t>(out.count++)] = {
            picture, {x, start.y + (dot ? kDotDrop : 0.0f)}};
        // Each glyph moves x by its own width: a point by 31, a digit 1 by 47.
        x += static_cast<float>(kGlyphAdvance[static_cast<std::size_t>(picture)]);
    }
    return out;
}

bool Overlaps(const platform::RectF& a, const platform::RectF& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

}  // namespace evaluation::views
