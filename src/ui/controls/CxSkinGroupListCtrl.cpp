/*
 * Grouped list built on the template list. layout_ holds one Entry per entry, in entry order, and
 * groups_ holds each group's title index and item count. OnEntryInserted, OnEntryRemoved and
 * OnEntriesCleared keep both vectors in step with the base class's entries. OnEntryInserted learns
 * from pending_ whether a title or an item arrives, so pending_ is set before every BuildEntry.
 * PlaceEntry places each entry from the rects of those before it, so layout always runs in entry
 * order; hit ranges, navigation and scrolling then read the stored rects.
 */
#include "ui/controls/CxSkinGroupListCtrl.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/UiMessages.h"
#include "ui/controls/IxSkinGroupListCtrlListener.h"

using platform::Rect;

// A title style takes effect for groups added later; nothing is laid out again.
int CxSkinGroupListCtrl::SetProperty(const std::wstring& name, const std::wstring& value) {
    if (name == L"TitleStyle") {
        titleStyle_ = value;
        return 1;
    }
    int* slot = name == L"Item.GroupOffsetX"   ? &groupOffsetX_
                : name == L"Item.GroupOffsetY" ? &groupOffsetY_
                : name == L"GroupItemMaxCount" ? &groupMax_
                                               : nullptr;
    if (!slot) {
        return CxSkinListCtrl2::SetProperty(name, value);
    }
    wchar_t* end = nullptr;
    // Text with no leading number is rejected and changes nothing, while trailing text is ignored,
    // so "12px" counts as 12.
    const long n = std::wcstol(value.c_str(), &end, 10);
    if (end == value.c_str()) {
        return 0;
    }
    *slot = slot == &groupMax_ ? static_cast<int>(std::clamp<long>(n, 0, 1000000))
                               : ClampExtent(static_cast<int>(std::clamp<long>(n, 0, kMaxExtent)));
    // By this point GroupItemMaxCount has been kept within 0 to 1000000, and the offsets within 0
    // to kMaxExtent and then ClampExtent, so "-5" becomes 0. Every rect depends on the offsets, so
    // all entries are placed again.
    Reindex();
    Relayout();
    return 1;
}

// ---- groups ----

int CxSkinGroupListCtrl::AddGroup() {
    // The new group's index is the current group count, and its title is appended at entry index
    // k, the current item count.
    const int group = GetGroupCount();
    const int k = GetItemCount();
    // pending_ marks the entry as a title (item -1) of that group for OnEntryInserted.
    pending_ = {group, -1, {}};
    if (!BuildEntry(titleStyle_, k, group)) {
        return -1;
    }
    Relayout();
    return group;
}

int CxSkinGroupListCtrl::AddGroupItem(int group) {
    // A groupMax_ of 0 means no limit.
    if (group < 0 || group >= GetGroupCount() ||
        (groupMax_ > 0 && groups_[group].count >= groupMax_)) {
        return -1;
    }
    const int place = groups_[group].count;
    // The item goes right after the group's last item. For example, a title at 5 with 2 items
    // gives place 2 at entry 8; for any group but the last, later entries shift down.
    const int k = groups_[group].title + place + 1;
    pending_ = {group, place, {}};
    CxSkinCtrl* entry = BuildEntry(ItemStyle(), k, itemsBuilt_);
    if (!entry) {
        return -1;
    }
    // An entry whose root is not an item is removed again through the base DeleteItem, which also
    // updates layout_ through OnEntryRemoved.
    if (!dynamic_cast<CxSkinListCtrlItem*>(entry)) {
        // A template whose root is no item adds nothing.
        CxSkinListCtrl2::DeleteItem(k);
        return -1;
    }
    // itemsBuilt_ counts only kept items, and the next item's name is built from it.
    ++itemsBuilt_;
    // Selected and hovered indexes at or after k shift, because the new entry took slot k.
    if (selected_ >= k) {
        ++selected_;
    }
    if (hovered_ >= k) {
        ++hovered_;
    }
    Relayout();
    return place;
}

