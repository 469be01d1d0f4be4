#pragma once
// Positions the result views compute from values: the level gauge's
// needle, the radar's corners and the total score's digit pictures.
#include <array>

#include "platform/draw/Graphics.h"

namespace evaluation::views {

// A value as the panels show it: 0 for NaN, else limited to 0..100.
float DisplayValue(float value);

// Level gauge: the needle from the pivot at angle (level / 100 x 80 - 40 +
// 90) degrees, 25 pixels long; the level is limited to 0..100.
inline constexpr platform::PointF kNeedlePivot{67, 87};
inline constexpr float kNeedleLength = 25;
float NeedleAngleDegrees(float level);
platform::PointF NeedleEnd(float level);

// Radar: five axes (pitch, stability, performance, vibrato, portamento) at
// screen angles clockwise from the top; a corner lies value x 115 / 100
// from the centre.
inline constexpr int kRadarAxes = 5;
inline constexpr float kRadarRadius = 115;
inline constexpr std::array<float, kRadarAxes> kRadarAngles{-90, -18, 54, 126, 198};
platform::PointF RadarCorner(platform::PointF centre, int axis, float value);

// The total score as pictures: "%.2f" of the shown value, one glyph per
// character; picture 0..9 for a digit, kDotPicture for the point, which sits
// 45 pixels lower than the digits. Each glyph advances by its own width.
inline constexpr int kDotPicture = 10;
inline constexpr float kDotDrop = 45;
inline constexpr std::array<int, 11> kGlyphAdvance{61, 47, 62, 61, 64, 61, 61, 60, 61, 61, 31};
struct ScoreGlyph {
    int picture = 0;
    platform::PointF at;
};
struct ScoreGlyphs {
    std::array<ScoreGlyph, 8> glyphs{};
    int count = 0;
};
ScoreGlyphs TotalScoreGlyphs(float total, platform::PointF start);

// Whether two rectangles share some area: a part outside the area a paint
// may change is not drawn.
bool Overlaps(const platform::RectF& a, const platform::RectF& b);

}  // namespace evaluation::views
