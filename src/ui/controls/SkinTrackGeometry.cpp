#include "ui/controls/SkinTrackGeometry.h"

#include <algorithm>
#include <cmath>

void SkinTrackGeometry::SetRange(int minimum, int maximum) {
    min_ = minimum;
    max_ = std::max(minimum, maximum);
}

void SkinTrackGeometry::SetLengths(int track, int thumb) {
    track_ = std::max(0, track);
    thumb_ = std::clamp(thumb, 0, track_);
}

int SkinTrackGeometry::Travel() const {
    return track_ - thumb_;
}

int SkinTrackGeometry::Clamp(int position) const {
    return std::clamp(position, min_, max_);
}

int SkinTrackGeometry::ThumbOffset(int position) const {
    const long long span = static_cast<long long>(max_) - min_;
    if (span <= 0 || Travel() <= 0) {
        return reversed_ ? Travel() : 0;
    }
    const long long along = static_cast<long long>(Clamp(position)) - min_;
    const auto offset = static_cast<int>(
        std::llround(static_cast<double>(along) * Travel() / static_cast<double>(span)));
    return reversed_ ? Travel() - offset : offset;
}

int SkinTrackGeometry::PositionAtOffset(int offset) const {
    const long long span = static_cast<long long>(max_) - min_;
    if (span <= 0 || Travel() <= 0) {
        return min_;
    }
    int along = std::clamp(offset, 0, Travel());
    if (reversed_) {
        along = Travel() - along;
    }
    const double value = min_ + static_cast<double>(along) * static_cast<double>(span) / Travel();
    return Clamp(static_cast<int>(std::llround(value)));
}

int SkinTrackGeometry::PositionAtCentre(int pixel) const {
    return PositionAtOffset(pixel - thumb_ / 2);
}
