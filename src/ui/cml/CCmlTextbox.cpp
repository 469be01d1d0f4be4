/*
 * Applies text box attributes to a CxSkinTextBox, after the shared control table has had the first
 * chance at each name. Most options map one-to-one onto a setter. "IsNumberOnly" and "IsNatural"
 * share one input mode, though. Each stores its flag on the element, and ApplyMode then recomputes
 * the mode from both flags, so once both are applied the result does not depend on their order.
 */
#include "ui/cml/CCmlTextbox.h"

#include "ui/cml/CmlAttributes.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinTextBox.h"

namespace {

using Box = CxSkinTextBox;

CCmlTextbox& Self(CCmlObject& e) {
    return static_cast<CCmlTextbox&>(e);
}

using OptionSetter = void (CxSkinTextBox::*)(bool);

// The setter is a template argument, so one function body serves every boolean option. Only "True"
// and "False" are accepted; anything else gives BadValue, and the setter is not called.
template <OptionSetter set>
CmlOutcome Option(CCmlObject&, Box& b, const std::wstring& v) {
    return cml::ApplyOption(v, [&](bool on) { (b.*set)(on); });
}

const cml::Table<Box>& TextboxTable() {
    static const cml::Table<Box> table = {
        // The box draws its own frame and fill.
        {L"BackgroundImage", cml::NoEffectImage<Box>},
        {L"BackgroundImage.Disable", cml::NoEffectImage<Box>},
        {L"ClearText", Option<&Box::SetClearButton>},
        {L"Password", Option<&Box::SetPassword>},
        {L"IsReadOnly", Option<&Box::SetReadOnly>},
        {L"IsNumberOnly",
         [](CCmlObject& e, Box& b, const std::wstring& v) {
             return cml::ApplyOption(v, [&](bool on) {
                 Self(e).NumberOnly() = on;
                 Self(e).ApplyMode(b);
             });
         }},
        {L"IsNatural",
         [](CCmlObject& e, Box& b, const std::wstring& v) {
             return cml::ApplyOption(v, [&](bool on) {
                 Self(e).Natural() = on;
                 Self(e).ApplyMode(b);
             });
         }},
        {L"MaxLength",
         [](CCmlObject&, Box& b, const std::wstring& v) {
             // Any parsed integer is passed through as it is; no range is checked here.
             return cml::ApplyInteger(v, [&](int n) { b.SetMaxLength(n); });
         }},
        {L"InputHintText",
         [](CCmlObject& e, Box& b, const std::wstring& v) {
             b.SetHintText(e.Text(L"InputHintText", v));
             return CmlOutcome::Applied;
         }},
        {L"SelectedBackColor",
         [](CCmlObject&, Box& b, const std::wstring& v) {
             return cml::ApplyColour(v, [&](std::uint32_t argb) { b.SetSelectedBkColor(argb); });
         }},
        {L"CaretColor",
         [](CCmlObject&, Box& b, const std::wstring& v) {
             return cml::ApplyColour(v, [&](std::uint32_t argb) { b.SetCaretColor(argb); });
         }},
        {L"Margin",
         [](CCmlObject&, Box& b, const std::wstring& v) {
             // The four numbers are passed on in the order ParseMargins returns them.
             return cml::ApplyMargins(
                 v, [&](int l, int t, int r, int bottom) { b.SetMargins(l, t, r, bottom); });
         }},
    };
    return table;
}

}  // namespace

// Example: IsNumberOnly="True" calls SetDigitsOnly(true), and IsNatural="True" then calls
// SetNaturalNumber(true). A later IsNatural="False" calls SetDigitsOnly(true) again, because
// numberOnly_ is still set.
void CCmlTextbox::ApplyMode(CxSkinTextBox& box) const {
    // A natural number is digits without leading zeros: it wins over digits only.
    if (natural_) {
        box.SetNaturalNumber(true);
    } else {
        box.SetDigitsOnly(numberOnly_);
    }
}

CmlOutcome CCmlTextbox::Apply(const std::wstring& name, const std::wstring& value) {
    // Unknown when the element's control is not a text box.
    auto* box = dynamic_cast<Box*>(Ctrl());
    if (!box) {
        return CmlOutcome::Unknown;
    }
    const CmlOutcome common = cml::ApplyCommon(*this, *box, name, value);
    if (common != CmlOutcome::Unknown) {
        return common;
    }
    return cml::ApplyFrom(TextboxTable(), *this, *box, name, value);
}

std::unique_ptr<CxSkinCtrl> CCmlTextbox::MakeControl() {
    return std::make_unique<CxSkinTextBox>();
}
