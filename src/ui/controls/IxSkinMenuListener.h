#pragma once
// What a menu reports when an item is chosen: first the item's name and
// value, then the menu's name, the item's flags and the item's name.
#include <string>

class IxSkinMenuListener {
  public:
    virtual ~IxSkinMenuListener() = default;
    virtual void OnMenuCommand(const std::wstring& itemName, int value) = 0;
    virtual void OnMenuSelect(const std::wstring& menuName, int flags,
                              const std::wstring& itemName) = 0;
};
