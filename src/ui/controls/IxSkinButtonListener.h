#pragma once
// What a button reports to its page handler, each with the button's name.
#include <string>

class IxSkinButtonListener {
  public:
    virtual ~IxSkinButtonListener() = default;
    virtual void OnClick(const std::wstring& name) = 0;
    virtual void OnRightClick(const std::wstring& name) = 0;
    virtual void OnDoubleClick(const std::wstring& name) = 0;
};
