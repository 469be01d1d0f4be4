#pragma once
// What a tab reports when one of its items becomes the selected one.
#include <string>

class IxSkinTabListener {
  public:
    virtual ~IxSkinTabListener() = default;
    virtual void OnSelect(const std::wstring& name, int index) = 0;
};
