/*
 * Implements a skinned push or check button built from picture slots: a background set (normal,
 * over, down, disabled and their selected variants) and a content picture set drawn on top, each
 * loaded through the shared image cache. Mouse handlers only update the over, pressed and checked
 * flags and redraw. ChooseLook turns those flags and the enabled state into one background, one
 * content picture and a text colour, which DrawControl lays out with the text. Clicks are reported
 * to the listener by the button's name, and a picture that fails to load throws
 * CxSkinControlsException.
 */
#include "ui/controls/CxSkinButton2.h"

#include <algorithm>
#include <cmath>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/CxSkinToolTip.h"
#include "ui/controls/SkinDrawing.h"

namespace {
// Gap between a left- or right-aligned content picture and the button's edge.
constexpr int kContentMargin = 3;
// Space between a left-aligned content picture and the start of the text.
constexpr int kTextAfterLeftContent = 5;
// Padding that SizeToText adds to the measured text width and height.
constexpr int kTextPadX = 6;
constexpr int kTextPadY = 4;
}  // namespace

CxSkinButton2::CxSkinButton2() {
    // Text starts line-limited; SizeToText switches to no-wrap when the button has no picture.
    SetStringFormatFlags(skin_draw::kFlagLineLimit);
}

// ---- pictures ----

void CxSkinButton2::LoadSlot(Slot slot, const std::wstring& path, const wchar_t* message) {
    // An empty path keeps whatever picture the slot already has.
    if (path.empty()) {
        return;
    }
    // The cache owns the picture; the slot only lets go of its reference.
    images_[slot].reset();
    images_[slot] = CxSkinImageCache::Instance().Load(path);
    // On failure the slot stays empty, and the first %s in the message becomes the path: "failed
    // (%s)" with path p.png reads "failed (p.png)".
    if (!images_[slot]) {
        std::wstring text = message;
        const std::size_t at = text.find(L"%s");
        if (at != std::wstring::npos) {
            text.replace(at, 2, path);
        }
        throw CxSkinControlsException(text);
    }
}

void CxSkinButton2::SetPowerSkin(const std::wstring& selected, const std::wstring& selectedDown,
                                 const std::wstring& selectedOver,
                                 const std::wstring& selectedDisabled) {
    // Each slot loads independently: empty paths are skipped, and a throw leaves earlier slots
    // already replaced.
    LoadSlot(kSelected, selected, L"SetPowerSkin: failed to load power skin (%s)!");
    LoadSlot(kSelectedDown, selectedDown, L"SetPowerSkin: failed to load down image (%s)!");
    LoadSlot(kSelectedOver, selectedOver, L"SetPowerSkin: failed to load over image (%s)!");
    LoadSlot(kSelectedDisabled, selectedDisabled,
             L"SetPowerSkin: failed to load disabled image (%s)!");
}

void CxSkinButton2::SetContentSkin(const std::wstring& path) {
    LoadSlot(kContent, path, L"SetContentSkin: failed to load content skin (%s)!");
}
void CxSkinButton2::SetContentDownSkin(const std::wstring& path) {
    LoadSlot(kContentDown, path, L"SetContentDownSkin: failed to load content down skin (%s)!");
}
void CxSkinButton2::SetContentOverSkin(const std::wstring& path) {
    LoadSlot(kContentOver, path, L"SetContentOverSkin: failed to load content over skin (%s)!");
}
void CxSkinButton2::SetContentSelectedSkin(const std::wstring& path) {
    LoadSlot(kContentSelected, path, L"SetContentSkin: failed to load content skin (%s)!");
}
void CxSkinButton2::SetContentDisableSkin(const std::wstring& path) {
    LoadSlot(kContentDisabled, path,
             L"SetContentDisableSkin: failed to load content disable skin (%s)!");
}
void CxSkinButton2::SetNormalSkin(const std::wstring& path) {
    LoadSlot(kNormal, path, L"SetNormalSkin: failed to load normal skin (%s)!");
}
void CxSkinButton2::SetOverSkin(const std::wstring& path) {
    LoadSlot(kOver, path, L"SetSkin: failed to load over image (%s)!");
}
void CxSkinButton2::SetDisabledSkin(const std::wstring& path) {
    LoadSlot(kDisabled, path, L"SetSkin: failed to load disabled image (%s)!");
}
void CxSkinButton2::SetDownSkin(const std::wstring& path) {
    LoadSlot(kDown, path, L"SetSkin: failed to load down image (%s)!");
}
void CxSkinButton2::SetSelectedSkin(const std::wstring& path) {
    LoadSlot(kSelected, path, L"SetPowerSkin: failed to load power skin (%s)!");
}
void CxSkinButton2::SetSelectedOverSkin(const std::wstring& path) {
    LoadSlot(kSelectedOver, path, L"SetPowerSkin: failed to load over image (%s)!");
}

