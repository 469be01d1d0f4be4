#pragma once
// "CheckBox": the button's attributes, then the pictures of the unchecked
// and checked states.
#include "ui/cml/CCmlButton.h"

class CCmlCheckbox : public CCmlButton {
  public:
    using CCmlButton::CCmlButton;

  protected:
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;
    std::unique_ptr<CxSkinCtrl> MakeControl() override;
};
