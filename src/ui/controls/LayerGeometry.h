/*
 * Integer rectangle helpers for the element tree, each a small inline function over
 * platform::Rect. Union and Area treat an empty rectangle as contributing nothing.
 */
#pragma once
// Rectangle arithmetic of the element tree (integer rectangles, right and
// bottom exclusive).
#include <algorithm>

#include "platform/draw/Graphics.h"
#include "platform/ui/UiTypes.h"

namespace layer {

inline bool IsEmpty(const platform::Rect& r) {
    return r.Empty();
}

inline platform::Rect Offset(const platform::Rect& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

inline bool Intersects(const platform::Rect& a, const platform::Rect& b) {
    return !platform::Intersect(a, b).Empty();
}

// An empty side is skipped rather than merged, so an empty rectangle at (0, 0) does not pull the
// union's corner to the origin.
inline platform::Rect Union(const platform::Rect& a, const platform::Rect& b) {
    if (IsEmpty(a)) {
        return b;
    }
    if (IsEmpty(b)) {
        return a;
    }
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Computed in 64 bits so that a large width times height cannot overflow int; empty rectangles
// give 0.
inline long long Area(const platform::Rect& r) {
    return IsEmpty(r) ? 0 : static_cast<long long>(r.Width()) * r.Height();
}

inline platform::RectF ToRectF(const platform::Rect& r) {
    return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.Width()),
            static_cast<float>(r.Height())};
}

}  // namespace layer
