#pragma once
// "Button": a skinned push button with state and content pictures, state
// text colours, text position and offsets.
#include "ui/cml/CCmlObject.h"

class CxSkinButton2;

class CCmlButton : public CCmlObject {
  public:
    using CCmlObject::CCmlObject;

  protected:
    // The common table, then the button's.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;
    std::unique_ptr<CxSkinCtrl> MakeControl() override;
    CxSkinButton2* Button() const;
};