int CxSkinGroupListCtrl::AddItem(bool) {
    // A first group is made on demand; if its title cannot be built, nothing is added.
    if (groups_.empty() && AddGroup() < 0) {
        return -1;
    }
    const int group = GetGroupCount() - 1;
    const int place = AddGroupItem(group);
    // AddGroupItem returns a place in the group; it is turned into an entry index here.
    return place < 0 ? -1 : EntryOf(group, place);
}

int CxSkinGroupListCtrl::DeleteItem(int index) {
    // An index that is an item, or out of range, goes to the base class unchanged.
    if (index >= 0 && index < static_cast<int>(layout_.size()) && layout_[index].item < 0) {
        // Items never stand without their title: the whole group goes.
        DeleteGroup(layout_[index].group);
        return GetItemCount();
    }
    return CxSkinListCtrl2::DeleteItem(index);
}

int CxSkinGroupListCtrl::DeleteGroup(int group) {
    if (group < 0 || group >= GetGroupCount()) {
        return -1;
    }
    const int title = groups_[group].title;
    // Deleting runs from the group's last item back to its title, so indexes not yet deleted stay
    // valid. A title at 3 with 2 items deletes 5, 4, then 3.
    for (int k = title + groups_[group].count; k >= title; --k) {
        CxSkinListCtrl2::DeleteItem(k);
    }
    return GetGroupCount();
}

void CxSkinGroupListCtrl::DeleteAllItems() {
    // The build counter restarts, so item names start again from 0.
    CxSkinListCtrl2::DeleteAllItems();
    itemsBuilt_ = 0;
}

int CxSkinGroupListCtrl::GetGroupItemCount(int group) const {
    return group >= 0 && group < GetGroupCount() ? groups_[group].count : -1;
}

int CxSkinGroupListCtrl::TitleIndex(int group) const {
    return group >= 0 && group < GetGroupCount() ? groups_[group].title : -1;
}

int CxSkinGroupListCtrl::EntryOf(int group, int item) const {
    if (group < 0 || group >= GetGroupCount() || item < 0 || item >= groups_[group].count) {
        return -1;
    }
    return groups_[group].title + 1 + item;
}

bool CxSkinGroupListCtrl::GroupOf(int k, int& group, int& item) const {
    if (k < 0 || k >= static_cast<int>(layout_.size())) {
        return false;
    }
    group = layout_[k].group;
    item = layout_[k].item;
    return true;
}

namespace {

// Depth first: the element itself, then each child in order. Only controls have text to compare.
bool ShowsText(CLayerWnd& element, const std::wstring& text) {
    auto* control = dynamic_cast<CxSkinCtrl*>(&element);
    if (control && control->GetText() == text) {
        return true;
    }
    for (CLayerWnd* child : element.Children()) {
        if (ShowsText(*child, text)) {
            return true;
        }
    }
    return false;
}

}  // namespace

int CxSkinGroupListCtrl::FindGroup(const std::wstring& text) const {
    for (int group = 0; group < GetGroupCount(); ++group) {
        // Groups are searched in order, and only their title entries (with everything inside
        // them), never their items.
        if (ShowsText(*entries_[groups_[group].title], text)) {
            return group;
        }
    }
    return -1;
}

void CxSkinGroupListCtrl::ScrollToGroup(int group) {
    const int title = TitleIndex(group);
    if (title >= 0) {
        // The top margin is subtracted so the title lands where the first entry would sit.
        ScrollTo(layout_[title].rect.top - margins_[1]);
    }
}

// ---- layout ----

int CxSkinGroupListCtrl::GroupColumns() const {
    // The room gains one spacing because the last column needs none after it. For example, a view
    // of 600, margins of 10 and 10, an offset of 20, spacing 10 and items 100 wide give room 570
    // and cell 110, so 5 columns. A zero cell gives 1 column.
    const int cell = itemWidth_ + spacingX_;
    const int room = ViewWidth() - margins_[0] - margins_[2] - groupOffsetX_ + spacingX_;
    return cell > 0 ? std::max(1, room / cell) : 1;
}

