/*
 * Draws a skinned picture button and turns a press and release on it into a command. LoadSet fills
 * four-picture sets from the shared skin image cache. The mouse handlers keep the hover and press
 * flags and ask for a redraw. Draw picks a slot through CurrentSlot, picks the look from the on
 * flag, and stretches the picture's first frame over the whole button. LButtonUp posts the command
 * message with the button's id through the host dialog's loop.
 */
#include "karaoke/window/CxSkinButton.h"

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/ui/UiLoop.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CxSkinImageCache.h"

namespace {
// Indexed by Slot, so the order must match the enum: kNormal has no suffix, then kDown, kDisabled
// and kOver.
constexpr const wchar_t* kSuffixes[] = {L"", L"_down", L"_disabled", L"_over"};
}

CxSkinButton::Pictures CxSkinButton::LoadSet(const std::wstring& folder, const std::wstring& base,
                                             bool single) {
    Pictures set;
    CxSkinImageCache& cache = CxSkinImageCache::Instance();
    // The normal picture is required, because every other slot falls back to it.
    set[kNormal] = cache.Load(folder + base + L".png");
    if (!set[kNormal]) {
        throw CxSkinControlsException(L"Failed to load picture " + folder + base + L".png.");
    }
    // Covers slots kDown to kOver. In single mode nothing is loaded, so all three copy the normal
    // picture; for base "play" the down slot would otherwise load "play_down.png".
    for (int slot = kDown; slot <= kOver; ++slot) {
        set[slot] = single ? nullptr : cache.Load(folder + base + kSuffixes[slot] + L".png");
        if (!set[slot]) {
            // After LoadSet returns, no slot is empty.
            set[slot] = set[kNormal];
        }
    }
    return set;
}

void CxSkinButton::SetPictures(const std::wstring& folder, const std::wstring& base) {
    first_ = LoadSet(folder, base, false);
    InvalidateRect(nullptr);
}

void CxSkinButton::SetSinglePicture(const std::wstring& folder, const std::wstring& base) {
    first_ = LoadSet(folder, base, true);
    InvalidateRect(nullptr);
}

// If the load fails, the previous disabled picture stays. No redraw is requested here.
void CxSkinButton::SetDisabledPicture(const std::wstring& folder, const std::wstring& name) {
    if (auto picture = CxSkinImageCache::Instance().Load(folder + name + L".png")) {
        first_[kDisabled] = std::move(picture);
    }
}

void CxSkinButton::SetSecondLook(const std::wstring& folder, const std::wstring& base) {
    second_ = LoadSet(folder, base, false);
    // Draw never picks the second look while disabled, so this slot is never shown.
    second_[kDisabled] = nullptr;  // the second look has no disabled picture
    hasSecond_ = true;
}

void CxSkinButton::SetOn(bool on) {
    if (on_ != on) {
        on_ = on;
        InvalidateRect(nullptr);
    }
}

void CxSkinButton::Enable(bool enabled) {
    // Hover and press are cleared so that a re-enabled button does not start drawn as pressed or
    // hovered.
    if (IsEnabledSelf() != enabled) {
        SetEnabledSelf(enabled);
        over_ = pressed_ = false;
        InvalidateRect(nullptr);
    }
}

CxSkinButton::Slot CxSkinButton::CurrentSlot() const {
    // A disabled ancestor wins over everything else. After that, pressed wins over hover.
    if (!IsEnabledThroughAncestors()) {
        return kDisabled;
    }
    return pressed_ ? kDown : over_ ? kOver : kNormal;
}

void CxSkinButton::Draw(platform::Graphics& g, const platform::Rect*) {
    const Slot slot = CurrentSlot();
    // The disabled state always shows the first look's disabled picture.
    const Pictures& set = (on_ && hasSecond_ && slot != kDisabled) ? second_ : first_;
    // An empty slot falls back to normal. A set that was never loaded has no normal picture, and
    // nothing is drawn.
    const std::shared_ptr<const platform::Image>& picture = set[slot] ? set[slot] : set[kNormal];
    if (!picture) {
        return;
    }
    const platform::Surface& frame = picture->Frame(0);
    g.DrawImage(frame,
                {0, 0, static_cast<float>(rect_.Width()), static_cast<float>(rect_.Height())},
                {0, 0, static_cast<float>(frame.Width()), static_cast<float>(frame.Height())});
}

void CxSkinButton::MouseMove(std::uint32_t, int, int) {
    if (!over_) {
        over_ = true;
        InvalidateRect(nullptr);
    }
}

void CxSkinButton::MouseLeave() {
    if (over_ || pressed_) {
        over_ = pressed_ = false;
        InvalidateRect(nullptr);
    }
}

void CxSkinButton::LButtonDown(std::uint32_t, int, int) {
    pressed_ = true;
    InvalidateRect(nullptr);
}

void CxSkinButton::LButtonUp(std::uint32_t, int x, int y) {
    // A click needs a press on this button and a release inside it, in local coordinates. With a
    // width of 100, x = 100 is already outside.
    const bool click = pressed_ && x >= 0 && y >= 0 && x < rect_.Width() && y < rect_.Height();
    pressed_ = false;
    InvalidateRect(nullptr);
    CLayerDialog* host = Host();
    // No command is posted without a host window and loop, or when the button or an ancestor is
    // disabled at release.
    if (click && IsEnabledThroughAncestors() && host != nullptr && host->Loop() != nullptr) {
        host->Loop()->Post(host->Window(), platform::msg::kCommand,
                           static_cast<std::uintptr_t>(GetId()));
    }
}
