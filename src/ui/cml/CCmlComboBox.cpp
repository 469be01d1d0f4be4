/*
 * Applies combo-box markup attributes to a CxSkinComboBox and dresses its drop button. Apply tries
 * the common attributes first and falls back to a per-type table that is built once. Each table
 * entry does one of three things: calls a setter on the box, stores a drop-button picture path in
 * the element, or accepts a property and reports it as having no effect. Commit creates the window
 * through the base class, and only then hands the stored pictures to the drop button, which is
 * made with that window.
 */
#include "ui/cml/CCmlComboBox.h"

#include <algorithm>

#include "ui/cml/CmlAttributes.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinComboBox.h"
#include "ui/controls/CxSkinListBox.h"

namespace {

using Combo = CxSkinComboBox;

// The picture slot is fixed at compile time, so one template serves all four drop-button states.
// The path goes into the element rather than the box, because the button to take it is made only
// at Commit.
template <CCmlComboBox::DropPicture which>
CmlOutcome DropPicture(CCmlObject& e, Combo&, const std::wstring& v) {
    return cml::ApplyImage(e, v, [&](const std::wstring& path) {
        // The cast holds because the table is only reached from CCmlComboBox::Apply, which passes
        // *this as the element.
        static_cast<CCmlComboBox&>(e).DropButtonPicture(which) = path;
    });
}

// The geometry, row and scroll-bar properties the box does not take.
void AddWithoutEffect(cml::Table<Combo>& table) {
    // Every name gets a handler matching its value kind, so it counts as known rather than
    // unknown, and its value is still handed to a checker.
    for (const wchar_t* name :
         {L"Label.Left", L"Label.Top", L"Label.Width", L"Label.Height", L"Textbox.Left",
          L"Textbox.Top", L"Textbox.Width", L"Textbox.Height", L"Dropbutton.Left",
          L"Dropbutton.Top", L"Dropbutton.Width", L"Dropbutton.Height", L"Droplist.Width",
          L"Droplist.Image.BottomHeight", L"Droplist.OffsetX", L"Droplist.OffsetY",
          L"Item.Height"}) {
        table.emplace(name, cml::NoEffectInteger<Combo>);
    }
    for (const wchar_t* name :
         {L"Textbox.Image", L"Item.Image.Normal", L"Item.Image.Selected",
          L"Scroll.Image.Background", L"Scroll.Image.Thumb.Normal", L"Scroll.Image.Thumb.MouseOver",
          L"Scroll.Image.Thumb.Selected", L"ScrollButton.Top.Image.Normal",
          L"ScrollButton.Top.Image.MouseOver", L"ScrollButton.Top.Image.Selected",
          L"ScrollButton.Top.Image.Disable", L"ScrollButton.Bottom.Image.Normal",
          L"ScrollButton.Bottom.Image.MouseOver", L"ScrollButton.Bottom.Image.Selected",
          L"ScrollButton.Bottom.Image.Disable"}) {
        table.emplace(name, cml::NoEffectImage<Combo>);
    }
    for (const wchar_t* name :
         {L"Item.Background.Selected", L"Item.Text.Color.Normal", L"Item.Text.Color.Selected"}) {
        table.emplace(name, cml::NoEffectColour<Combo>);
    }
    table.emplace(L"Droplist.Margin", cml::NoEffectMargins<Combo>);
    table.emplace(L"Droplist.DynamicWidth", cml::NoEffectText<Combo>);
    table.emplace(L"Item.Text.FontName", cml::NoEffectText<Combo>);
    table.emplace(L"Item.Text.FontWeight", cml::NoEffectText<Combo>);
    // A font height the checker accepts is reported as having no effect; one it rejects is a bad
    // value.
    table.emplace(L"Item.Text.FontHeight", [](CCmlObject&, Combo&, const std::wstring& v) {
        return cml::ItemFontHeight(v) ? CmlOutcome::NoEffect : CmlOutcome::BadValue;
    });
}

cml::Table<Combo> MakeComboTable() {
    cml::Table<Combo> table = {
        {L"ComboboxType",
         [](CCmlObject&, Combo& c, const std::wstring& v) {
             // A "dropdown" box is typed into; any other shows its choice.
             c.SetEditable(v == L"dropdown");
             // The comparison is exact and case-sensitive, so "DropDown" makes a box that is not
             // typed into.
             return CmlOutcome::Applied;
         }},
        {L"Image.Background",
         [](CCmlObject& e, Combo& c, const std::wstring& v) {
             return cml::ApplyImage(e, v,
                                    [&](const std::wstring& path) { c.SetLabelBkImage(path); });
         }},
        {L"Image.Background.MouseOver",
         [](CCmlObject& e, Combo& c, const std::wstring& v) {
             return cml::ApplyImage(
                 e, v, [&](const std::wstring& path) { c.SetLabelBkMouseOverImage(path); });
         }},
        {L"Dropbutton.Image.Normal", DropPicture<CCmlComboBox::kDropNormal>},
        {L"Dropbutton.Image.MouseOver", DropPicture<CCmlComboBox::kDropOver>},
        {L"Dropbutton.Image.Selected", DropPicture<CCmlComboBox::kDropSelected>},
        {L"Dropbutton.Image.Disable", DropPicture<CCmlComboBox::kDropDisabled>},
        {L"Droplist.Height",
         [](CCmlObject&, Combo& c, const std::wstring& v) {
             // The list is as high as the rows that fit in it.
             return cml::ApplyInteger(v, [&](int height) {
                 // Rows are whole rows of the list box's default item height. With a row height of
                 // 20, for example, 130 gives 6 rows, and any height under one row, zero included,
                 // still gives 1.
                 c.SetDropRows(std::max(1, height / CxSkinListBox::kDefaultItemHeight));
             });
         }},
        {L"Droplist.Background",
         [](CCmlObject&, Combo&, const std::wstring&) { return CmlOutcome::Applied; }},
        {L"Droplist.Image.Background",
         [](CCmlObject& e, Combo& c, const std::wstring& v) {
             return cml::ApplyImage(e, v,
                                    [&](const std::wstring& path) { c.SetDropListBkImage(path); });
         }},
    };
    // The no-effect names are added after the names the box takes.
    AddWithoutEffect(table);
    return table;
}

const cml::Table<Combo>& ComboTable() {
    // A function-local static, so the table is built on first use and then shared by every combo
    // box.
    static const cml::Table<Combo> table = MakeComboTable();
    return table;
}

}  // namespace