// ---- check state ----

int CxSkinButton2::GetCheckState(int) {
    // The argument is ignored; only checked or not is reported.
    return checked_ ? 1 : 0;
}

void CxSkinButton2::SetCheckState(int state) {
    // Any nonzero state checks the button, and a change is redrawn.
    SetCheck(state != 0, true);
}

void CxSkinButton2::SetCheck(bool checked, bool redraw) {
    // An unchanged state does nothing, so there is no tooltip switch or redraw.
    if (checked == checked_) {
        return;
    }
    checked_ = checked;
    // The tooltip is swapped only when a separate checked tooltip was set.
    if (!checkTooltip_.empty()) {
        RegisterTooltip(checked_ ? checkTooltip_ : tooltip_);
    }
    if (redraw) {
        Redraw();
    }
}

void CxSkinButton2::SetContentImageAlign(int align) {
    // Values above 2 throw; any other value is stored, and DrawControl centres the picture unless
    // it is kAlignLeft or kAlignRight.
    if (align > 2) {
        throw CxSkinControlsException(
            platform::Format(L"SetContentImageAlign: nAlign is invalid (nAlign={})!", align));
    }
    contentAlign_ = align;
}

// ---- control ----

CxSkinCtrl* CxSkinButton2::Clone() {
    // Builds a default button and copies settings onto it.
    auto* copy = new CxSkinButton2();
    CopyTo(copy);
    return copy;
}

void CxSkinButton2::CopyTo(CxSkinCtrl* other) {
    CxSkinCtrl::CopyTo(other);
    // Button fields are copied only when the target is also a CxSkinButton2. The over, pressed and
    // checked state is not copied, and the copy reports to the same listener.
    if (auto* button = dynamic_cast<CxSkinButton2*>(other)) {
        // The copy holds the same picture handles as this button, so no picture is loaded again.
        button->images_ = images_;
        button->contentAlign_ = contentAlign_;
        button->checkTooltip_ = checkTooltip_;
        button->selectedColour_ = selectedColour_;
        button->downColour_ = downColour_;
        button->overColour_ = overColour_;
        button->textPosition_ = textPosition_;
        button->textLightingOver_ = textLightingOver_;
        button->textOffsetX_ = textOffsetX_;
        button->textOffsetY_ = textOffsetY_;
        button->stretch_ = stretch_;
        button->listener_ = listener_;
    }
}