Rect CxSkinGroupListCtrl::PlaceEntry(int k) const {
    // An index not yet in layout_ is described by pending_, the entry being built.
    const Entry& e = k < static_cast<int>(layout_.size()) ? layout_[k] : pending_;
    const Rect own = entries_[k]->LogicalRect();
    if (e.item < 0) {
        // A title: below what came before, the group offset apart.
        const int top =
            k == 0 ? margins_[1] : layout_[k - 1].rect.bottom + spacingY_ + groupOffsetY_;
        // A template with no width fills the view between the margins; one with no height gets
        // kDefaultTitleHeight.
        const int width = own.Width() > 0 ? own.Width() : ViewWidth() - margins_[0] - margins_[2];
        const int height = own.Height() > 0 ? own.Height() : kDefaultTitleHeight;
        return {margins_[0], top, margins_[0] + width, top + height};
    }
    // Items are placed from their title's stored rect, so the title must have been placed first.
    const Rect& title = layout_[groups_[e.group].title].rect;
    const int columns = GroupColumns();
    // Items fill rows left to right. With 5 columns, item 7 goes to column 2 of row 1.
    const int x = margins_[0] + groupOffsetX_ + (e.item % columns) * (itemWidth_ + spacingX_);
    const int y = title.bottom + spacingY_ + (e.item / columns) * RowHeight();
    return {x, y, x + itemWidth_, y + itemHeight_};
}

void CxSkinGroupListCtrl::OnEntryInserted(int k) {
    // Later placements, and LineStep, use the size of the newest item. Entries already placed keep
    // their rects until the next Reindex.
    if (pending_.item >= 0) {
        // Items are as large as their template made them.
        const Rect own = entries_[k]->LogicalRect();
        if (own.Width() > 0 && own.Height() > 0) {
            itemWidth_ = own.Width();
            itemHeight_ = own.Height();
        }
    }
    layout_.insert(layout_.begin() + k, pending_);
    // Appending updates groups_ and the new rect directly. Any insert in the middle, such as an
    // item added to a group that is not last, rebuilds every group and rect.
    if (k + 1 == static_cast<int>(layout_.size())) {
        // Appended: only the new entry needs a place.
        if (pending_.item < 0) {
            groups_.push_back({k, 0});
        } else {
            ++groups_[pending_.group].count;
        }
        layout_[k].rect = PlaceEntry(k);
        return;
    }
    Reindex();
}

void CxSkinGroupListCtrl::OnEntryRemoved(int k) {
    // A removal always rebuilds, since later indexes and places all shift.
    layout_.erase(layout_.begin() + k);
    Reindex();
}

void CxSkinGroupListCtrl::OnEntriesCleared() {
    layout_.clear();
    groups_.clear();
}

void CxSkinGroupListCtrl::Reindex() {
    groups_.clear();
    for (int k = 0; k < static_cast<int>(layout_.size()); ++k) {
        Entry& e = layout_[k];
        // An item with no title before it is made into a title, so every group starts with a
        // title.
        if (e.item < 0 || groups_.empty()) {
            groups_.push_back({k, 0});
            e.item = -1;
        } else {
            // An item's place is its group's running count.
            e.item = groups_.back().count++;
        }
        e.group = GetGroupCount() - 1;
        e.rect = PlaceEntry(k);
    }
}

Rect CxSkinGroupListCtrl::EntryRect(int k) const {
    return k >= 0 && k < static_cast<int>(layout_.size()) ? layout_[k].rect : Rect{};
}

