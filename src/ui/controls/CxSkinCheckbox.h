#pragma once
// A check box: a button whose checked state a click toggles. Unchecked
// pictures are the button's normal, over and down ones; checked pictures
// its selected ones.
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/IxSkinCheckbox.h"

class CxSkinCheckbox : public CxSkinButton2, public IxSkinCheckbox {
  public:
    void SetAutoCheck(bool autoCheck) override { autoCheck_ = autoCheck; }
    bool GetAutoCheck() override { return autoCheck_; }
    CxSkinCtrl* Clone() override;
    int ContentTextGap() const override { return 7; }
    void LButtonUp(std::uint32_t flags, int x, int y) override;

  protected:
    // Whether a release at (x, y) is a click this control acts on.
    bool IsActingClick(int x, int y);

  private:
    bool autoCheck_ = true;
};