// Without a box nothing can be applied, so every name reports as unknown. A name that the common
// table handles never reaches the combo table, even if both tables list it.
CmlOutcome CCmlComboBox::Apply(const std::wstring& name, const std::wstring& value) {
    Combo* combo = Box();
    if (!combo) {
        return CmlOutcome::Unknown;
    }
    const CmlOutcome common = cml::ApplyCommon(*this, *combo, name, value);
    if (common != CmlOutcome::Unknown) {
        return common;
    }
    return cml::ApplyFrom(ComboTable(), *this, *combo, name, value);
}

int CCmlComboBox::Commit() {
    // The base Commit must run first: it creates the window, and the drop button exists only after
    // that. Pictures that were never set are passed as empty strings.
    const int created = CCmlObject::Commit();
    Combo* combo = Box();
    CxSkinButton2* button = combo ? combo->DropButton() : nullptr;
    if (button) {
        // The pictures loaded when they were read; the cache keeps them.
        button->SetNormalSkin(dropPictures_[kDropNormal]);
        button->SetOverSkin(dropPictures_[kDropOver]);
        button->SetSelectedSkin(dropPictures_[kDropSelected]);
        button->SetDisabledSkin(dropPictures_[kDropDisabled]);
    }
    // The base class's count is returned unchanged; dressing the button adds nothing to it.
    return created;
}

std::unique_ptr<CxSkinCtrl> CCmlComboBox::MakeControl() {
    return std::make_unique<CxSkinComboBox>();
}

Combo* CCmlComboBox::Box() const {
    // Null when there is no control yet or when the control is of another type.
    return dynamic_cast<Combo*>(Ctrl());
}
