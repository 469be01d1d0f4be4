#pragma once
// "RadioButton": the check box's attributes, then the group name and the
// repeat-click flag.
#include "ui/cml/CCmlCheckbox.h"

class CCmlRadioButton : public CCmlCheckbox {
  public:
    using CCmlCheckbox::CCmlCheckbox;

  protected:
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;
    std::unique_ptr<CxSkinCtrl> MakeControl() override;
};
