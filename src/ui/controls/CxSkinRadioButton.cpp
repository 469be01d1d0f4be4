/*
 * Checks this radio button and unchecks every other button with the same group name anywhere in
 * its window. It finds them by climbing from the button to the root of the tree and then walking
 * every descendant.
 */
#include "ui/controls/CxSkinRadioButton.h"

CxSkinCtrl* CxSkinRadioButton::Clone() {
    auto* copy = new CxSkinRadioButton();
    CopyTo(copy);
    copy->group_ = group_;
    copy->repeatClick_ = repeatClick_;
    return copy;
}

void CxSkinRadioButton::UncheckOthers(CLayerWnd* tree, bool redraw) {
    for (CLayerWnd* child : tree->Children()) {
        auto* radio = dynamic_cast<CxSkinRadioButton*>(child);
        if (radio && radio != this && radio->group_ == group_) {
            radio->SetCheck(false, redraw);
        }
        // Recurses into every child, whether or not it is a radio button, so grouped buttons
        // nested at any depth inside containers are reached.
        UncheckOthers(child, redraw);
    }
}

void CxSkinRadioButton::Select(bool redraw) {
    SetCheck(true, redraw);
    CLayerWnd* top = this;
    while (top->Parent()) {
        top = top->Parent();
    }
    UncheckOthers(top, redraw);
}

void CxSkinRadioButton::LButtonUp(std::uint32_t flags, int x, int y) {
    if (IsActingClick(x, y)) {
        // Returning here skips the base handler, so a click on an already checked button does
        // nothing unless repeat-click is set.
        if (GetCheck() && !repeatClick_) {
            Release();
            return;
        }
        if (!GetCheck()) {
            Select(true);
        }
    }
    CxSkinButton2::LButtonUp(flags, x, y);
}
