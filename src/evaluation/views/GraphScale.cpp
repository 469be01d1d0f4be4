/*
 * Maps times and pitch codes to pixels: the horizontal scale is fixed at construction from width
 * and span, SetPosition moves the time origin, and the range places the codes vertically.
 */
#include "evaluation/views/GraphScale.h"

#include <algorithm>

namespace evaluation::views {

GraphScale::GraphScale(const GraphRect& rect, int spanMs)
    : rect_(rect), spanMs_(spanMs > 0 ? spanMs : kGraphSpanMs) {
    // Width 800 over 8000 ms gives 160 sixteenths per 100 ms, which is 10 pixels per 100 ms.
    scale_ =
        static_cast<int>(static_cast<std::int64_t>(std::max(rect.Width(), 0)) * 1600 / spanMs_);
}

int GraphScale::RangeFor(int highestCode) {
    if (highestCode < kLowestNote) {
        return kMinimumRange;
    }
    return std::max(highestCode + kRangeHeadroom, kMinimumRange);
}

void GraphScale::SetPosition(int positionMs) {
    // With 8000 ms at width 800, X(position) is (4000 × 160 / 100) / 16 = 400 pixels from the left
    // edge.
    originMs_ = positionMs - spanMs_ / 2;
}

float GraphScale::X(int timeMs) const {
    // 64-bit so that a long song at a wide graph cannot overflow.
    const std::int64_t sixteenths = (static_cast<std::int64_t>(timeMs) - originMs_) * scale_ / 100;
    return static_cast<float>(sixteenths) / 16.0f + static_cast<float>(rect_.left);
}

float GraphScale::Y(float code) const {
    // The top code, range - 2, lands exactly on the rectangle's top: (-2 + 186) × height / 184
    // equals the height.
    return static_cast<float>(rect_.bottom) -
           (code - static_cast<float>(range_) + kBottomBelowRange) * CodeHeight(1);
}

float GraphScale::CodeHeight(float codes) const {
    return codes * static_cast<float>(rect_.Height()) / kCodesShown;
}

}  // namespace evaluation::views
