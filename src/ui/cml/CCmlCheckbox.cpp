/*
 * Handles the "Checkbox" element on top of the button. Apply gives every attribute to the button
 * first, then looks up the unchecked and checked pictures in the checkbox's own table. MakeControl
 * makes a CxSkinCheckbox.
 */
#include "ui/cml/CCmlCheckbox.h"

#include "ui/cml/CmlAttributes.h"
#include "ui/controls/CxSkinCheckbox.h"

namespace {

using ImageSetter = void (CxSkinButton2::*)(const std::wstring&);

template <ImageSetter set>
CmlOutcome Image(CCmlObject& e, CxSkinButton2& b, const std::wstring& v) {
    return cml::ApplyImage(e, v, [&](const std::wstring& path) { (b.*set)(path); });
}

const cml::Table<CxSkinButton2>& CheckboxTable() {
    static const cml::Table<CxSkinButton2> table = {
        {L"Image.Uncheck.Normal", Image<&CxSkinButton2::SetNormalSkin>},
        {L"Image.Uncheck.MouseOver", Image<&CxSkinButton2::SetOverSkin>},
        {L"Image.Check.Normal", Image<&CxSkinButton2::SetSelectedSkin>},
        {L"Image.Check.MouseOver", Image<&CxSkinButton2::SetSelectedOverSkin>},
    };
    return table;
}

}  // namespace

CmlOutcome CCmlCheckbox::Apply(const std::wstring& name, const std::wstring& value) {
    const CmlOutcome button = CCmlButton::Apply(name, value);
    // Stops when the button already handled the name, or when there is no button to apply the
    // checkbox table to.
    if (button != CmlOutcome::Unknown || !Button()) {
        return button;
    }
    return cml::ApplyFrom(CheckboxTable(), *this, *Button(), name, value);
}

std::unique_ptr<CxSkinCtrl> CCmlCheckbox::MakeControl() {
    return std::make_unique<CxSkinCheckbox>();
}
