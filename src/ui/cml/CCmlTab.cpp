/*
 * Turns tab attributes into calls on a CxSkinTab and collects the item settings that TabItem
 * children receive when they commit. The type, background and item pictures go straight to the
 * control. Item colours, text position and offsets are only stored on the element and copied onto
 * each item in AddItem. Only items added after such a value is set receive it, so the tab's
 * attributes must be applied before its items commit.
 */
#include "ui/cml/CCmlTab.h"

#include "ui/cml/CmlAttributes.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinTab.h"
#include "ui/controls/CxSkinTabItem.h"

namespace {

using Tab = CxSkinTab;

CCmlTab& Self(CCmlObject& e) {
    return static_cast<CCmlTab&>(e);
}

// There is one instance per picture slot. The control takes all four pictures at once, so each
// call stores its path and resends the whole set, with slots never set passed as empty strings.
template <std::size_t which>
CmlOutcome ItemPicture(CCmlObject& e, Tab& t, const std::wstring& v) {
    return cml::ApplyImage(e, v, [&](const std::wstring& path) {
        CCmlTab::ItemPictures& pictures = Self(e).Pictures();
        pictures[which] = path;
        t.SetItemImages(pictures[0], pictures[1], pictures[2], pictures[3]);
    });
}

// Only stores the colour; nothing reaches the control until AddItem copies it onto a new item.
template <std::size_t which>
CmlOutcome ItemColour(CCmlObject& e, Tab&, const std::wstring& v) {
    return cml::ApplyColour(v, [&](std::uint32_t argb) { Self(e).Colours()[which] = argb; });
}

// Keeps a parsed integer in one of the element's optional settings; a bad value leaves any earlier
// setting in place.
CmlOutcome Kept(const std::wstring& v, std::optional<int>& field) {
    return cml::ApplyInteger(v, [&](int n) { field = n; });
}

const cml::Table<Tab>& TabTable() {
    static const cml::Table<Tab> table = {
        {L"TabType",
         [](CCmlObject&, Tab& t, const std::wstring& v) {
             // Only the exact lowercase "overlapped" selects overlapped items; any other value
             // selects the side-by-side layout.
             t.SetOverlapped(v == L"overlapped");
             return CmlOutcome::Applied;
         }},
        {L"Image.Background",
         [](CCmlObject& e, Tab& t, const std::wstring& v) {
             return cml::ApplyImage(e, v, [&](const std::wstring& path) { t.SetBkImage(path); });
         }},
        {L"Item.Image.Uncheck.Normal", ItemPicture<0>},
        {L"Item.Image.Uncheck.MouseOver", ItemPicture<1>},
        {L"Item.Image.Check.Normal", ItemPicture<2>},
        {L"Item.Image.Check.MouseOver", ItemPicture<3>},
        {L"Item.Foreground.Selected", ItemColour<0>},
        {L"Item.Foreground.MouseOver", ItemColour<1>},
        {L"Item.Foreground.MouseDown", ItemColour<2>},
        {L"Item.TextPosition",
         [](CCmlObject& e, Tab&, const std::wstring& v) {
             // Accepted spellings are "IN", "LEFT" and "RIGHT"; anything else is BadValue, and the
             // stored position is left as it was.
             const auto position = cml::TextPosition(v);
             if (!position) {
                 return CmlOutcome::BadValue;
             }
             Self(e).TextPosition() = *position;
             return CmlOutcome::Applied;
         }},
        {L"TextOffsetX",
         [](CCmlObject& e, Tab&, const std::wstring& v) { return Kept(v, Self(e).TextOffsetX()); }},
        {L"TextOffsetY",
         [](CCmlObject& e, Tab&, const std::wstring& v) { return Kept(v, Self(e).TextOffsetY()); }},
    };
    return table;
}

}  // namespace

CmlOutcome CCmlTab::Apply(const std::wstring& name, const std::wstring& value) {
    Tab* tab = TabCtrl();
    if (!tab) {
        return CmlOutcome::Unknown;
    }
    const CmlOutcome common = cml::ApplyCommon(*this, *tab, name, value);
    if (common != CmlOutcome::Unknown) {
        return common;
    }
    return cml::ApplyFrom(TabTable(), *this, *tab, name, value);
}

int CCmlTab::AddItem(const Item& item) {
    Tab* tab = TabCtrl();
    if (!tab) {
        return -1;
    }
    // The control chooses the index; a left and top below 0 let it place the item after the
    // previous one.
    const int index = tab->AddItem(item.name, item.text, item.image, item.left, item.top);
    CxSkinTabItem* added = tab->Item(index);
    added->SetTooltip(item.tooltip);
    // A setting that was never given is skipped, so the item keeps its own value instead of
    // getting a default.
    if (colours_[0]) {
        added->SetForegroundSelected(*colours_[0]);
    }
    if (colours_[1]) {
        added->SetForegroundOver(*colours_[1]);
    }
    if (colours_[2]) {
        added->SetForegroundDown(*colours_[2]);
    }
    if (textPosition_) {
        added->SetTextPosition(*textPosition_);
    }
    if (textOffsetX_) {
        added->SetTextOffsetX(*textOffsetX_);
    }
    if (textOffsetY_) {
        added->SetTextOffsetY(*textOffsetY_);
    }
    return index;
}

std::unique_ptr<CxSkinCtrl> CCmlTab::MakeControl() {
    return std::make_unique<CxSkinTab>();
}

Tab* CCmlTab::TabCtrl() const {
    // Null when there is no control or it is not a CxSkinTab; Apply and AddItem both treat that as
    // having no tab.
    return dynamic_cast<CxSkinTab*>(Ctrl());
}
