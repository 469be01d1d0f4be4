#include "ui/cml/CmlElementFactory.h"

#include <array>
#include <string_view>

#include "ui/cml/CCmlButton.h"
#include "ui/cml/CCmlCanvas.h"
#include "ui/cml/CCmlCheckbox.h"
#include "ui/cml/CCmlEmbed.h"
#include "ui/cml/CCmlGroupListCtrl.h"
#include "ui/cml/CCmlListCtrl2.h"
#include "ui/cml/CCmlListCtrlItem.h"
#include "ui/cml/CCmlPendingElement.h"
#include "ui/cml/CCmlRadioButton.h"
#include "ui/cml/CCmlRepeatButton.h"
#include "ui/cml/CCmlShape.h"
#include "ui/cml/CCmlStatic.h"

namespace cml {
namespace {

constexpr std::array<std::wstring_view, 11> kPendingElements = {
    L"Slider",   L"TextBox", L"ComboBox", L"ComboBoxItem", L"ListBox",      L"ListBoxItem",
    L"ListCtrl", L"Tab",     L"TabItem",  L"SkinMenu",     L"SkinMenuItem",
};

CCmlObject* MakeElement(const std::wstring& name, CCmlContext& context) {
    if (name == L"Button") {
        return new CCmlButton(context, name);
    }
    if (name == L"RepeatButton") {
        return new CCmlRepeatButton(context, name);
    }
    if (name == L"CheckBox") {
        return new CCmlCheckbox(context, name);
    }
    if (name == L"RadioButton") {
        return new CCmlRadioButton(context, name);
    }
    if (name == L"Canvas" || name == L"Panel") {
        return new CCmlCanvas(context, name);
    }
    if (name == L"Image" || name == L"TextBlock") {
        return new CCmlStatic(context, name);
    }
    if (name == L"Shape") {
        return new CCmlShape(context, name);
    }
    if (name == L"Embed") {
        return new CCmlEmbed(context);
    }
    if (name == L"ListCtrl2") {
        return new CCmlListCtrl2(context, name);
    }
    if (name == L"GroupListCtrl") {
        return new CCmlGroupListCtrl(context, name);
    }
    if (name == L"ListCtrlItem") {
        return new CCmlListCtrlItem(context, name);
    }
    for (std::wstring_view pending : kPendingElements) {
        if (name == pending) {
            return new CCmlPendingElement(context, name);
        }
    }
    return nullptr;
}

}  // namespace

CCmlObject* CreateElement(const std::wstring& name, CCmlContext& context) {
    CCmlObject* element = MakeElement(name, context);
    if (element) {
        element->CreateControl();
    }
    return element;
}

}  // namespace cml
