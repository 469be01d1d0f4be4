/*
 * Maps the attributes of an image or text element onto a CxSkinStatic2 control. Apply first offers
 * each name/value pair to the shared table every control uses, and falls back to this element's
 * table only when the shared one answers Unknown, so a name found in both always takes the shared
 * meaning. The border width and colour are kept on the element because the control's SetBorder
 * takes both at once, so each attribute must resend the other's last value.
 */
#include "ui/cml/CCmlStatic.h"

#include "ui/cml/CmlAttributes.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinStatic2.h"

namespace {

using Static = CxSkinStatic2;

CCmlStatic& Self(CCmlObject& e) {
    return static_cast<CCmlStatic&>(e);
}

// Built once on first call and shared by every static element after that; each entry receives the
// element, the control and the raw value.
const cml::Table<Static>& StaticTable() {
    static const cml::Table<Static> table = {
        {L"Source",
         [](CCmlObject& e, Static& s, const std::wstring& v) {
             return cml::ApplyImage(e, v, [&](const std::wstring& path) { s.SetSkin(path); });
         }},
        {L"Stretch",
         [](CCmlObject&, Static& s, const std::wstring& v) {
             const auto mode = cml::StretchMode(v);
             if (!mode) {
                 return CmlOutcome::BadValue;
             }
             s.SetStretchMode(*mode);
             return CmlOutcome::Applied;
         }},
        {L"TextWrapping",
         [](CCmlObject&, Static& s, const std::wstring& v) {
             // Only the exact value "Wrap" lets text wrap; any other value, including lowercase
             // "wrap", sets kNoWrap.
             s.SetStringFormatFlags(v == L"Wrap" ? 0 : CCmlStatic::kNoWrap);
             return CmlOutcome::Applied;
         }},
        {L"BorderLine",
         [](CCmlObject& e, Static& s, const std::wstring& v) {
             // Example: BorderLine="2" with no colour given records 2 and calls SetBorder(2,
             // kDefaultBorderColour), and a later BorderLineColor keeps the 2. A value that does
             // not parse changes nothing and returns BadValue.
             return cml::ApplyInteger(v, [&](int width) {
                 Self(e).BorderWidth() = width;
                 s.SetBorder(width, Self(e).BorderColour());
             });
         }},
        {L"BorderLineColor",
         [](CCmlObject& e, Static& s, const std::wstring& v) {
             return cml::ApplyColour(v, [&](std::uint32_t argb) {
                 Self(e).BorderColour() = argb;
                 s.SetBorder(Self(e).BorderWidth(), argb);
             });
         }},
        {L"TextLighting",
         [](CCmlObject&, Static& s, const std::wstring& v) {
             s.SetTextLighting(cml::ParseBool(v));
             return CmlOutcome::Applied;
         }},
        {L"TextHtml",
         [](CCmlObject&, Static& s, const std::wstring& v) {
             s.SetTextMarkup(cml::ParseBool(v));
             return CmlOutcome::Applied;
         }},
        {L"AntiAliasDrawing",
         [](CCmlObject&, Static& s, const std::wstring& v) {
             s.SetAntiAlias(cml::ParseBool(v));
             return CmlOutcome::Applied;
         }},
    };
    return table;
}

}  // namespace

CmlOutcome CCmlStatic::Apply(const std::wstring& name, const std::wstring& value) {
    // If the control is of another type, there is nothing to apply to, and the result is Unknown
    // rather than an error in the value.
    auto* control = dynamic_cast<Static*>(Ctrl());
    if (!control) {
        return CmlOutcome::Unknown;
    }
    const CmlOutcome common = cml::ApplyCommon(*this, *control, name, value);
    if (common != CmlOutcome::Unknown) {
        return common;
    }
    return cml::ApplyFrom(StaticTable(), *this, *control, name, value);
}

std::unique_ptr<CxSkinCtrl> CCmlStatic::MakeControl() {
    return std::make_unique<CxSkinStatic2>();
}
