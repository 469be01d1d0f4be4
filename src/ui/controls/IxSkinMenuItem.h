#pragma once
// One menu row's own operations. Flags as menus count them: a separator
// (2048), checked (8) or greyed out (2).
#include <cstdint>
#include <string>

class IxSkinMenuItem {
  public:
    static constexpr int kSeparator = 2048;
    static constexpr int kChecked = 8;
    static constexpr int kGrayed = 2;

    virtual ~IxSkinMenuItem() = default;
    virtual void SetFlags(int flags) = 0;
    virtual int GetFlags() = 0;
    virtual void SetValue(int value) = 0;
    virtual int GetValue() = 0;
    // Refused below 0.
    virtual void SetItemHeight(int height) = 0;
    virtual void SetTitleWidth(int width) = 0;
    // Row backgrounds for the normal and the hovered state.
    virtual void LoadImage(const std::wstring& normal, const std::wstring& hover) = 0;
    virtual void SetItemContentImage(const std::wstring& path) = 0;
    virtual void SetHoverColors(std::uint32_t background, std::uint32_t foreground) = 0;
};
