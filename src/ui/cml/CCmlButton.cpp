/*
 * Gives the "Button" element its attribute handling and its control. Apply looks up the wrapped
 * CxSkinButton2, offers the attribute to the common table, and falls back to a static
 * name-to-handler table for the button. The table is built once on first use. Each handler reports
 * whether the value was applied or bad. Image entries are instances of one template that binds a
 * skin setter at compile time, so all of them parse the value through cml::ApplyImage.
 */
#include "ui/cml/CCmlButton.h"

#include "ui/cml/CmlAttributes.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinButton2.h"

namespace {

using Button = CxSkinButton2;
using ImageSetter = void (CxSkinButton2::*)(const std::wstring&);

// The setter is a template argument, so each instance is a plain function that fits the table's
// handler type.
template <ImageSetter set>
CmlOutcome Image(CCmlObject& e, Button& b, const std::wstring& v) {
    return cml::ApplyImage(e, v, [&](const std::wstring& path) { (b.*set)(path); });
}

const cml::Table<Button>& ButtonTable() {
    static const cml::Table<Button> table = {
        {L"Image.Normal", Image<&Button::SetNormalSkin>},
        {L"Image.MouseOver", Image<&Button::SetOverSkin>},
        {L"Image.Selected", Image<&Button::SetSelectedSkin>},
        {L"Image.MouseDown", Image<&Button::SetDownSkin>},
        {L"Image.Disable", Image<&Button::SetDisabledSkin>},
        {L"Image.Content.Normal", Image<&Button::SetContentSkin>},
        {L"Image.Content.MouseOver", Image<&Button::SetContentOverSkin>},
        {L"Image.Content.MouseDown", Image<&Button::SetContentDownSkin>},
        {L"Image.Content.Selected", Image<&Button::SetContentSelectedSkin>},
        {L"Tooltip.Check",
         [](CCmlObject& e, Button& b, const std::wstring& v) {
             // The value is passed through the element's Text together with the attribute name
             // before it reaches the button.
             b.SetCheckTooltip(e.Text(L"Tooltip.Check", v));
             return CmlOutcome::Applied;
         }},
        {L"Foreground.Selected",
         [](CCmlObject&, Button& b, const std::wstring& v) {
             return cml::ApplyColour(v, [&](std::uint32_t c) { b.SetForegroundSelected(c); });
         }},
        {L"Foreground.MouseOver",
         [](CCmlObject&, Button& b, const std::wstring& v) {
             return cml::ApplyColour(v, [&](std::uint32_t c) { b.SetForegroundOver(c); });
         }},
        {L"Foreground.MouseDown",
         [](CCmlObject&, Button& b, const std::wstring& v) {
             return cml::ApplyColour(v, [&](std::uint32_t c) { b.SetForegroundDown(c); });
         }},
        {L"TextPosition",
         [](CCmlObject&, Button& b, const std::wstring& v) {
             const auto position = cml::TextPosition(v);
             if (!position) {
                 // A value that cml::TextPosition cannot read leaves the position unchanged.
                 return CmlOutcome::BadValue;
             }
             b.SetTextPosition(*position);
             return CmlOutcome::Applied;
         }},
        {L"TextLighting.MouseOver",
         [](CCmlObject&, Button& b, const std::wstring& v) {
             // Only the exact text "True" turns lighting on. Any other value, including "true",
             // leaves the button unchanged but still reports Applied.
             if (v == L"True") {
                 b.SetTextLightingOver(true);
             }
             return CmlOutcome::Applied;
         }},
        {L"TextOffsetX",
         [](CCmlObject&, Button& b, const std::wstring& v) {
             return cml::ApplyInteger(v, [&](int n) { b.SetTextOffsetX(n); });
         }},
        {L"TextOffsetY",
         [](CCmlObject&, Button& b, const std::wstring& v) {
             return cml::ApplyInteger(v, [&](int n) { b.SetTextOffsetY(n); });
         }},
    };
    return table;
}

}  // namespace

CmlOutcome CCmlButton::Apply(const std::wstring& name, const std::wstring& value) {
    CxSkinButton2* button = this->Button();
    // No control has been made yet, or it is not a CxSkinButton2.
    if (!button) {
        return CmlOutcome::Unknown;
    }
    // Common attributes win; the button table sees only names the common table does not know.
    const CmlOutcome common = cml::ApplyCommon(*this, *button, name, value);
    if (common != CmlOutcome::Unknown) {
        return common;
    }
    return cml::ApplyFrom(ButtonTable(), *this, *button, name, value);
}

std::unique_ptr<CxSkinCtrl> CCmlButton::MakeControl() {
    return std::make_unique<CxSkinButton2>();
}

CxSkinButton2* CCmlButton::Button() const {
    // Null when there is no control or it is of another class.
    return dynamic_cast<CxSkinButton2*>(Ctrl());
}
