#pragma once
// Drawing routines every skinned control shares: pictures in a rectangle by
// stretch mode, three- and nine-part stretching for bars and frames,
// opacity, glowing text, and the string-format values the skins use.
#include <cstdint>
#include <string>

#include "platform/draw/Graphics.h"
#include "platform/draw/Surface.h"
#include "platform/draw/TextLayout.h"

namespace skin_draw {

// Stretch modes of a picture in a rectangle.
constexpr int kNatural = 1;      // natural size, clipped to the rectangle
constexpr int kUniform = 2;      // fit inside, centred
constexpr int kUniformFill = 3;  // fill, cropping the centre of the picture
// Ends kept unscaled by three-part stretching.
constexpr int kThreePartEnd = 15;
// Opacity of a picture drawn disabled without a disabled picture of its own.
constexpr float kDisabledOpacity = 0.4f;

// String-format flags and trimming values of the skins.
constexpr int kFlagNoWrap = platform::TextFormat::kNoWrap;
constexpr int kFlagLineLimit = platform::TextFormat::kLineLimit;
constexpr int kTrimNone = 0;

void DrawPicture(platform::Graphics& g, const platform::Surface& picture,
                 const platform::RectF& dest, int mode, float opacity);
// The first and last 15 pixels along the axis unscaled, the middle
// stretched. Pictures or targets of 30 pixels or less along the axis are
// stretched whole: the middle would have no width (or a negative one).
void DrawThreePart(platform::Graphics& g, const platform::Surface& picture,
                   const platform::RectF& dest, bool vertical, float opacity);
// Corners unscaled, edges stretched along one axis, centre stretched; a
// plain stretch when either size is too small for two corners.
// A background in two bands, each three-part across: the picture's last
// band pixels drawn at their own height along dest's bottom, the rest of the
// picture stretched over what remains above. A band of 0 or less, or one
// not shorter than both the picture and dest, gives one three-part band.
void DrawBanded(platform::Graphics& g, const platform::Surface& picture,
                const platform::RectF& dest, int band, float opacity);
void DrawNinePart(platform::Graphics& g, const platform::Surface& picture,
                  const platform::RectF& dest, int corner, float opacity);

// (100 - percent) % as a factor; percent clamped to 0..100.
float OpacityForTransparency(int percent);
platform::Color WithOpacity(std::uint32_t argb, float opacity);

// Tags in angle brackets removed.
std::wstring StripMarkup(const std::wstring& text);
// The halo colour of glowing text in colour argb.
std::uint32_t GlowColour(std::uint32_t argb);
// A soft halo (radius 4) one pixel left and one right of the text, then
// the text itself on top; layout holds text, font, format and box.
void DrawGlowingText(platform::Graphics& g, platform::TextLayout& layout, platform::PointF origin,
                     std::uint32_t argb, float opacity);

}  // namespace skin_draw