void CxSkinButton2::SizeToText() {
    const platform::SizeF text = MeasureText(GetText(), 0);
    // Text sizes are rounded up: a 40.2 by 15.1 text gives 41 by 16.
    const int tw = static_cast<int>(std::ceil(text.width));
    const int th = static_cast<int>(std::ceil(text.height));
    const platform::Image* picture = images_[kNormal].get();
    if (!picture) {
        // Without a picture: 41 + 6 by 16 + 4, that is 47 by 20.
        width_ = tw + kTextPadX;
        height_ = th + kTextPadY;
        // The text is no longer clipped.
        SetStringFormatFlags(skin_draw::kFlagNoWrap);
        SetStringTrimming(skin_draw::kTrimNone);
    } else if (textPosition_ == kTextAfterContent) {
        // Picture and text side by side: a 60 by 24 picture gives 101 by 24, and the text height
        // does not count.
        width_ = picture->Width() + tw;
        height_ = picture->Height();
    } else {
        // Text over the picture: the larger of each, so 60 by 24 against 47 by 20 stays 60 by 24.
        width_ = std::max(picture->Width(), tw + kTextPadX);
        height_ = std::max(picture->Height(), th + kTextPadY);
    }
    SetRect(LogicalRect(), false);
}

// ---- input ----

void CxSkinButton2::MouseMove(std::uint32_t, int, int) {
    // A button that is disabled, or under a disabled ancestor, ignores moves entirely, cursor
    // included.
    if (!IsEnabledThroughAncestors()) {
        return;
    }
    ApplyCursor(true);
    // Redraws only on entry, not on every move.
    if (!over_) {
        over_ = true;
        SetHovered(true);
        Redraw();
    }
}

void CxSkinButton2::LButtonDown(std::uint32_t flags, int x, int y) {
    // Base handling runs before the pressed look is set.
    CxSkinCtrl::LButtonDown(flags, x, y);
    pressed_ = true;
    Redraw();
}

// Shared reset of the hover and press look after a button-up.
void CxSkinButton2::Release() {
    over_ = false;
    pressed_ = false;
    SetHovered(false);
    Redraw();
}

void CxSkinButton2::NotifyClick() {
    // The call reads only locals, so nothing of this button is touched once the listener runs.
    IxSkinButtonListener* listener = listener_;
    const std::wstring name = GetName();
    listener->OnClick(name);
}

void CxSkinButton2::LButtonUp(std::uint32_t, int x, int y) {
    // The look is reset on every release, even when the click is swallowed or lands outside.
    Release();
    // A cleared clickEnable_ swallows exactly one release and re-arms itself.
    if (!clickEnable_) {
        clickEnable_ = true;
        return;
    }
    // A click counts only when the release is inside the button, the button is enabled, and a
    // listener exists.
    if (ContainsLocal(x, y) && IsEnabledThroughAncestors() && listener_) {
        NotifyClick();
    }
}

void CxSkinButton2::LButtonDblClk(std::uint32_t, int x, int y) {
    if (ContainsLocal(x, y) && IsEnabledThroughAncestors() && listener_) {
        IxSkinButtonListener* listener = listener_;
        const std::wstring name = GetName();
        listener->OnDoubleClick(name);
    }
}

void CxSkinButton2::RButtonUp(std::uint32_t, int x, int y) {
    // A right release clears pressed without redrawing.
    pressed_ = false;
    if (ContainsLocal(x, y) && IsEnabledThroughAncestors() && listener_) {
        IxSkinButtonListener* listener = listener_;
        const std::wstring name = GetName();
        listener->OnRightClick(name);
    }
}

void CxSkinButton2::MouseLeave() {
    CxSkinCtrl::MouseLeave();
    // Redraws only when there was a hover or press look to remove; the cursor is reset either way.
    if (over_ || pressed_) {
        over_ = false;
        pressed_ = false;
        Redraw();
    }
    ApplyCursor(false);
}

// ---- drawing ----

