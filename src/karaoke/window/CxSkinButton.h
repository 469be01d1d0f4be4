#pragma once
// The karaoke window's picture button: four pictures (normal, pressed,
// disabled, hover) and an optional second look of three (normal, pressed,
// hover) shown while the button is switched on. A click posts the command
// message with the button's id to its window.
#include <array>
#include <memory>
#include <string>

#include "platform/draw/Image.h"
#include "ui/controls/CLayerWnd.h"

class CxSkinButton : public CLayerWnd {
  public:
    enum Slot { kNormal, kDown, kDisabled, kOver };

    // Loads "<folder><base>.png", "_down", "_disabled" and "_over"; throws
    // CxSkinControlsException when the normal picture cannot be loaded. A
    // missing other picture falls back to the normal one.
    void SetPictures(const std::wstring& folder, const std::wstring& base);
    // One picture for all four states.
    void SetSinglePicture(const std::wstring& folder, const std::wstring& base);
    // The disabled picture of the first look: "<folder><name>.png".
    void SetDisabledPicture(const std::wstring& folder, const std::wstring& name);
    // The second look: "<base>.png", "_down", "_over".
    void SetSecondLook(const std::wstring& folder, const std::wstring& base);
    void SetOn(bool on);
    bool IsOn() const { return on_; }
    void Enable(bool enabled);
    bool IsEnabled() const { return IsEnabledSelf(); }
    // The slot drawn now (tests).
    Slot CurrentSlot() const;

    void Draw(platform::Graphics& g, const platform::Rect* clip) override;
    void MouseMove(std::uint32_t flags, int x, int y) override;
    void MouseLeave() override;
    void LButtonDown(std::uint32_t flags, int x, int y) override;
    void LButtonUp(std::uint32_t flags, int x, int y) override;
    bool IsContainer() const override { return false; }

  private:
    using Pictures = std::array<std::shared_ptr<const platform::Image>, 4>;
    static Pictures LoadSet(const std::wstring& folder, const std::wstring& base, bool single);
    Pictures first_;
    Pictures second_;
    bool hasSecond_ = false;
    bool on_ = false;
    bool over_ = false;
    bool pressed_ = false;
};
