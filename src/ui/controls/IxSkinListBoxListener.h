#pragma once
// What a list box reports: a row chosen (with the list box's name), and in
// drop-down mode the highlight moving onto a row (the name passed is
// empty: the only listener of a drop-down list is the window holding it).
// Indices are never negative.
#include <string>

class IxSkinListBoxListener {
  public:
    virtual ~IxSkinListBoxListener() = default;
    virtual void OnSelChanged(const std::wstring& name, int index) = 0;
    virtual void OnHighlight(const std::wstring& name, int index) = 0;
};