CxSkinButton2::Look CxSkinButton2::ChooseLook() const {
    // Each pick keeps the previous choice when a slot is empty, so looks fall back layer by layer
    // to the normal pictures.
    const auto pick = [&](Slot slot, const platform::Image* otherwise) {
        return images_[slot] ? images_[slot].get() : otherwise;
    };
    Look look;
    look.background = images_[kNormal].get();
    look.content = images_[kContent].get();
    look.textColour = foreground_;
    // Checked buttons start from the selected pictures.
    if (checked_) {
        look.background = pick(kSelected, look.background);
        look.content = pick(kContentSelected, look.content);
    }
    if (IsEnabledThroughAncestors()) {
        if (pressed_) {
            // A checked button pressed shows its selected-down picture when it has one.
            look.background = pick(kDown, look.background);
            if (checked_) {
                look.background = pick(kSelectedDown, look.background);
            }
            look.content = pick(kContentDown, look.content);
            look.textColour = downColour_.value_or(look.textColour);
        } else if (over_) {
            // A checked button under the mouse with no selected-over picture keeps its selected
            // background, or the normal one when that is missing too.
            look.background = pick(checked_ ? kSelectedOver : kOver, look.background);
            look.content = pick(kContentOver, look.content);
            look.textColour = overColour_.value_or(look.textColour);
        }
        // The selected colour wins over the down and over colours while checked.
        if (checked_ && selectedColour_) {
            look.textColour = *selectedColour_;
        }
    } else {
        const Slot disabled = checked_ ? kSelectedDisabled : kDisabled;
        // With no disabled picture, the regular one is reused and marked faded.
        look.faded = !images_[disabled];
        look.background = pick(disabled, look.background);
        look.content = pick(kContentDisabled, look.content);
        look.textColour = foregroundDisabled_;
    }
    return look;
}

void CxSkinButton2::DrawControl(platform::Graphics& g) {
    const Look look = ChooseLook();
    const float opacity = Opacity();
    const auto w = static_cast<float>(width_);
    const auto h = static_cast<float>(height_);
    if (look.background) {
        // Faded looks multiply the control's opacity by kDisabledOpacity.
        const float alpha = look.faded ? opacity * skin_draw::kDisabledOpacity : opacity;
        // Stretched backgrounds are drawn in three parts and others as one picture, both filling
        // the control.
        if (stretch_) {
            skin_draw::DrawThreePart(g, look.background->Frame(0), {0, 0, w, h}, false, alpha);
        } else {
            skin_draw::DrawPicture(g, look.background->Frame(0), {0, 0, w, h}, 0, alpha);
        }
    }
    platform::RectF textRect{0, 0, w, h};
    if (look.content) {
        const auto cw = static_cast<float>(look.content->Width());
        const auto ch = static_cast<float>(look.content->Height());
        // Centred by default: with width 100 and a 20-wide picture, x is 40 and the text keeps the
        // whole width.
        float x = (w - cw) / 2;
        // Left alignment puts the picture at 3, and the text then starts at 25.
        if (contentAlign_ == kAlignLeft) {
            x = kContentMargin;
            textRect.x = cw + kTextAfterLeftContent;
        } else if (contentAlign_ == kAlignRight) {
            x = w - kContentMargin - cw;
            textRect.width = x;
        }
        // Text placed after the picture starts past it by ContentTextGap, whatever the alignment.
        if (textPosition_ == kTextAfterContent) {
            textRect.x = x + cw + static_cast<float>(ContentTextGap());
        }
        // Trims the text width by its start: the left case gives 100 - 25 = 75.
        textRect.width = std::min(textRect.width, w) - (textRect.x > 0 ? textRect.x : 0);
        // The picture is centred vertically, rounded to a whole pixel.
        g.DrawImage(look.content->Frame(0), x, std::round((h - ch) / 2), opacity);
    }
    // Without text the drawing ends after the pictures.
    if (text_.empty()) {
        return;
    }
    // Text offsets shift the box after layout.
    textRect.x += static_cast<float>(textOffsetX_);
    textRect.y += static_cast<float>(textOffsetY_);
    // Glow applies only when enabled: always with textLighting_, or with textLightingOver_ while
    // hovered.
    const bool glow =
        IsEnabledThroughAncestors() && (textLighting_ || (textLightingOver_ && over_));
    DrawControlText(g, text_, textRect, look.textColour, glow);
}
