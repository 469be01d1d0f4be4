/*
 * Declares the operations every control offers: creation inside a parent, background capture,
 * redraw, transforms, geometry, text, colours, font, tag, tooltip, cursor and enabling. All
 * members are pure virtual except Reserved2 and Reserved4, whose default bodies do nothing and
 * return 0, so an implementation need not override those two.
 */
#pragma once
// The operations every control offers the markup layer. Setters only store
// the value; the change shows at the next paint.
#include <cstdint>
#include <string>

#include "platform/ui/UiTypes.h"

// Forward declarations are enough here because both types are used only through pointers.
class CLayerWnd;
namespace platform {
class Graphics;
}

class IxSkinCtrl {
  public:
    virtual ~IxSkinCtrl() = default;
    virtual int Create(const platform::Rect& rect, CLayerWnd* parent, int id) = 0;
    virtual void Reserved2() {}
    // Copies the pixels under the control from source into the control's
    // own background picture.
    virtual void CaptureBackground(const platform::Graphics* source) = 0;
    virtual int Reserved4() { return 0; }
    virtual void Redraw() = 0;
    virtual void Refresh() = 0;
    // SetScale sets both axes at once, and SetScaleX and SetScaleY each set one.
    virtual void SetRotation(double degrees) = 0;
    virtual void SetScale(double x, double y) = 0;
    virtual void SetName(const std::wstring& name) = 0;
    virtual std::wstring GetName() = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual void SetText(const std::wstring& text) = 0;
    virtual void SetBackgroundColor(std::uint32_t argb) = 0;
    virtual void SetForeground(std::uint32_t argb) = 0;
    virtual void SetForegroundDisabled(std::uint32_t argb) = 0;
    virtual void SetFontSize(double size) = 0;
    virtual void SetFontStyle(int bits) = 0;
    virtual void SetFontFamily(const std::wstring& family) = 0;
    virtual void SetTag(const std::wstring& tag) = 0;
    virtual std::wstring GetTag() = 0;
    virtual void SetTooltip(const std::wstring& text) = 0;
    virtual void SetTransparency(int percent) = 0;
    virtual void SetTextAlignment(int alignment) = 0;
    virtual void SetLineAlignment(int alignment) = 0;
    virtual void SetScaleX(double x) = 0;
    virtual void SetScaleY(double y) = 0;
    virtual void SetCursor(int identifier, bool system) = 0;
    virtual void SetFreeze(bool frozen) = 0;
    // Unlike the setters that only store, Enable takes a flag for whether to redraw as well.
    virtual void Enable(bool enabled, bool redraw) = 0;
    virtual void SetClipAngle(int angle) = 0;
};
