/*
 * Applies a "SkinMenu" element's attributes to a menu that already exists. Only the constructor
 * taking a CxSkinMenu sets menu_ and wraps it. An element built from markup alone therefore
 * answers Unknown to every attribute and commits nothing.
 */
#include "ui/cml/CCmlMenu.h"

#include "ui/cml/CmlAttributes.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinMenu.h"

namespace {

using Menu = CxSkinMenu;

const cml::Table<Menu>& MenuTable() {
    static const cml::Table<Menu> table = {
        {L"Background",
         [](CCmlObject&, Menu& m, const std::wstring& v) {
             return cml::ApplyColour(v, [&](std::uint32_t argb) { m.SetMenuBackground(argb); });
         }},
        {L"Opacity",
         [](CCmlObject&, Menu& m, const std::wstring& v) {
             // Opacity is kept within 0..1: 1.5 becomes 1, -0.2 becomes 0, and 0.4 stays 0.4.
             return cml::ApplyNumber(v, [&](double n) { m.SetOpacity(cml::Clamp(n, 0, 1)); });
         }},
        {L"Image.Background", cml::NoEffectImage<Menu>},
        {L"Margin.Background", cml::NoEffectMargins<Menu>},
        {L"Margin.Item", cml::NoEffectMargins<Menu>},
        {L"MaxWidth", cml::NoEffectInteger<Menu>},
        {L"DynamicWidth", cml::NoEffectText<Menu>},
        {L"TrackingAlign", cml::NoEffectText<Menu>},
        {L"TrackingOffset",
         [](CCmlObject&, Menu&, const std::wstring& v) {
             // The point is still parsed so that a malformed offset is reported as BadValue,
             // although a readable one does nothing.
             return cml::ParsePoint(v) ? CmlOutcome::NoEffect : CmlOutcome::BadValue;
         }},
    };
    return table;
}

}  // namespace

CCmlMenu::CCmlMenu(CCmlContext& context) : CCmlObject(context, L"SkinMenu") {}

CCmlMenu::CCmlMenu(CCmlContext& context, CxSkinMenu& menu)
    : CCmlObject(context, L"SkinMenu"), menu_(&menu) {
    Wrap(&menu);
}

CmlOutcome CCmlMenu::Apply(const std::wstring& name, const std::wstring& value) {
    return menu_ ? cml::ApplyFrom(MenuTable(), *this, *menu_, name, value) : CmlOutcome::Unknown;
}
