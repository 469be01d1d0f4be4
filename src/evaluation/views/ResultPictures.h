#pragma once
// The skin pictures of the result views, loaded once per layout from the
// program folder's "Skin/" (and "Skin/1550/" for the large layout's own
// pictures). A picture that fails to load stays null and is not drawn.
#include <array>
#include <memory>
#include <string>

#include "platform/draw/Graphics.h"
#include "platform/draw/Image.h"

namespace evaluation::views {

using Picture = std::shared_ptr<platform::Image>;

struct ResultPictures {
    // Pitch graph.
    Picture upWave, downWave, vibratoWave, arrow;
    Picture upSmall, downSmall, vibratoSmall, featuresBg, scoreLayer;
    // The area.
    Picture background, volume, recording;
    std::array<Picture, 8> waiting;
    // Result panels: "N0".."N9" then "NDot".
    std::array<Picture, 11> digits;
    Picture totalScoreBg, radarBg, scoreBg;

    static ResultPictures Load(const std::wstring& programFolder, bool large);
};

// The rectangle picture covers with its top-left corner at (x, y); empty
// for a null one.
platform::RectF PictureBox(const Picture& picture, float x, float y);

// Draws picture with its top-left corner at (x, y); nothing for a null one.
void DrawPicture(platform::Graphics& g, const Picture& picture, float x, float y,
                 float opacity = 1);

}  // namespace evaluation::views
