#pragma once
// "Canvas" and "Panel": a panel holding other controls, or an existing
// control given to LoadWindow as the root. Its own table comes first (the
// name attaches the page handler registered under it), then the common one.
// An element written in a document creates a CxSkinPanel; of its own table
// the panel takes "Background.Image" and "Stretch" ("Scroll.cx", "Scroll.cy",
// "Page.cx", "Page.cy" and "Animate.Style" have no panel operation yet and
// are reported as unknown).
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
