/*
 * Sets up a radio button element. Names the check box leaves Unknown fall through to the group
 * name and repeat-click settings.
 */
#include "ui/cml/CCmlRadioButton.h"

#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinRadioButton.h"

CmlOutcome CCmlRadioButton::Apply(const std::wstring& name, const std::wstring& value) {
    const CmlOutcome checkbox = CCmlCheckbox::Apply(name, value);
    auto* radio = dynamic_cast<CxSkinRadioButton*>(Ctrl());
    // A name the check box handles, or a control that is not a radio button, returns the check
    // box's outcome.
    if (checkbox != CmlOutcome::Unknown || !radio) {
        return checkbox;
    }
    if (name == L"GroupName") {
        radio->SetGroupName(value);
        return CmlOutcome::Applied;
    }
    if (name == L"RepeatClick") {
        radio->SetRepeatClick(cml::ParseBool(value));
        return CmlOutcome::Applied;
    }
    return CmlOutcome::Unknown;
}

std::unique_ptr<CxSkinCtrl> CCmlRadioButton::MakeControl() {
    return std::make_unique<CxSkinRadioButton>();
}
