/*
 * Builds and runs a pop-up menu of items held in items_ in display order. Items are added by name,
 * and each one is created as a child element whose id is its index plus one. TrackPopup lays the
 * rows out, opens the window, places it within the work area and shows it. After that, pointer
 * events come back through HoverItem and Choose, and keys come through OnWindowMessage. The
 * highlighted row is tracked by index in hot_, and SetHot keeps exactly that item's hot flag set.
 * A choice closes the menu first and then tells the listener.
 */
#include "ui/controls/CxSkinMenu.h"

#include <algorithm>
#include <cmath>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CxSkinMenuItem.h"
#include "ui/controls/IxSkinMenuListener.h"

namespace msg = platform::msg;
namespace vk = platform::vk;

CxSkinMenu::CxSkinMenu(platform::UiLoop& loop, platform::WindowId owner)
    : CxSkinDialog(loop, owner, platform::WindowKind::Popup) {
    SetAutoHidden(true);
    SetDragEnabled(false);
    // The first child, so drawn under the items; frozen, so never hit.
    backdrop_ = new CxSkinCtrl();
    // A zero rectangle here; Layout gives it the menu's full size and background colour.
    backdrop_->Create({0, 0, 0, 0}, this, 0);
    backdrop_->SetFreeze(true);
}

CxSkinMenu::~CxSkinMenu() = default;

void CxSkinMenu::AddItem(const std::wstring& name, const std::wstring& text, int flags, int value) {
    auto* item = new CxSkinMenuItem(this);
    item->SetName(name);
    item->SetText(text);
    item->SetFlags(flags);
    item->SetValue(value);
    // An element of the menu from the start: the tree owns it.
    item->Create({0, 0, 0, 0}, this, static_cast<int>(items_.size()) + 1);
    items_.push_back(item);
}

void CxSkinMenu::AddSeparator() {
    // The running counter gives every separator a distinct name, so lookups by name never collide
    // between separators.
    AddItem(platform::Format(L"\x1Fseparator{}", ++separators_), L"", IxSkinMenuItem::kSeparator,
            0);
}

CxSkinMenuItem* CxSkinMenu::Item(const std::wstring& name) const {
    for (CxSkinMenuItem* item : items_) {
        if (item->GetName() == name) {
            return item;
        }
    }
    return nullptr;
}

CxSkinMenuItem* CxSkinMenu::ItemAt(int index) const {
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index] : nullptr;
}

// Unknown names throw, and the message names the calling operation.
CxSkinMenuItem* CxSkinMenu::Find(const std::wstring& name, const wchar_t* operation) const {
    CxSkinMenuItem* item = Item(name);
    if (!item) {
        throw CxSkinControlsException(
            platform::Format(L"CxSkinMenu::{}: no item named {}!", operation, name));
    }
    return item;
}

void CxSkinMenu::EnableItem(const std::wstring& name, bool enabled) {
    CxSkinMenuItem* item = Find(name, L"EnableItem");
    // Only the grey bit is cleared and reapplied, so every other flag is kept.
    const int flags = item->GetFlags() & ~IxSkinMenuItem::kGrayed;
    item->SetFlags(enabled ? flags : flags | IxSkinMenuItem::kGrayed);
    item->Redraw();
}

void CxSkinMenu::CheckItem(const std::wstring& name, bool checked) {
    CxSkinMenuItem* item = Find(name, L"CheckItem");
    const int flags = item->GetFlags() & ~IxSkinMenuItem::kChecked;
    item->SetFlags(checked ? flags | IxSkinMenuItem::kChecked : flags);
    item->Redraw();
}

bool CxSkinMenu::IsItemEnabled(const std::wstring& name) {
    return Find(name, L"IsItemEnabled")->IsChoosable();
}

void CxSkinMenu::SetOpacity(double opacity) {
    // NaN counts as fully opaque, and values outside 0 to 1 are clamped. Transparency is the
    // rounded percentage left over: 0.85 gives 15, and 0 gives 100.
    const double clamped = std::clamp(std::isnan(opacity) ? 1.0 : opacity, 0.0, 1.0);
    SetTransparency(static_cast<int>(std::lround(100 - 100 * clamped)), true);
}

void CxSkinMenu::SetMinWidth(int width) {
    if (width < 0) {
        throw CxSkinControlsException(
            platform::Format(L"CxSkinMenu::SetMinWidth: width is invalid (nWidth={})!", width));
    }
    minWidth_ = width;
}

void CxSkinMenu::Layout() {
    int width = minWidth_;
    // The height is the margin on top and bottom plus each row's height. For example, two 28-pixel
    // items and a separator give 8+28+28+7 = 71.
    int height = 2 * kMargin;
    for (CxSkinMenuItem* item : items_) {
        if (!item->IsSeparator()) {
            const platform::SizeF text = item->MeasureTextSize();
            // The width is the widest of minWidth_ and, for each non-separator, title column plus
            // rounded-up text width plus padding.
            width = std::max(
                width, item->TitleWidth() + static_cast<int>(std::ceil(text.width)) + kTextPadding);
        }
        height += item->ItemHeight();
    }
    ApplyShape(width, height, nullptr, 0, 0);
    backdrop_->SetBackgroundColor(backgroundColour_);
    backdrop_->SetRect({0, 0, width, height}, false);
    int y = kMargin;
    for (CxSkinMenuItem* item : items_) {
        // Rows are stacked from y = kMargin, inset by kMargin on both sides.
        const platform::Rect r{kMargin, y, width - kMargin, y + item->ItemHeight()};
        item->SetRect(r, false);
        y += item->ItemHeight();
    }
}

