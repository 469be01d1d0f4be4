#pragma once
// "Canvas" and "Panel": a panel holding other controls, or an existing
// control given to LoadWindow as the root. Its own table comes first (the
// name attaches the page handler registered under it), then the common one.
//
// The panel control itself is not available yet: an element written in a
// document reports that it has no control, and its children are built
// without a parent window. Its own table ("Background.Image", "Stretch",
// "Scroll.cx", "Scroll.cy", "Page.cx", "Page.cy", "Animate.Style") joins
// MakeControl when the panel lands.
#include "ui/cml/CCmlObject.h"

class CCmlCanvas : public CCmlObject {
  public:
    // An element of a document.
    CCmlCanvas(CCmlContext& context, std::wstring elementName);
    // The wrapper of an existing control (LoadWindow, LoadContent's parent).
    CCmlCanvas(CCmlContext& context, IxSkinObject& control);

    // A wrapped control exists already.
    int Commit() override;

  protected:
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;

  private:
    bool wrapped_ = false;
};
