#pragma once
// What a text box reports to its page handler, each with the box's name.
#include <string>

class IxSkinTextBoxListener {
  public:
    virtual ~IxSkinTextBoxListener() = default;
    // Enter was pressed (in natural-number mode after the leading zeros went).
    virtual void OnEnter(const std::wstring& name, const std::wstring& text) = 0;
    // A right click: the page framework opens the box's context menu.
    virtual void OnContextMenu(const std::wstring& name) = 0;
    // The text changed; handlers redraw what shows it.
    virtual void OnTextChanged(const std::wstring& name) = 0;
    virtual void OnFocusLost(const std::wstring& name, const std::wstring& text) = 0;
};
