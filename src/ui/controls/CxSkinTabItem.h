#pragma once
// One item of a tab: a radio button of the tab's own group that tells its
// tab when a click selects it.
#include "ui/controls/CxSkinRadioButton.h"

class CxSkinTab;

class CxSkinTabItem : public CxSkinRadioButton {
  public:
    explicit CxSkinTabItem(CxSkinTab* tab) : tab_(tab) {}
    CxSkinCtrl* Clone() override;
    void LButtonUp(std::uint32_t flags, int x, int y) override;

  protected:
    void DrawControl(platform::Graphics& g) override;

  private:
    CxSkinTab* tab_;
};
