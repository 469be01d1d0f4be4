#pragma once
// The radio button's own operations.
#include <string>

class IxSkinRadioButton {
  public:
    virtual ~IxSkinRadioButton() = default;
    virtual void SetGroupName(const std::wstring& group) = 0;
    virtual std::wstring GetGroupName() = 0;
    // When set, a click on the checked button is reported too.
    virtual void SetRepeatClick(bool repeat) = 0;
};
