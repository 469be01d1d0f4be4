#pragma once
// What a combo box reports, each with the combo box's name: a row chosen
// from its drop-down list (the box has taken the row's text first), the
// list closed without a choice, Enter in its edit area with the text, and
// a change of the edit area's text. A drop-down list reports to its combo
// box through the same interface.
#include <string>

class IxSkinComboBoxListener {
  public:
    virtual ~IxSkinComboBoxListener() = default;
    virtual void OnComboSelChange(const std::wstring& name, int index) = 0;
    virtual void OnComboCloseUp(const std::wstring& name) = 0;
    virtual void OnComboEnter(const std::wstring& name, const std::wstring& value) = 0;
    virtual void OnComboEditChanged(const std::wstring& name) = 0;
};
