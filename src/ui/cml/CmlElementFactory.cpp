/*
 * Turns a markup element name into a new element object and has that object create its control
 * before returning it. The names are matched exactly, case included, by a chain of comparisons,
 * and several names can share one class. Any name the chain does not list gives null, and then no
 * control is made.
 */
#include "ui/cml/CmlElementFactory.h"

#include "ui/cml/CCmlButton.h"
#include "ui/cml/CCmlCanvas.h"
#include "ui/cml/CCmlCheckbox.h"
#include "ui/cml/CCmlComboBox.h"
#include "ui/cml/CCmlComboBoxItem.h"
#include "ui/cml/CCmlEmbed.h"
#include "ui/cml/CCmlGroupListCtrl.h"
#include "ui/cml/CCmlListBox.h"
#include "ui/cml/CCmlListBoxItem.h"
#include "ui/cml/CCmlListCtrl.h"
#include "ui/cml/CCmlListCtrl2.h"
#include "ui/cml/CCmlListCtrlItem.h"
#include "ui/cml/CCmlMenu.h"
#include "ui/cml/CCmlMenuItem.h"
#include "ui/cml/CCmlRadioButton.h"
#include "ui/cml/CCmlRepeatButton.h"
#include "ui/cml/CCmlShape.h"
#include "ui/cml/CCmlSlider.h"
#include "ui/cml/CCmlStatic.h"
#include "ui/cml/CCmlTab.h"
#include "ui/cml/CCmlTabItem.h"
#include "ui/cml/CCmlTextbox.h"

namespace cml {
namespace {

// Canvas and Panel share a class, and so do Image and TextBlock; the name is passed on so that the
// element keeps the name it was written with. The item, Embed and menu classes are built from the
// context alone.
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
    if (name == L"ListBox") {
        return new CCmlListBox(context, name);
    }
    if (name == L"ListBoxItem") {
        return new CCmlListBoxItem(context);
    }
    if (name == L"ListCtrl") {
        return new CCmlListCtrl(context, name);
    }
    if (name == L"Embed") {
        return new CCmlEmbed(context);
    }
    if (name == L"Slider") {
        return new CCmlSlider(context, name);
    }
    if (name == L"TextBox") {
        return new CCmlTextbox(context, name);
    }
    if (name == L"ComboBox") {
        return new CCmlComboBox(context, name);
    }
    if (name == L"ComboBoxItem") {
        return new CCmlComboBoxItem(context);
    }
    if (name == L"Tab") {
        return new CCmlTab(context, name);
    }
    if (name == L"TabItem") {
        return new CCmlTabItem(context);
    }
    if (name == L"SkinMenu") {
        return new CCmlMenu(context);
    }
    if (name == L"SkinMenuItem") {
        return new CCmlMenuItem(context);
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
    // Every other name gives null, "Window" among them. The caller then skips the element and its
    // whole subtree.
    return nullptr;
}

}  // namespace

// CreateControl runs once, straight after construction, as the ICmlObject contract requires. A
// null result is passed through without the call. The caller owns the returned object and frees it
// through Release, because the destructor is protected.
CCmlObject* CreateElement(const std::wstring& name, CCmlContext& context) {
    CCmlObject* element = MakeElement(name, context);
    if (element) {
        element->CreateControl();
    }
    return element;
}

}  // namespace cml
