#pragma once
// "RepeatButton": a button that repeats its click while held; the button's
// attributes.
#include "ui/cml/CCmlButton.h"

class CCmlRepeatButton : public CCmlButton {
  public:
    using CCmlButton::CCmlButton;

  protected:
    std::unique_ptr<CxSkinCtrl> MakeControl() override;
};
