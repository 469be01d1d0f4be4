/*
 * Maps the attributes of a "ListBox" element onto a CxSkinListBox. Apply casts the element's
 * control to the list box and tries the common attribute table first. Only when that table answers
 * Unknown does it look the name up in a static table of handlers. Each handler parses the text
 * value with the cml helpers and calls one setter. Templates fix the row-state or scroll-picture
 * index at compile time, so one function serves many rows of the table.
 */
#include "ui/cml/CCmlListBox.h"

#include <cmath>

#include "ui/cml/CmlAttributes.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinListBox.h"

namespace {

using List = CxSkinListBox;

// One handler per row state: the template argument picks which of the list's row pictures receives
// the path, so Item.Image.Normal and Item.Image.Selected share this code.
template <int state>
CmlOutcome ItemImage(CCmlObject& e, List& l, const std::wstring& v) {
    return cml::ApplyImage(e, v, [&](const std::wstring& path) { l.SetItemImage(state, path); });
}

template <int state>
CmlOutcome ItemTextColour(CCmlObject&, List& l, const std::wstring& v) {
    return cml::ApplyColour(v, [&](std::uint32_t argb) { l.SetItemTextColor(state, argb); });
}

template <int picture>
CmlOutcome ScrollImage(CCmlObject& e, List& l, const std::wstring& v) {
    return cml::ApplyImage(e, v,
                           [&](const std::wstring& path) { l.SetScrollImage(picture, path); });
}

// Built on first use as a function-local static and shared by every list box element, so the
// table's lambdas capture nothing and get the element and list as arguments.
const cml::Table<List>& ListBoxTable() {
    static const cml::Table<List> table = {
        {L"Image.Background",
         [](CCmlObject& e, List& l, const std::wstring& v) {
             return cml::ApplyImage(e, v, [&](const std::wstring& path) { l.SetBkImage(path); });
         }},
        {L"List.Margin",
         [](CCmlObject&, List& l, const std::wstring& v) {
             // ParseMargins yields four numbers or nothing; a value it cannot read is BadValue and
             // leaves the list's margins unchanged, otherwise the four go to SetListMargin in the
             // order written.
             const auto m = cml::ParseMargins(v);
             if (!m) {
                 return CmlOutcome::BadValue;
             }
             l.SetListMargin((*m)[0], (*m)[1], (*m)[2], (*m)[3]);
             return CmlOutcome::Applied;
         }},
        // Accepted for the skins that give it; the list's colour is "Background".
        {L"List.Background",
         [](CCmlObject&, List&, const std::wstring&) { return CmlOutcome::Applied; }},
        {L"List.Image.BottomHeight",
         [](CCmlObject&, List& l, const std::wstring& v) {
             return cml::ApplyInteger(v, [&](int n) { l.SetBottomHeight(n); });
         }},
        {L"Item.Height",
         [](CCmlObject&, List& l, const std::wstring& v) {
             return cml::ApplyInteger(v, [&](int n) { l.SetItemHeight(n); });
         }},
        {L"Item.Image.Normal", ItemImage<List::kNormal>},
        {L"Item.Image.Selected", ItemImage<List::kSelected>},
        {L"Item.Background.Selected",
         [](CCmlObject&, List& l, const std::wstring& v) {
             return cml::ApplyColour(v, [&](std::uint32_t argb) { l.SetSelectedBackColor(argb); });
         }},
        {L"Item.Text.Color.Normal", ItemTextColour<List::kNormal>},
        {L"Item.Text.Color.Selected", ItemTextColour<List::kSelected>},
        {L"Item.Text.FontName",
         [](CCmlObject&, List& l, const std::wstring& v) {
             l.SetItemFontName(v);
             return CmlOutcome::Applied;
         }},
        {L"Item.Text.FontWeight",
         [](CCmlObject&, List& l, const std::wstring& v) {
             // The comparison is exact and case-sensitive: only the text Bold turns bold on, so
             // Normal, bold or any other text turns it off.
             l.SetItemFontBold(v == L"Bold");
             return CmlOutcome::Applied;
         }},
        {L"Item.Text.FontHeight",
         [](CCmlObject&, List& l, const std::wstring& v) {
             // The integer part, clamped by the list to 1..100.
             return cml::ApplyNumber(v, [&](double n) {
                 // Worked values: 12.7 truncates to 12 and stays 12; 0.5 truncates to 0 and is
                 // raised to 1; -3.9 truncates to -3 and becomes 1; 250 is lowered to 100.
                 l.SetItemFontHeight(static_cast<int>(cml::Clamp(std::trunc(n), 1, 100)));
             });
         }},
        {L"Scroll.Image.Background", ScrollImage<List::kScrollBackground>},
        {L"Scroll.Image.Thumb.Normal", ScrollImage<List::kThumbNormal>},
        {L"Scroll.Image.Thumb.MouseOver", ScrollImage<List::kThumbOver>},
        {L"Scroll.Image.Thumb.Selected", ScrollImage<List::kThumbSelected>},
        {L"ScrollButton.Top.Image.Normal", ScrollImage<List::kUpNormal>},
        {L"ScrollButton.Top.Image.MouseOver", ScrollImage<List::kUpOver>},
        {L"ScrollButton.Top.Image.Selected", ScrollImage<List::kUpSelected>},
        {L"ScrollButton.Top.Image.Disable", ScrollImage<List::kUpDisabled>},
        {L"ScrollButton.Bottom.Image.Normal", ScrollImage<List::kDownNormal>},
        {L"ScrollButton.Bottom.Image.MouseOver", ScrollImage<List::kDownOver>},
        {L"ScrollButton.Bottom.Image.Selected", ScrollImage<List::kDownSelected>},
        {L"ScrollButton.Bottom.Image.Disable", ScrollImage<List::kDownDisabled>},
    };
    return table;
}

}  // namespace

CmlOutcome CCmlListBox::Apply(const std::wstring& name, const std::wstring& value) {
    // The control comes from MakeControl; if it is missing or of another type, every attribute is
    // answered Unknown and nothing is applied.
    auto* list = dynamic_cast<List*>(Ctrl());
    if (!list) {
        return CmlOutcome::Unknown;
    }
    // Common attributes win: a name known to both tables is handled only by the common one, and
    // only Unknown lets the list box's own table try.
    const CmlOutcome common = cml::ApplyCommon(*this, *list, name, value);
    if (common != CmlOutcome::Unknown) {
        return common;
    }
    return cml::ApplyFrom(ListBoxTable(), *this, *list, name, value);
}

std::unique_ptr<CxSkinCtrl> CCmlListBox::MakeControl() {
    // Called from CreateControl, which keeps the new control in owned_ until Commit hands it over
    // to its window.
    return std::make_unique<CxSkinListBox>();
}
