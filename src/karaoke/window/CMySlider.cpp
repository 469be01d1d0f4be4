/*
 * Implements a horizontal slider with a position inside min_..max_ and a mouse drag. A press posts
 * kPressed and moves the thumb to the pointer. Each move that changes the position posts kChanged,
 * and the release posts kReleased. The slider's own address is the payload of every message, so
 * the receiver must check that the slider still exists. Drawing stretches the track over the full
 * width, stretches the fill up to ThumbX, and centres the thumb there.
 */
#include "karaoke/window/CMySlider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UiLoop.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CxSkinImageCache.h"

void CMySlider::SetPictures(const std::wstring& folder, const std::wstring& track,
                            const std::wstring& fill, const std::wstring& thumb,
                            const std::wstring& pressedThumb) {
    CxSkinImageCache& cache = CxSkinImageCache::Instance();
    track_ = cache.Load(folder + track + L".png");
    fill_ = cache.Load(folder + fill + L".png");
    thumb_ = cache.Load(folder + thumb + L".png");
    pressedThumb_ = cache.Load(folder + pressedThumb + L".png");
}

void CMySlider::SetRange(int minimum, int maximum) {
    min_ = minimum;
    max_ = maximum;
    // The upper bound is max(min_, max_), so clamp never gets an inverted range. With a range of
    // 10..5 the position is forced to 10.
    pos_ = std::clamp(pos_, min_, std::max(min_, max_));
    InvalidateRect(nullptr);
}

bool CMySlider::SetPos(int position) {
    // An empty or inverted range refuses every position.
    if (max_ <= min_ || position < min_ || position > max_) {
        return false;
    }
    if (pos_ != position) {
        pos_ = position;
        InvalidateRect(nullptr);
    }
    return true;
}

void CMySlider::Enable(bool enabled) {
    if (IsEnabledSelf() != enabled) {
        SetEnabledSelf(enabled);
        pressed_ = false;
        InvalidateRect(nullptr);
    }
}

int CMySlider::ThumbX() const {
    if (max_ <= min_) {
        return 0;
    }
    // With range 0..200, pos 50 and width 300, the share is 0.25 and the thumb sits at x = 75.
    const double share = static_cast<double>(pos_ - min_) / static_cast<double>(max_ - min_);
    return static_cast<int>(std::lround(share * rect_.Width()));
}

int CMySlider::PosFromX(int x) const {
    if (max_ <= min_ || rect_.Width() <= 0) {
        return min_;
    }
    // Dragging past either edge pins the value to min_ or max_. With width 300, x = 150 and range
    // 0..200, the result is 100.
    const double share = std::clamp(static_cast<double>(x) / rect_.Width(), 0.0, 1.0);
    return min_ + static_cast<int>(std::lround(share * (max_ - min_)));
}

void CMySlider::Draw(platform::Graphics& g, const platform::Rect*) {
    const float width = static_cast<float>(rect_.Width());
    const float height = static_cast<float>(rect_.Height());
    // Each picture keeps its own height, centred vertically, and is stretched horizontally to w. A
    // missing picture or a zero width draws nothing.
    const auto stretch = [&](const std::shared_ptr<const platform::Image>& image, float w) {
        if (!image || w <= 0) {
            return;
        }
        const platform::Surface& s = image->Frame(0);
        const float h = static_cast<float>(s.Height());
        g.DrawImage(s, {0, (height - h) / 2, w, h}, {0, 0, static_cast<float>(s.Width()), h});
    };
    stretch(track_, width);
    const int thumbX = ThumbX();
    stretch(fill_, static_cast<float>(thumbX));
    const std::shared_ptr<const platform::Image>& thumb =
        pressed_ && pressedThumb_ ? pressedThumb_ : thumb_;
    // A slider disabled through itself or any ancestor shows no thumb.
    if (thumb && IsEnabledThroughAncestors()) {
        const platform::Surface& s = thumb->Frame(0);
        g.DrawImage(s, thumbX - s.Width() / 2.0f, (height - s.Height()) / 2.0f);
    }
}

void CMySlider::Post(std::uint32_t message, bool inLParam) {
    CLayerDialog* host = Host();
    if (host == nullptr || host->Loop() == nullptr) {
        return;
    }
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    host->Loop()->Post(host->Window(), message, inLParam ? 0 : self,
                       inLParam ? static_cast<std::intptr_t>(self) : 0);
}

void CMySlider::MoveTo(int x) {
    const int position = PosFromX(x);
    // A position is posted only when it changes, so moving within the same value posts nothing.
    if (position != pos_ && SetPos(position)) {
        Post(kChanged, false);
    }
}

void CMySlider::LButtonDown(std::uint32_t, int x, int) {
    if (!IsEnabledThroughAncestors()) {
        return;
    }
    pressed_ = true;
    // kPressed is posted before the first move, so the receiver sees the press before any
    // kChanged.
    Post(kPressed, true);
    MoveTo(x);
    InvalidateRect(nullptr);
}

void CMySlider::MouseMove(std::uint32_t, int x, int) {
    if (pressed_) {
        MoveTo(x);
    }
}

void CMySlider::LButtonUp(std::uint32_t, int x, int) {
    if (!pressed_) {
        return;
    }
    MoveTo(x);
    // pressed_ is cleared only after the final move, so the release point still counts as a drag.
    pressed_ = false;
    InvalidateRect(nullptr);
    Post(kReleased, false);
}
