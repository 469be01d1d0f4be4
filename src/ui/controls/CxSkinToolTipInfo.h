#pragma once
// One tool of a tooltip window: the element it belongs to and its text.
// The element's rectangle is read when the pointer moves, so a control that
// moves or transforms keeps its tool without registering again.
#include <string>

class CLayerWnd;

struct CxSkinToolTipInfo {
    CLayerWnd* element = nullptr;
    std::wstring text;
};
