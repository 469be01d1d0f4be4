/*
 * Declares the button's own abstract operations: image setters for its background and content
 * pictures in each state, getters and setters for its check state, and the colours, position and
 * offsets of its text. Every member is pure virtual, so each button class implements them all.
 */
#pragma once
// The button's own operations. Image setters take a path (empty: no
// change), release the slot's picture, load through the image cache and
// throw CxSkinControlsException when the picture cannot be loaded.
#include <cstdint>
#include <string>

class IxSkinButton {
  public:
    virtual ~IxSkinButton() = default;
    // Sets the four selected-state pictures in one call: plain, pressed, hovered and disabled.
    virtual void SetPowerSkin(const std::wstring& selected, const std::wstring& selectedDown,
                              const std::wstring& selectedOver,
                              const std::wstring& selectedDisabled) = 0;
    // The content setters fill slots apart from the background ones set by SetNormalSkin and those
    // after it.
    virtual void SetContentSkin(const std::wstring& path) = 0;
    virtual void SetContentDownSkin(const std::wstring& path) = 0;
    virtual void SetContentOverSkin(const std::wstring& path) = 0;
    virtual void SetContentSelectedSkin(const std::wstring& path) = 0;
    virtual void SetContentDisableSkin(const std::wstring& path) = 0;
    virtual void SetNormalSkin(const std::wstring& path) = 0;
    virtual void SetOverSkin(const std::wstring& path) = 0;
    virtual void SetDisabledSkin(const std::wstring& path) = 0;
    virtual void SetDownSkin(const std::wstring& path) = 0;
    virtual void SetSelectedSkin(const std::wstring& path) = 0;
    virtual void SetSelectedOverSkin(const std::wstring& path) = 0;
    virtual void SetStretch(bool stretch) = 0;
    virtual int GetCheckState(int query) = 0;
    virtual void SetCheckState(int state) = 0;
    virtual bool GetCheck() = 0;
    // Unlike the other setters, SetCheck takes a flag for whether the control also redraws.
    virtual void SetCheck(bool checked, bool redraw) = 0;
    virtual void SetContentImageAlign(int align) = 0;
    virtual void SetCheckTooltip(const std::wstring& text) = 0;
    virtual void SetForegroundSelected(std::uint32_t argb) = 0;
    virtual void SetForegroundOver(std::uint32_t argb) = 0;
    virtual void SetForegroundDown(std::uint32_t argb) = 0;
    virtual void SetTextPosition(int position) = 0;
    virtual void SetTextLightingOver(bool on) = 0;
    virtual void SetTextOffsetX(int offset) = 0;
    virtual void SetTextOffsetY(int offset) = 0;
};