int CxSkinGroupListCtrl::ContentHeight() const {
    // The last entry is the lowest one. The waiting area is added while loading_ is set.
    const int last = layout_.empty() ? margins_[1] : layout_.back().rect.bottom;
    return last + margins_[3] + (loading_ ? WaitingAreaHeight() : 0);
}

void CxSkinGroupListCtrl::ActiveRange(int s, int& first, int& end) const {
    // Entries go down the list in order: the first one reaching below the
    // top of the view up to the first one starting below its bottom.
    const auto from = std::partition_point(layout_.begin(), layout_.end(),
                                           [&](const Entry& e) { return e.rect.bottom <= s; });
    const auto to = std::partition_point(
        from, layout_.end(), [&](const Entry& e) { return e.rect.top < s + ViewHeight(); });
    first = static_cast<int>(from - layout_.begin());
    end = static_cast<int>(to - layout_.begin());
}

bool CxSkinGroupListCtrl::IsSelectable(int k) const {
    return k >= 0 && k < static_cast<int>(layout_.size()) && layout_[k].item >= 0;
}

int CxSkinGroupListCtrl::LineStep() const {
    return std::max(1, itemHeight_);
}

// Entries on k's own row and titles are skipped. The first other top found fixes the row, and the
// scan stops on reaching a row beyond it.
int CxSkinGroupListCtrl::RowNeighbour(int k, int step) const {
    const int count = static_cast<int>(layout_.size());
    const Rect& from = layout_[k].rect;
    int rowTop = -1;
    int best = k;
    int bestDistance = 0;
    for (int j = k + step; j >= 0 && j < count; j += step) {
        if (!IsSelectable(j) || layout_[j].rect.top == from.top) {
            continue;
        }
        const Rect& r = layout_[j].rect;
        if (rowTop == -1) {
            rowTop = r.top;
        } else if (r.top != rowTop) {
            break;
        }
        const int distance = std::abs(r.left - from.left);
        // The entry whose left edge is nearest to k's wins; on a tie the one met first stays.
        if (best == k || distance < bestDistance) {
            best = j;
            bestDistance = distance;
        }
    }
    return best;
}

int CxSkinGroupListCtrl::Neighbour(int k, std::uint32_t key) const {
    const int count = static_cast<int>(layout_.size());
    // When nothing selectable lies that way, the key keeps k, so keys at the ends do nothing.
    auto nextSelectable = [&](int from, int step) {
        for (int j = from; j >= 0 && j < count; j += step) {
            if (IsSelectable(j)) {
                return j;
            }
        }
        return k;
    };
    switch (key) {
        case platform::vk::kLeft:
            return nextSelectable(k - 1, -1);
        case platform::vk::kRight:
            return nextSelectable(k + 1, 1);
        case platform::vk::kUp:
            return RowNeighbour(k, -1);
        case platform::vk::kDown:
            return RowNeighbour(k, 1);
        case platform::vk::kHome:
            return nextSelectable(0, 1);
        case platform::vk::kEnd:
            return nextSelectable(count - 1, -1);
        case platform::vk::kPrior:
        case platform::vk::kNext: {
            // Row by row until a view's height is covered.
            const int step = key == platform::vk::kNext ? 1 : -1;
            int at = k;
            // The loop stops at the first row at least a view height away, or at the last row.
            // With a view of 300 and rows 110 apart, Page Down moves three rows, 330 pixels.
            while (std::abs(layout_[at].rect.top - layout_[k].rect.top) < ViewHeight()) {
                const int next = RowNeighbour(at, step);
                if (next == at) {
                    break;
                }
                at = next;
            }
            return at;
        }
        default:
            return k;
    }
}

void CxSkinGroupListCtrl::Activate(int k, bool) {
    // Titles are never activated. The name is copied before the listener runs.
    if (!IsSelectable(k)) {
        return;
    }
    if (IxSkinGroupListCtrlListener* listener = groupListener_) {
        const std::wstring name = GetName();
        listener->OnGroupItemActivated(name, layout_[k].group, layout_[k].item);
    }
}
