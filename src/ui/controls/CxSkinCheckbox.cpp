/*
 * On a release that counts as a click with auto-check on, flips the checked state and redraws,
 * then lets the button handle the release.
 */
#include "ui/controls/CxSkinCheckbox.h"

CxSkinCtrl* CxSkinCheckbox::Clone() {
    auto* copy = new CxSkinCheckbox();
    CopyTo(copy);
    copy->autoCheck_ = autoCheck_;
    return copy;
}

bool CxSkinCheckbox::IsActingClick(int x, int y) {
    return ClickEnabled() && ContainsLocal(x, y) && IsEnabledThroughAncestors();
}

void CxSkinCheckbox::LButtonUp(std::uint32_t flags, int x, int y) {
    if (autoCheck_ && IsActingClick(x, y)) {
        SetCheck(!GetCheck(), true);
    }
    CxSkinButton2::LButtonUp(flags, x, y);
}
