/*
 * Drives a press-and-hold button with the host dialog's timers. A press starts a timer at the
 * initial period. The first tick replaces it with a timer at the faster repeat period, and every
 * tick clicks while the pointer is still over the button. Release, leaving the button and
 * destruction all end the sequence through Stop, which cancels the host timer and clears timer_.
 */
#include "ui/controls/CxSkinRepeatButton.h"

#include <algorithm>

#include "platform/ui/UiLoop.h"
#include "ui/controls/CLayerDialog.h"

namespace {
// Shared by every repeat button. SetKeyboardSettings clamps both values, so the periods below
// never go out of range.
int g_delay = 1;
int g_speed = 31;
}  // namespace

CxSkinRepeatButton::~CxSkinRepeatButton() {
    Stop();
}

void CxSkinRepeatButton::SetKeyboardSettings(int delay, int speed) {
    g_delay = std::clamp(delay, 0, 3);
    g_speed = std::clamp(speed, 0, 31);
}

unsigned CxSkinRepeatButton::InitialPeriodMs() {
    // Delay 0..3 gives 250, 500, 750 or 1000 ms; the default of 1 gives 500 ms.
    return static_cast<unsigned>(g_delay * 250 + 250);
}

unsigned CxSkinRepeatButton::RepeatPeriodMs() {
    // Speed 0..31 gives 400 down to 28 ms; for example, speed 31 gives 400 − 31 × 12 = 28 ms.
    return static_cast<unsigned>(400 - g_speed * 12);
}

CxSkinCtrl* CxSkinRepeatButton::Clone() {
    auto* copy = new CxSkinRepeatButton();
    CopyTo(copy);
    return copy;
}

void CxSkinRepeatButton::LButtonDown(std::uint32_t flags, int x, int y) {
    CxSkinButton2::LButtonDown(flags, x, y);
    // Stopping first means a second press never leaves an earlier timer running.
    Stop();
    if (CLayerDialog* host = Host()) {
        timer_ = host->StartTimer(this, InitialPeriodMs());
        firstTick_ = true;
    }
}

void CxSkinRepeatButton::LButtonUp(std::uint32_t flags, int x, int y) {
    Stop();
    CxSkinButton2::LButtonUp(flags, x, y);
}

void CxSkinRepeatButton::MouseLeave() {
    Stop();
    CxSkinButton2::MouseLeave();
}

void CxSkinRepeatButton::Stop() {
    // timer_ of 0 means idle, so Stop can be called any number of times.
    if (timer_ != 0) {
        if (CLayerDialog* host = Host()) {
            host->StopTimer(timer_);
        }
        timer_ = 0;
    }
}

bool CxSkinRepeatButton::PointerOver() {
    CLayerDialog* host = Host();
    platform::UiLoop* loop = host ? host->Loop() : nullptr;
    if (!loop) {
        return false;
    }
    const platform::Point screen = loop->CursorScreenPosition();
    const platform::Point window = host->ScreenOrigin();
    const CLayerWnd* parent = Parent();
    const platform::Point origin = parent ? parent->OffsetInRoot() : platform::Point{};
    // Takes the cursor from screen coordinates to the parent's: first subtract the window's screen
    // origin, then the parent's offset in the root, so it can be compared with the draw rectangle.
    return GetDrawRect().Contains({screen.x - window.x - origin.x, screen.y - window.y - origin.y});
}

void CxSkinRepeatButton::OnTimer(std::uintptr_t id) {
    // Ignores ticks for any other timer that the host delivers here.
    if (id != timer_) {
        return;
    }
    // A pointer dragged off the button ends the sequence without a click.
    if (!PointerOver()) {
        Stop();
        return;
    }
    if (firstTick_) {
        firstTick_ = false;
        Stop();
        if (CLayerDialog* host = Host()) {
            timer_ = host->StartTimer(this, RepeatPeriodMs());
        }
        // This tick clicks; the release that ends the sequence does not.
        SwallowNextClick();
    }
    if (listener_ && IsEnabledThroughAncestors()) {
        NotifyClick();
    }
}
