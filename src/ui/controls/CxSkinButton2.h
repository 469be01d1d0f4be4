#pragma once
// The skinned push button: background, content picture and text chosen by
// state (normal, hovered, pressed, disabled, checked), and its listener.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/draw/Image.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/IxSkinButton.h"
#include "ui/controls/IxSkinButtonListener.h"

class CxSkinButton2 : public CxSkinCtrl, public IxSkinButton {
  public:
    enum Slot {
        kNormal,
        kDown,
        kOver,
        kDisabled,
        kSelected,
        kSelectedDown,
        kSelectedOver,
        kSelectedDisabled,
        kContent,
        kContentDown,
        kContentOver,
        kContentSelected,
        kContentDisabled,
        kSlotCount
    };
    // Content picture alignment as drawing knows it.
    static constexpr int kAlignLeft = 1;
    static constexpr int kAlignRight = 3;
    static constexpr int kTextAfterContent = 3;

    CxSkinButton2();

    // ---- IxSkinButton ----
    void SetPowerSkin(const std::wstring& selected, const std::wstring& selectedDown,
                      const std::wstring& selectedOver,
                      const std::wstring& selectedDisabled) override;
    void SetContentSkin(const std::wstring& path) override;
    void SetContentDownSkin(const std::wstring& path) override;
    void SetContentOverSkin(const std::wstring& path) override;
    void SetContentSelectedSkin(const std::wstring& path) override;
    void SetContentDisableSkin(const std::wstring& path) override;
    void SetNormalSkin(const std::wstring& path) override;
    void SetOverSkin(const std::wstring& path) override;
    void SetDisabledSkin(const std::wstring& path) override;
    void SetDownSkin(const std::wstring& path) override;
    void SetSelectedSkin(const std::wstring& path) override;
    void SetSelectedOverSkin(const std::wstring& path) override;
    void SetStretch(bool stretch) override { stretch_ = stretch; }
    int GetCheckState(int query) override;
    void SetCheckState(int state) override;
    bool GetCheck() override { return checked_; }
    void SetCheck(bool checked, bool redraw) override;
    void SetContentImageAlign(int align) override;
    void SetCheckTooltip(const std::wstring& text) override { checkTooltip_ = text; }
    void SetForegroundSelected(std::uint32_t argb) override { selectedColour_ = argb; }
    void SetForegroundOver(std::uint32_t argb) override { overColour_ = argb; }
    void SetForegroundDown(std::uint32_t argb) override { downColour_ = argb; }
    void SetTextPosition(int position) override { textPosition_ = position; }
    void SetTextLightingOver(bool on) override { textLightingOver_ = on; }
    void SetTextOffsetX(int offset) override { textOffsetX_ = offset; }
    void SetTextOffsetY(int offset) override { textOffsetY_ = offset; }

    void SetListener(IxSkinButtonListener* listener) { listener_ = listener; }
    IxSkinButtonListener* Listener() const { return listener_; }
    std::shared_ptr<const platform::Image> Picture(Slot slot) const { return images_[slot]; }

    // ---- control ----
    CxSkinCtrl* Clone() override;
    void CopyTo(CxSkinCtrl* other) override;
    void SizeToText() override;
    int ContentTextGap() const override { return 2; }

    // ---- input ----
    void MouseMove(std::uint32_t flags, int x, int y) override;
    void LButtonDown(std::uint32_t flags, int x, int y) override;
    void LButtonUp(std::uint32_t flags, int x, int y) override;
    void LButtonDblClk(std::uint32_t flags, int x, int y) override;
    void RButtonUp(std::uint32_t flags, int x, int y) override;
    void MouseLeave() override;

    bool IsOver() const { return over_; }
    bool IsPressed() const { return pressed_; }

    // What a paint shows now: background, content picture, text colour and
    // whether the background is drawn faded for want of a disabled picture.
    struct Look {
        const platform::Image* background = nullptr;
        const platform::Image* content = nullptr;
        std::uint32_t textColour = 0;
        bool faded = false;
    };
    Look ChooseLook() const;

  protected:
    void DrawControl(platform::Graphics& g) override;
    // Loads path into slot; throws message (with the path) on failure.
    void LoadSlot(Slot slot, const std::wstring& path, const wchar_t* message);
    // The swallowed-click flag: the next release after a repeat sequence
    // reports nothing.
    void SwallowNextClick() { clickEnable_ = false; }
    bool ClickEnabled() const { return clickEnable_; }
    // Clears hovered and pressed and redraws.
    void Release();
    // Calls the click listener; nothing of this object may be used after.
    void NotifyClick();

    bool over_ = false;
    bool pressed_ = false;
    std::array<std::shared_ptr<const platform::Image>, kSlotCount> images_;
    int flag16_ = 1;
    int contentAlign_ = 2;
    std::wstring checkTooltip_;
    bool clickEnable_ = true;
    std::optional<std::uint32_t> selectedColour_, downColour_, overColour_;
    int textPosition_ = 1;
    bool textLightingOver_ = false;
    int textOffsetX_ = 0, textOffsetY_ = 0;
    bool checked_ = false;
    bool stretch_ = false;
    IxSkinButtonListener* listener_ = nullptr;
};
