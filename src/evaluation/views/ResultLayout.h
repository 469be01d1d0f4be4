#pragma once
// The numbers of the lyric and result area in its two layouts: the normal
// one (window 1024 x 680) and the large one (1550 x 820, for screens of at
// least 1600 x 900).
#include "evaluation/views/GraphScale.h"
#include "platform/draw/Graphics.h"

namespace evaluation::views {

struct ResultLayout {
    bool large = false;
    int areaWidth = 0;   // the area: the window less 2 pixels left, right, top
    int areaHeight = 0;  // and 90 at the bottom
    // The result panels' origin and their right and bottom edges.
    int panelX = 0;
    int panelY = 0;
    int panelRight = 0;
    int panelBottom = 0;
    // Total score.
    platform::PointF totalTitle;
    float totalTitleSize = 0;
    platform::PointF totalDigits;
    // Radar (relative offsets already applied to the panel origin).
    platform::PointF radarCentre;
    float radarShift = 0;  // labels move right by this much
    float radarLabelSize = 0;
    platform::PointF radarBackground;
    // Feature bars.
    float barLabelX = 0;
    float barLabelStep = 0;
    float barLabelSize = 0;
    float barX = 0;
    float barStep = 0;
    float barLength = 0;
    float barValueX = 0;
    float barCountX = 0;
    float barUnitX = 0;
    float barTextSize = 0;
    // The pitch graph in the area (the window may place it elsewhere).
    GraphRect graph;

    static ResultLayout For(bool large);
};

}  // namespace evaluation::views
