/*
 * Makes a CxSkinRepeatButton as this element's control.
 */
#include "ui/cml/CCmlRepeatButton.h"

#include "ui/controls/CxSkinRepeatButton.h"

std::unique_ptr<CxSkinCtrl> CCmlRepeatButton::MakeControl() {
    return std::make_unique<CxSkinRepeatButton>();
}
