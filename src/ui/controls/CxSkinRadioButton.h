#pragma once
// A radio button: one of a group (by group name, within one window). A
// click on an unchecked one checks it and unchecks the others of its
// group; a click on the checked one is ignored unless repeat-click is set.
#include <string>

#include "ui/controls/CxSkinCheckbox.h"
#include "ui/controls/IxSkinRadioButton.h"

class CxSkinRadioButton : public CxSkinCheckbox, public IxSkinRadioButton {
  public:
    void SetGroupName(const std::wstring& group) override { group_ = group; }
    std::wstring GetGroupName() override { return group_; }
    void SetRepeatClick(bool repeat) override { repeatClick_ = repeat; }
    CxSkinCtrl* Clone() override;
    void LButtonUp(std::uint32_t flags, int x, int y) override;
    // Checks this button and unchecks the rest of its group.
    void Select(bool redraw);

  private:
    void UncheckOthers(CLayerWnd* tree, bool redraw);
    std::wstring group_;
    bool repeatClick_ = false;
};
