#include "evaluation/views/ResultLayout.h"

namespace evaluation::views {
namespace {

// The area below the level gauge and the melody strip (which ends at 96),
// down to just above the lyrics, which the window draws from 260 down.
constexpr int kGraphTop = 110;
constexpr int kGraphBottom = 250;

}  // namespace

ResultLayout ResultLayout::For(bool large) {
    ResultLayout l;
    l.large = large;
    l.areaWidth = (large ? 1550 : 1024) - 4;
    l.areaHeight = (large ? 820 : 680) - 92;
    l.panelX = large ? 298 : 117;
    l.panelY = large ? 178 : 54;
    l.panelRight = large ? 1248 : 907;
    l.panelBottom = large ? 708 : 566;
    const auto x = static_cast<float>(l.panelX);
    const auto y = static_cast<float>(l.panelY);
    l.totalTitle = large ? platform::PointF{x + 40, y + 100} : platform::PointF{x + 10, y + 165};
    l.totalTitleSize = large ? 48 : 36;
    l.totalDigits = large ? platform::PointF{x + 160, y + 85} : platform::PointF{x + 100, y + 150};
    l.radarShift = large ? 125 : 0;
    l.radarCentre = {x + 590 + l.radarShift, y + 145};
    l.radarLabelSize = large ? 18 : 16;
    l.radarBackground = {x + (large ? 494 : 400), y};
    l.barLabelX = x + (large ? 45 : 95);
    l.barLabelStep = large ? 44 : 40;
    l.barLabelSize = large ? 22 : 16;
    l.barX = x + (large ? 145 : 180);
    l.barStep = large ? 45 : 41;
    l.barLength = large ? 610 : 485;
    l.barValueX = x + (large ? 775 : 670);
    l.barCountX = x + (large ? 827 : 702);
    l.barUnitX = x + (large ? 872 : 747);
    l.barTextSize = large ? 22 : 16;
    // The graph spans the area's width between the strip and the lyrics.
    l.graph = {0, kGraphTop, l.areaWidth, kGraphBottom};
    return l;
}

}  // namespace evaluation::views
