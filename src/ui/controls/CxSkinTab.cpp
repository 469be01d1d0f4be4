/*
 * Builds a tab strip of CxSkinTabItem children that share one radio group name, unique to each
 * tab, and links each item index to an optional page. AddItem creates each item with the tab's
 * size, pictures and colours as they are at that moment, so those setters affect only items added
 * after them. Selection comes either from SetCurSel or from an item's click through ItemSelected.
 * Both set current_, show only the selected page through ShowPages and, when notifying, call the
 * tab listener.
 */
#include "ui/controls/CxSkinTab.h"

#include <algorithm>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "ui/controls/CxSkinTabItem.h"
#include "ui/controls/IxSkinTabListener.h"

namespace {
// A function-local counter shared by every tab, incremented once per constructed tab so that each
// group name differs.
int& TabCounter() {
    static int counter = 0;
    return counter;
}
}  // namespace

// The group name ends in this tab's counter value, so the items of different tabs never share a
// radio group.
CxSkinTab::CxSkinTab() : group_(platform::Format(L"\x1Ftab{}", ++TabCounter())) {}

void CxSkinTab::CheckIndex(int index, const wchar_t* operation) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinTab::{}: index is out of range (nIndex={})!", operation, index));
    }
}

int CxSkinTab::AddItem(const std::wstring& name, const std::wstring& text,
                       const std::wstring& image, int left, int top) {
    auto* item = new CxSkinTabItem(this);
    item->SetName(name);
    item->SetText(text);
    item->SetGroupName(group_);
    item->SetForeground(foreground_);
    item->SetFontSize(FontSize());
    if (!images_[0].empty()) {
        item->SetNormalSkin(images_[0]);
        item->SetOverSkin(images_[1]);
        item->SetSelectedSkin(images_[2]);
        item->SetSelectedOverSkin(images_[3]);
    }
    if (coloursSet_) {
        item->SetForegroundSelected(colours_[0]);
        item->SetForegroundOver(colours_[1]);
        item->SetForegroundDown(colours_[2]);
    }
    if (!image.empty()) {
        item->SetContentSkin(image);
        item->SetContentImageAlign(1);
    }
    // A negative left or top means automatic placement in one row. With width 80, item 2 goes to
    // left 160, or 140 when overlapped (step 80 - 10).
    if (left < 0 || top < 0) {
        const int step = overlapped_ ? itemWidth_ - kOverlap : itemWidth_;
        left = static_cast<int>(items_.size()) * step;
        top = 0;
    }
    // items_ and pages_ grow together, so pages_[i] always belongs to items_[i], and a new item
    // starts without a page.
    const int index = static_cast<int>(items_.size());
    items_.push_back(item);
    pages_.push_back(nullptr);
    item->Create({left, top, left + itemWidth_, top + itemHeight_}, this, index);
    // The first item added becomes the selection without notifying the listener.
    if (current_ < 0) {
        SetCurSel(0, false);
    }
    return index;
}

CxSkinTabItem* CxSkinTab::Item(int index) const {
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index] : nullptr;
}

void CxSkinTab::SetCurSel(int index, bool notify) {
    CheckIndex(index, L"SetCurSel");
    // The item is checked even when it is already current. An unchanged index without notify then
    // returns before ShowPages.
    items_[index]->Select(true);
    if (index == current_ && !notify) {
        return;
    }
    current_ = index;
    ShowPages();
    if (notify) {
        if (IxSkinTabListener* listener = tabListener_) {
            const std::wstring name = GetName();
            listener->OnSelect(name, index);
        }
    }
}

// Items not found in this tab are ignored; a found item is selected with notify so the listener
// hears about clicks.
void CxSkinTab::ItemSelected(CxSkinTabItem* item) {
    const auto it = std::find(items_.begin(), items_.end(), item);
    if (it != items_.end()) {
        SetCurSel(static_cast<int>(it - items_.begin()), true);
    }
}

void CxSkinTab::SetItemSize(int width, int height) {
    // Zero is accepted and only negative sizes throw. Items that already exist keep their old
    // size.
    if (width < 0 || height < 0) {
        throw CxSkinControlsException(
            platform::Format(L"CxSkinTab::SetItemSize: size is invalid ({} x {})!", width, height));
    }
    itemWidth_ = width;
    itemHeight_ = height;
}

void CxSkinTab::SetItemImages(const std::wstring& uncheckNormal, const std::wstring& uncheckOver,
                              const std::wstring& checkNormal, const std::wstring& checkOver) {
    images_[0] = uncheckNormal;
    images_[1] = uncheckOver;
    images_[2] = checkNormal;
    images_[3] = checkOver;
}

void CxSkinTab::SetItemColors(std::uint32_t selected, std::uint32_t over, std::uint32_t down) {
    colours_[0] = selected;
    colours_[1] = over;
    colours_[2] = down;
    // Only items added after this call receive these colours.
    coloursSet_ = true;
}

void CxSkinTab::SetItemPage(int index, CLayerWnd* page) {
    CheckIndex(index, L"SetItemPage");
    pages_[index] = page;
    ShowPages();
}

// Slots without a page are skipped. Every page other than the current one is hidden, and with
// current_ at -1 all pages are hidden.
void CxSkinTab::ShowPages() {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i]) {
            pages_[i]->SetVisible(static_cast<int>(i) == current_);
        }
    }
}
