/*
 * Shows a cached picture, the control text and an optional border, and plays a picture of two or
 * more frames with a host timer that is re-armed for every frame. SetSkin swaps the picture but
 * starts playback only once the control is created; otherwise OnCreated or OnHostReady starts it.
 * StartAnimation never arms a second timer while one is running. OnTimer advances frame_, re-arms
 * the timer with the new frame's delay and redraws, and the destructor stops the timer.
 */
#include "ui/controls/CxSkinStatic2.h"

#include "karaoke/context/CxSkinControlsException.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/SkinDrawing.h"

namespace {
// A frame without a delay of its own stays this long.
constexpr int kDefaultFrameMs = 100;
}  // namespace

CxSkinStatic2::~CxSkinStatic2() {
    StopAnimation();
}

// An empty path leaves the current picture and animation untouched.
void CxSkinStatic2::SetSkin(const std::wstring& path) {
    if (path.empty()) {
        return;
    }
    // The timer is stopped and the picture dropped before loading, so a failed load throws with no
    // picture and no timer left.
    StopAnimation();
    picture_.reset();
    frame_ = 0;
    picture_ = CxSkinImageCache::Instance().Load(path);
    if (!picture_) {
        throw CxSkinControlsException(L"SetSkin: failed to load content image (" + path + L")!");
    }
    // Before creation nothing starts here; OnCreated starts the animation later.
    if (IsCreated()) {
        StartAnimation();
    }
}

void CxSkinStatic2::SetBorder(int width, std::uint32_t argb) {
    borderWidth_ = width;
    borderColour_ = argb;
}

CxSkinCtrl* CxSkinStatic2::Clone() {
    auto* copy = new CxSkinStatic2();
    CopyTo(copy);
    // The copy shares the loaded picture, while its frame and timer start from zero.
    copy->picture_ = picture_;
    copy->stretchMode_ = stretchMode_;
    copy->borderWidth_ = borderWidth_;
    copy->borderColour_ = borderColour_;
    return copy;
}

void CxSkinStatic2::OnCreated() {
    StartAnimation();
}

void CxSkinStatic2::OnHostReady() {
    StartAnimation();
    CxSkinCtrl::OnHostReady();
}

void CxSkinStatic2::StartAnimation() {
    // Only pictures of two or more frames animate, and a running timer (timer_ != 0) is kept.
    // Repeated calls from OnCreated and OnHostReady therefore never start a second timer.
    if (!picture_ || picture_->FrameCount() < 2 || timer_ != 0) {
        return;
    }
    // Without a host no timer starts and timer_ stays 0, so a later OnHostReady can try again.
    if (CLayerDialog* host = Host()) {
        // A frame delay of 0 or less falls back to kDefaultFrameMs, so a frame with delay 0 shows
        // for 100 ms.
        const int delay = picture_->FrameDelayMs(frame_);
        timer_ = host->StartTimer(this, static_cast<unsigned>(delay > 0 ? delay : kDefaultFrameMs));
    }
}

void CxSkinStatic2::StopAnimation() {
    if (timer_ != 0) {
        if (CLayerDialog* host = Host()) {
            host->StopTimer(timer_);
        }
        // timer_ is cleared even when there is no host to stop it, so StartAnimation can arm a new
        // one.
        timer_ = 0;
    }
}

void CxSkinStatic2::OnTimer(std::uintptr_t id) {
    if (id != timer_ || !picture_) {
        return;
    }
    // The frame wraps to 0 after the last one: with 4 frames, frame 3 becomes 0.
    frame_ = (frame_ + 1) % picture_->FrameCount();
    // Each frame stays for its own delay.
    StopAnimation();
    StartAnimation();
    Redraw();
}

void CxSkinStatic2::DrawControl(platform::Graphics& g) {
    const auto w = static_cast<float>(width_);
    const auto h = static_cast<float>(height_);
    const bool enabled = IsEnabledThroughAncestors();
    if (picture_) {
        const float opacity = enabled ? Opacity() : Opacity() * skin_draw::kDisabledOpacity;
        skin_draw::DrawPicture(g, picture_->Frame(frame_), {0, 0, w, h}, stretchMode_, opacity);
    }
    if (!text_.empty()) {
        DrawControlText(g, text_, {0, 0, w, h}, enabled ? foreground_ : foregroundDisabled_,
                        textLighting_ && enabled);
    }
    if (borderWidth_ > 0) {
        // The rectangle is inset by half the pen width so the stroke, centred on the path, stays
        // inside the control. Width 4 gives a rectangle from 2,2 of size w-4 by h-4.
        const float half = static_cast<float>(borderWidth_) / 2;
        platform::Path border;
        border.AddRect({half, half, w - 2 * half, h - 2 * half});
        g.DrawPath(border, platform::Pen{skin_draw::WithOpacity(borderColour_, Opacity()),
                                         static_cast<float>(borderWidth_)});
    }
}
