#pragma once
// The operations of a picture or text block.
#include <cstdint>
#include <string>

class IxSkinStatic {
  public:
    virtual ~IxSkinStatic() = default;
    // The content picture; an animated GIF plays. Throws when it cannot be
    // loaded.
    virtual void SetSkin(const std::wstring& path) = 0;
    // 1 natural, 2 uniform, 3 uniform to fill, other: stretch.
    virtual void SetStretchMode(int mode) = 0;
    virtual void SetBorder(int width, std::uint32_t argb) = 0;
    virtual void SetTextLighting(bool on) = 0;
    virtual void SetTextMarkup(bool on) = 0;
    virtual void SetAntiAlias(bool on) = 0;
};