void CxSkinMenu::TrackPopup(platform::Point screen) {
    // Layout runs before Open so that Width and Height are known for placement.
    Layout();
    if (!Open()) {
        return;
    }
    platform::UiLoop& loop = *Loop();
    loop.SetTakesKeyboard(Window(), true);
    const platform::Rect area = loop.WorkArea();
    const int w = Width();
    const int h = Height();
    int x = screen.x;
    int y = screen.y;
    // Flips the menu to the left of the point when it would pass the right edge. For example, with
    // the area's right at 1920, a width of 150 and x at 1850, x becomes 1700.
    if (x + w > area.right) {
        x = screen.x - w;
    }
    if (y + h > area.bottom) {
        y = screen.y - h;
    }
    // std::max keeps the upper bound no lower than the lower one, so clamp stays valid even for a
    // menu wider than the area; such a menu is pinned to the left edge.
    x = std::clamp(x, area.left, std::max(area.left, area.right - w));
    y = std::clamp(y, area.top, std::max(area.top, area.bottom - h));
    loop.SetRect(Window(), {x, y, x + w, y + h});
    // Opens with no row highlighted.
    SetHot(-1);
    ShowDialog(true);
}

void CxSkinMenu::Close() {
    SetHot(-1);
    if (IsOpen() && Loop()->IsVisible(Window())) {
        Loop()->Hide(Window());
    }
}

bool CxSkinMenu::IsShown() {
    return IsOpen() && Loop()->IsVisible(Window());
}

void CxSkinMenu::SetHot(int index) {
    // Early return when the index is unchanged, so repeated hovers on the same row cause no
    // redraw.
    if (index == hot_) {
        return;
    }
    if (CxSkinMenuItem* old = ItemAt(hot_)) {
        old->SetHot(false);
    }
    hot_ = index;
    if (CxSkinMenuItem* item = ItemAt(hot_)) {
        item->SetHot(true);
    }
}

void CxSkinMenu::StepHot(int direction) {
    const int count = static_cast<int>(items_.size());
    int index = hot_;
    for (int tries = 0; tries < count; ++tries) {
        // From no highlight it starts at the first or last row; otherwise it wraps. With 5 rows,
        // +1 from row 4 gives 0, and -1 from row 0 gives 4. If no row is choosable, hot_ stays as
        // it was after count tries.
        index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
        if (items_[index]->IsChoosable()) {
            SetHot(index);
            return;
        }
    }
}

void CxSkinMenu::HoverItem(CxSkinMenuItem* item) {
    const auto it = std::find(items_.begin(), items_.end(), item);
    // Unknown or non-choosable items clear the highlight rather than keep the old one.
    SetHot(it != items_.end() && item->IsChoosable() ? static_cast<int>(it - items_.begin()) : -1);
}

void CxSkinMenu::Choose(CxSkinMenuItem* item) {
    if (!item || !item->IsChoosable()) {
        return;
    }
    // Copies first: the listener may destroy the menu.
    const std::wstring itemName = item->GetName();
    const std::wstring menuName = GetName();
    const int value = item->GetValue();
    const int flags = item->GetFlags();
    IxSkinMenuListener* listener = listener_;
    // The menu is already hidden when the listener runs, and after the call only the copies are
    // used.
    Close();
    if (listener) {
        // The command is reported before the selection, both with the copied item name.
        listener->OnMenuCommand(itemName, value);
        listener->OnMenuSelect(menuName, flags, itemName);
    }
}

void CxSkinMenu::OnKey(std::uint32_t key) {
    switch (key) {
        case vk::kDown:
            StepHot(1);
            break;
        case vk::kUp:
            StepHot(-1);
            break;
        case vk::kHome:
            // Clearing first makes StepHot start from the first row, and from the last row for
            // End.
            SetHot(-1);
            StepHot(1);
            break;
        case vk::kEnd:
            SetHot(-1);
            StepHot(-1);
            break;
        case vk::kReturn:
        case vk::kSpace:
            Choose(ItemAt(hot_));
            break;
        case vk::kEscape:
            Close();
            break;
        default:
            break;
    }
}

bool CxSkinMenu::OnWindowMessage(const platform::Message& message, std::intptr_t& result) {
    result = 0;
    switch (message.id) {
        case msg::kKeyDown:
            // Key-down is consumed here; every other message returns false, including cancel mode
            // after it clears the highlight.
            OnKey(static_cast<std::uint32_t>(message.wParam));
            return true;
        case msg::kCancelMode:
            SetHot(-1);
            return false;
        default:
            return false;
    }
}
