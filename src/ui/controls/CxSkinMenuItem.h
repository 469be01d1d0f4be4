#pragma once
// One row of a menu: text after a title column (a check mark lives there),
// per-state background colours or pictures, greyed and separator looks. It
// tells its menu when the pointer enters it and when it is clicked.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/draw/Image.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/IxSkinMenuItem.h"

class CxSkinMenu;

class CxSkinMenuItem : public CxSkinCtrl, public IxSkinMenuItem {
  public:
    static constexpr int kDefaultHeight = 28;
    static constexpr int kSeparatorHeight = 7;
    static constexpr int kDefaultTitleWidth = 26;

    explicit CxSkinMenuItem(CxSkinMenu* menu);

    // ---- IxSkinMenuItem ----
    void SetFlags(int flags) override { flags_ = flags; }
    int GetFlags() override { return flags_; }
    void SetValue(int value) override { value_ = value; }
    int GetValue() override { return value_; }
    void SetItemHeight(int height) override;
    void SetTitleWidth(int width) override;
    void LoadImage(const std::wstring& normal, const std::wstring& hover) override;
    void SetItemContentImage(const std::wstring& path) override;
    void SetHoverColors(std::uint32_t background, std::uint32_t foreground) override;
    std::uint32_t HoverBackground() const { return hoverBackground_; }
    std::uint32_t HoverForeground() const { return hoverForeground_; }

    bool IsSeparator() const { return (flags_ & kSeparator) != 0; }
    bool IsChoosable() const { return !IsSeparator() && (flags_ & kGrayed) == 0; }
    int ItemHeight() const { return IsSeparator() ? kSeparatorHeight : height_px_; }
    int TitleWidth() const { return titleWidth_; }
    // The text's size in the item's font.
    platform::SizeF MeasureTextSize() { return MeasureText(text_, 0); }
    void SetHot(bool hot);
    bool IsHot() const { return hot_; }

    void MouseMove(std::uint32_t flags, int x, int y) override;
    void LButtonUp(std::uint32_t flags, int x, int y) override;

  protected:
    void DrawControl(platform::Graphics& g) override;

  private:
    CxSkinMenu* menu_;
    int flags_ = 0;
    int value_ = 0;
    int height_px_ = kDefaultHeight;
    int titleWidth_ = kDefaultTitleWidth;
    std::shared_ptr<const platform::Image> normal_, hover_, content_;
    std::uint32_t hoverBackground_ = 0xFF3C6EB4;
    std::uint32_t hoverForeground_ = 0xFFFFFFFF;
    bool hot_ = false;
};
