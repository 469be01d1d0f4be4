#pragma once
// A pop-up menu's own operations. Items are found by name; unknown names
// and refused values throw CxSkinControlsException.
#include <string>

#include "platform/ui/UiTypes.h"

class IxSkinMenuListener;

class IxSkinMenu {
  public:
    virtual ~IxSkinMenu() = default;
    virtual void AddItem(const std::wstring& name, const std::wstring& text, int flags,
                         int value) = 0;
    virtual void AddSeparator() = 0;
    virtual int GetItemCount() = 0;
    virtual void EnableItem(const std::wstring& name, bool enabled) = 0;
    virtual void CheckItem(const std::wstring& name, bool checked) = 0;
    virtual bool IsItemEnabled(const std::wstring& name) = 0;
    // 0..1 as the markup gives it: transparency 100 - 100 x opacity.
    virtual void SetOpacity(double opacity) = 0;
    virtual void SetMenuBackground(std::uint32_t argb) = 0;
    // Least width; the widest text widens the menu beyond it.
    virtual void SetMinWidth(int width) = 0;
    // Opens the menu with its top-left at point (screen), or left of and
    // above it where the work area ends.
    virtual void TrackPopup(platform::Point screen) = 0;
    virtual void Close() = 0;
    virtual bool IsShown() = 0;
    virtual void SetListener(IxSkinMenuListener* listener) = 0;
};
