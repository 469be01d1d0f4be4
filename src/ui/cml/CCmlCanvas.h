#pragma once
// "Canvas" and "Panel": a panel holding other controls, or an existing
// control given to LoadWindow as the root. Its own table comes first (the
// name attaches the page handler registered under it), then the common one.
//
// The panel scrolls over the extent of its children and has no animation:
// "Scroll.cx", "Scroll.cy", "Page.cx", "Page.cy" and "Animate.Style" are
// read and reported as having no effect.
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
    std::unique_ptr<CxSkinCtrl> MakeControl() override;

  private:
    bool wrapped_ = false;
};
