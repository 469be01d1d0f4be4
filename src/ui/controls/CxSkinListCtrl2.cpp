/*
 * A scrolling grid of entries, each built by an item builder from the ItemStyle markup and laid
 * out left to right, then top to bottom, in fixed-size cells. entries_ and rowNumbers_ are
 * parallel. Each entry keeps the row number it was built with, which is suffixed to its controls'
 * names, while its index shifts as entries come and go. Only entries in the active range around
 * the scroll offset are placed and shown, and shown_ records them for drawing and hit testing. A
 * child scroll bar and optional up and down buttons sit at the right edge. Scrolling down near the
 * end asks the listener for more, and the waiting band covers a pending load. Entries are built
 * only after the list is created and a builder is set.
 */
#include "ui/controls/CxSkinListCtrl2.h"

#include <algorithm>
#include <cwchar>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/CxSkinScrollbar.h"
#include "ui/controls/IxSkinListCtrl2Listener.h"
#include "ui/controls/LayerGeometry.h"
#include "ui/controls/SkinDrawing.h"

using platform::Rect;

namespace {

constexpr std::uint32_t kWaitingColour = 0x30FFFFFF;
constexpr std::uint32_t kWaitingDotColour = 0xC0FFFFFF;
constexpr float kWaitingDot = 6.0f;

// Leading decimal digits with an optional sign, as markup integers read.
bool ReadInteger(const std::wstring& text, int& value) {
    wchar_t* end = nullptr;
    // wcstol skips leading white space and stops at the first non-digit, so "12px" gives 12 and
    // "px" gives false. The result is clamped to ±1,000,000 so later sums stay within int.
    const long parsed = std::wcstol(text.c_str(), &end, 10);
    if (end == text.c_str()) {
        return false;
    }
    value = static_cast<int>(std::clamp<long>(parsed, -1000000, 1000000));
    return true;
}

// Every named control of entry gets "_" and the row number appended.
void AppendRowSuffix(CLayerWnd& element, const std::wstring& suffix) {
    // With suffix "_3", a control named "title" becomes "title_3"; controls without a name are
    // left alone, but their children are still visited.
    if (auto* control = dynamic_cast<CxSkinCtrl*>(&element)) {
        if (!control->GetWindowName().empty()) {
            control->SetName(control->GetWindowName() + suffix);
        }
    }
    for (CLayerWnd* child : element.Children()) {
        AppendRowSuffix(*child, suffix);
    }
}

}  // namespace

// The scroll bar and buttons exist from construction so setters can configure them, but they
// become children only in OnCreated.
CxSkinListCtrl2::CxSkinListCtrl2()
    : scrollbar_(new CxSkinScrollbar()),
      upButton_(new CxSkinButton2()),
      downButton_(new CxSkinButton2()) {
    scrollbar_->SetVertical(true);
    scrollbar_->SetListener(this);
    upButton_->SetName(kScrollUpName);
    upButton_->SetListener(this);
    downButton_->SetName(kScrollDownName);
    downButton_->SetListener(this);
}

// Holders of a Liveness pointer see null once the list is destroyed. Chrome that already has a
// parent is left for the tree to delete.
CxSkinListCtrl2::~CxSkinListCtrl2() {
    if (alive_) {
        *alive_ = nullptr;
    }
    // Until the list is created its scroll bar and buttons are not yet in
    // the tree that would delete them.
    for (CLayerWnd* chrome :
         {static_cast<CLayerWnd*>(scrollbar_), static_cast<CLayerWnd*>(upButton_),
          static_cast<CLayerWnd*>(downButton_)}) {
        if (!chrome->Parent()) {
            delete chrome;
        }
    }
}

// The shared pointer is made on first request and then shared, so every holder sees the same cell.
std::shared_ptr<CxSkinListCtrl2*> CxSkinListCtrl2::Liveness() {
    if (!alive_) {
        alive_ = std::make_shared<CxSkinListCtrl2*>(this);
    }
    return alive_;
}

// ---- appearance ----

void CxSkinListCtrl2::SetBkImage(const std::wstring& path) {
    // An empty path keeps the current background; a failed load throws before picture_ changes.
    if (path.empty()) {
        return;
    }
    auto loaded = CxSkinImageCache::Instance().Load(path);
    if (!loaded) {
        throw CxSkinControlsException(L"List background: failed to load " + path);
    }
    picture_ = std::move(loaded);
}

void CxSkinListCtrl2::SetScrollImage(int picture, const std::wstring& path) {
    if (path.empty()) {
        return;
    }
    if (picture == kScrollBackground) {
        auto loaded = CxSkinImageCache::Instance().Load(path);
        if (!loaded) {
            throw CxSkinControlsException(L"Scroll background: failed to load " + path);
        }
        // Only the background picture decides the bar's width, taken from its first frame; the
        // path is still handed to the scroll bar, which is given the path rather than the loaded
        // image.
        scrollbarWidth_ = loaded->Frame(0).Width();
    }
    switch (picture) {
        case kScrollBackground:
        case kScrollThumb:
        case kScrollThumbOver:
        case kScrollThumbDown:
            scrollbar_->SetSkinImage(picture, path);
            break;
        case kUpNormal:
            upButton_->SetNormalSkin(path);
            break;
        case kUpOver:
            upButton_->SetOverSkin(path);
            break;
        case kUpDown:
            upButton_->SetDownSkin(path);
            break;
        case kUpDisabled:
            upButton_->SetDisabledSkin(path);
            break;
        case kDownNormal:
            downButton_->SetNormalSkin(path);
            break;
        case kDownOver:
            downButton_->SetOverSkin(path);
            break;
        case kDownDown:
            downButton_->SetDownSkin(path);
            break;
        case kDownDisabled:
            downButton_->SetDisabledSkin(path);
            break;
        default:
            throw CxSkinControlsException(L"CxSkinListCtrl2::SetScrollImage: picture is invalid!");
    }
    // Before creation the pictures are only stored; OnCreated places the chrome later.
    if (IsCreated()) {
        PlaceChrome();
    }
}

// Negative sizes become 0 and huge ones kMaxExtent, so layout products stay bounded.
int CxSkinListCtrl2::ClampExtent(int pixels) {
    return std::clamp(pixels, 0, kMaxExtent);
}

void CxSkinListCtrl2::SetListMargin(int left, int top, int right, int bottom) {
    margins_[0] = ClampExtent(left);
    margins_[1] = ClampExtent(top);
    margins_[2] = ClampExtent(right);
    margins_[3] = ClampExtent(bottom);
    Relayout();
}

void CxSkinListCtrl2::SetItemSize(int width, int height) {
    itemWidth_ = ClampExtent(width);
    itemHeight_ = ClampExtent(height);
    Relayout();
}

void CxSkinListCtrl2::SetItemSpacing(int x, int y) {
    spacingX_ = ClampExtent(x);
    spacingY_ = ClampExtent(y);
    Relayout();
}

// Returns 1 for a handled property and 0 for an unknown name, or for an integer property whose
// value has no leading digits.
int CxSkinListCtrl2::SetProperty(const std::wstring& name, const std::wstring& value) {
    if (name == L"ItemStyle") {
        itemStyle_ = value;
        return 1;
    }
    if (name == L"EmptyContentPrompt") {
        emptyPrompt_ = value;
        Redraw();
        return 1;
    }
    // Unlike the extents, the thumb positions are stored unclamped; PlaceChrome treats a negative
    // start or a non-positive end as unset.
    int n = 0;
    if (!ReadInteger(value, n)) {
        return 0;
    }
    if (name == L"Item.OffsetX") {
        SetItemSpacing(n, spacingY_);
    } else if (name == L"Item.OffsetY") {
        SetItemSpacing(spacingX_, n);
    } else if (name == L"Scroll.Thumb.PositionStart") {
        thumbStart_ = n;
    } else if (name == L"Scroll.Thumb.PositionEnd") {
        thumbEnd_ = n;
    } else if (name == L"WaitingAreaHeight") {
        waitingArea_ = ClampExtent(n);
    } else if (name == L"ItemCountPerPage") {
        // Zero or negative values fall back to kDefaultItemsPerPage.
        itemsPerPage_ = n > 0 ? n : kDefaultItemsPerPage;
    } else {
        return 0;
    }
    if (IsCreated()) {
        PlaceChrome();
        Relayout();
    }
    return 1;
}

void CxSkinListCtrl2::SetItemBuilder(std::unique_ptr<IxSkinListCtrl2ItemBuilder> builder) {
    builder_ = std::move(builder);
}

// ---- items ----

CxSkinCtrl* CxSkinListCtrl2::BuildEntry(const std::wstring& document, int k, int rowNumber) {
    // Nothing is built until the list is created and has a builder and a non-empty template.
    if (!builder_ || document.empty() || !IsCreated()) {
        return nullptr;
    }
    // The entry is built at the cell size at the origin, then moved into place below.
    CxSkinCtrl* entry = builder_->BuildItem(document, *this, {0, 0, itemWidth_, itemHeight_});
    if (!entry) {
        return nullptr;
    }
    // Row number 0 adds no suffix, which matches FindItemControl and RowNumberFromName, where 0
    // stands for an unsuffixed name.
    if (rowNumber > 0) {
        AppendRowSuffix(*entry, L"_" + std::to_wstring(rowNumber));
    }
    if (auto* item = dynamic_cast<CxSkinListCtrlItem*>(entry)) {
        item->SetOwner(this);
    }
    // The entry and its row number go in at index k in both vectors, keeping them parallel before
    // OnEntryInserted sees k.
    entries_.insert(entries_.begin() + k, entry);
    rowNumbers_.insert(rowNumbers_.begin() + k, rowNumber);
    OnEntryInserted(k);
    // Hidden where it belongs: the range shows it if it is in view.
    entry->SetRect(ItemRect(k), false);
    // It stays hidden until ApplyRange finds k inside the active range.
    entry->SetVisible(false);
    return entry;
}

int CxSkinListCtrl2::AddItem(bool atEnd) {
    // k is the count for an append or 0 for a prepend.
    const int k = atEnd ? GetItemCount() : 0;
    CxSkinCtrl* entry = BuildEntry(itemStyle_, k, nextRow_);
    // A non-item root is taken back out of both vectors and destroyed, and nextRow_ is not
    // advanced, so the next row reuses the number.
    if (!entry || !dynamic_cast<CxSkinListCtrlItem*>(entry)) {
        // A template whose root is no item adds nothing.
        if (entry) {
            const int at = EntryIndexOf(entry);
            entries_.erase(entries_.begin() + at);
            rowNumbers_.erase(rowNumbers_.begin() + at);
            OnEntryRemoved(at);
            CLayerWnd::DestroyElement(entry);
        }
        return -1;
    }
    ++nextRow_;
    // A prepend shifts every index by one, so the selection and hover move with their entries: a
    // selection at 2 becomes 3.
    if (!atEnd) {
        selected_ = selected_ >= 0 ? selected_ + 1 : selected_;
        hovered_ = hovered_ >= 0 ? hovered_ + 1 : hovered_;
    }
    Relayout();
    return k;
}

int CxSkinListCtrl2::DeleteItem(int index) {
    if (index < 0 || index >= GetItemCount()) {
        return -1;
    }
    CxSkinCtrl* entry = entries_[index];
    // The entry leaves shown_ first so ApplyRange never touches the destroyed pointer.
    shown_.erase(std::remove(shown_.begin(), shown_.end(), entry), shown_.end());
    entries_.erase(entries_.begin() + index);
    rowNumbers_.erase(rowNumbers_.begin() + index);
    OnEntryRemoved(index);
    // The same fix for the hovered index as for the selection: a user
    // deleting the row under the pointer is the common case.
    for (int* slot : {&selected_, &hovered_}) {
        if (*slot == index) {
            *slot = -1;
        } else if (*slot > index) {
            --*slot;
        }
    }
    CLayerWnd::DestroyElement(entry);
    Relayout();
    Redraw();
    return GetItemCount();
}

void CxSkinListCtrl2::DeleteAllItems() {
    // entries_ is already empty when each entry is destroyed.
    const std::vector<CxSkinCtrl*> entries = std::move(entries_);
    entries_.clear();
    rowNumbers_.clear();
    shown_.clear();
    for (CxSkinCtrl* entry : entries) {
        CLayerWnd::DestroyElement(entry);
    }
    selected_ = hovered_ = -1;
    scroll_ = 0;
    // Row numbering restarts, so the next item again gets no name suffix.
    nextRow_ = 0;
    OnEntriesCleared();
    Relayout();
    Redraw();
}

CxSkinListCtrlItem* CxSkinListCtrl2::GetItem(int index) {
    if (index < 0 || index >= GetItemCount()) {
        return nullptr;
    }
    return dynamic_cast<CxSkinListCtrlItem*>(entries_[index]);
}

CxSkinCtrl* CxSkinListCtrl2::GetEntry(int index) const {
    return index >= 0 && index < static_cast<int>(entries_.size()) ? entries_[index] : nullptr;
}

CxSkinCtrl* CxSkinListCtrl2::FindItemControl(int index, const std::wstring& name) {
    CxSkinListCtrlItem* item = GetItem(index);
    if (!item) {
        return nullptr;
    }
    const int row = rowNumbers_[index];
    // Row 3's control "title" is looked up as "title_3", and row 0's as plain "title".
    return item->FindControl(row > 0 ? name + L"_" + std::to_wstring(row) : name);
}

// Reads the digits after the last underscore: "title_12" gives 12, while "title", "title_" and
// "title_1b" give 0. Stopping once the number passes 100,000,000 keeps number * 10 + 9 within int.
int CxSkinListCtrl2::RowNumberFromName(const std::wstring& name) {
    const std::size_t underscore = name.rfind(L'_');
    if (underscore == std::wstring::npos || underscore + 1 >= name.size()) {
        return 0;
    }
    int number = 0;
    for (std::size_t i = underscore + 1; i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9' || number > 100000000) {
            return 0;
        }
        number = number * 10 + (name[i] - L'0');
    }
    return number;
}

// Maps a row number to the entry's current index, which shifts as entries before it come and go;
// -1 when no entry has it.
int CxSkinListCtrl2::FindRow(int rowNumber) {
    const auto at = std::find(rowNumbers_.begin(), rowNumbers_.end(), rowNumber);
    return at == rowNumbers_.end() ? -1 : static_cast<int>(at - rowNumbers_.begin());
}

int CxSkinListCtrl2::RowNumberOf(int index) {
    return index >= 0 && index < GetItemCount() ? rowNumbers_[index] : -1;
}

// ---- selection and hover ----

void CxSkinListCtrl2::SetCurSel(int index) {
    // -1 clears the selection, and an index out of range or not selectable leaves it unchanged.
    if (index < -1 || index >= GetItemCount() || (index >= 0 && !IsSelectable(index))) {
        return;
    }
    if (index == selected_) {
        return;
    }
    // The old item is cleared before the new one is marked, so at most one item shows as selected.
    if (CxSkinListCtrlItem* old = GetItem(selected_)) {
        old->SetSelected(false);
    }
    selected_ = index;
    if (CxSkinListCtrlItem* now = GetItem(selected_)) {
        now->SetSelected(true);
    }
}

// No range check is needed here: GetItem returns null for -1 or an index out of range, so only the
// flags of real items change.
void CxSkinListCtrl2::SetHovered(int index) {
    if (index == hovered_) {
        return;
    }
    if (CxSkinListCtrlItem* old = GetItem(hovered_)) {
        old->SetItemHovered(false);
    }
    hovered_ = index;
    if (CxSkinListCtrlItem* now = GetItem(hovered_)) {
        now->SetItemHovered(true);
    }
}

void CxSkinListCtrl2::OnItemHover(CxSkinListCtrlItem* item, bool hovered) {
    const int k = EntryIndexOf(item);
    if (k < 0) {
        return;
    }
    // A leave clears the hover only if it comes from the hovered entry, so a late leave from the
    // previous entry cannot undo a newer enter.
    if (hovered && IsSelectable(k)) {
        SetHovered(k);
    } else if (!hovered && hovered_ == k) {
        SetHovered(-1);
    }
}

int CxSkinListCtrl2::EntryIndexOf(const CLayerWnd* entry) const {
    // Items the pointer or the keys reach lie in the active range.
    for (int k = first_; k < end_ && k < static_cast<int>(entries_.size()); ++k) {
        if (entries_[k] == entry) {
            return k;
        }
    }
    const auto at = std::find(entries_.begin(), entries_.end(), entry);
    return at == entries_.end() ? -1 : static_cast<int>(at - entries_.begin());
}

// ---- layout ----

int CxSkinListCtrl2::Columns() const {
    const int cell = itemWidth_ + spacingX_;
    // Adding spacingX_ to the room lets the last column go without trailing spacing: width 400,
    // margins 10 and 10, item 120 and spacing 10 give a cell of 130 and room of 390, so 3 columns.
    // There is always at least one column.
    const int room = width_ - margins_[0] - margins_[2] + spacingX_;
    return cell > 0 ? std::max(1, room / cell) : 1;
}

int CxSkinListCtrl2::RowHeight() const {
    return std::max(1, itemHeight_ + spacingY_);
}

Rect CxSkinListCtrl2::EntryRect(int k) const {
    const int columns = Columns();
    // The rectangle is in content coordinates, before scrolling: with those numbers, k = 4 lies in
    // column 1 at x = 140, one row down.
    const int x = margins_[0] + (k % columns) * (itemWidth_ + spacingX_);
    const int y = margins_[1] + (k / columns) * RowHeight();
    return {x, y, x + itemWidth_, y + itemHeight_};
}

int CxSkinListCtrl2::ContentHeight() const {
    const long long count = static_cast<long long>(entries_.size());
    // Rows round up; for example 7 items in 3 columns make 3 rows. With height 100 and spacing 10,
    // they take 3 * 110 - 10 = 320 pixels, and the last row has no spacing after it.
    const long long rows = (count + Columns() - 1) / Columns();
    const long long items = rows > 0 ? rows * RowHeight() - spacingY_ : 0;
    // The sum runs in long long, and the result is capped at kMaxContent so it fits in int. The
    // waiting area counts only while loading.
    const long long total = margins_[1] + items + margins_[3] + (loading_ ? waitingArea_ : 0);
    return static_cast<int>(std::min<long long>(total, kMaxContent));
}

void CxSkinListCtrl2::ActiveRange(int s, int& first, int& end) const {
    const int h = RowHeight();
    const int columns = Columns();
    // With row height 110, 3 columns, offset 250, view 300 and top margin 10: first = 2 * 3 = 6
    // and end = 3 * (540 / 110 + 2) = 18, which includes rows partly in view plus a row beyond.
    // Callers clamp both to the count.
    first = (s / h) * columns;
    end = columns * ((ViewHeight() + s - margins_[1]) / h + 2);
}

int CxSkinListCtrl2::LineStep() const {
    // Three lines, one wheel notch, scroll one row.
    return std::max(1, RowHeight() / CxSkinScrollbar::kWheelLines);
}

// Every existing index is selectable here; -1 and indices past the end are not.
bool CxSkinListCtrl2::IsSelectable(int k) const {
    return k >= 0 && k < static_cast<int>(entries_.size());
}

void CxSkinListCtrl2::OnEntryInserted(int) {}
void CxSkinListCtrl2::OnEntryRemoved(int) {}

// ItemRect is EntryRect shifted up by the scroll offset, which gives list coordinates for SetRect
// and hit tests.
Rect CxSkinListCtrl2::ItemRect(int index) const {
    const Rect r = EntryRect(index);
    return {r.left, r.top - scroll_, r.right, r.bottom - scroll_};
}

// The result is 0 when the content fits, so no scrolling happens then.
int CxSkinListCtrl2::GetMaxScrollPos() {
    return std::max(0, ContentHeight() - ViewHeight());
}

void CxSkinListCtrl2::Relayout() {
    // The offset is clamped even before creation, so a shrinking list never keeps an offset past
    // its end.
    scroll_ = std::clamp(scroll_, 0, GetMaxScrollPos());
    if (!IsCreated()) {
        return;
    }
    UpdateScrollbar();
    ApplyRange();
}

void CxSkinListCtrl2::ApplyRange() {
    const int count = GetItemCount();
    int first = 0, end = 0;
    ActiveRange(scroll_, first, end);
    // end_ is clamped to at least first_, so the loop below never runs backwards.
    first_ = std::clamp(first, 0, count);
    end_ = std::clamp(end, first_, count);
    bool changed = false;
    std::vector<CxSkinCtrl*> next;
    next.reserve(static_cast<std::size_t>(end_ - first_));
    for (int k = first_; k < end_; ++k) {
        CxSkinCtrl* entry = entries_[k];
        const Rect place = ItemRect(k);
        if (entry->GetRect() != place) {
            entry->SetRect(place, false);
            changed = true;
        }
        if (!entry->IsVisible()) {
            entry->SetVisible(true);
            changed = true;
        }
        next.push_back(entry);
    }
    // shown_ and next stay in index order, so a sorted copy is used only for the membership test
    // that hides entries leaving the range.
    std::vector<CxSkinCtrl*> sorted = next;
    std::sort(sorted.begin(), sorted.end());
    for (CxSkinCtrl* old : shown_) {
        if (!std::binary_search(sorted.begin(), sorted.end(), old) && old->IsVisible()) {
            old->SetVisible(false);
            changed = true;
        }
    }
    shown_ = std::move(next);
    // Redraw happens only when some rectangle or visibility changed, so a repeated layout costs no
    // paint.
    if (changed) {
        Redraw();
    }
}

void CxSkinListCtrl2::PlaceChrome() {
    // The bar's width comes from the background picture's width, else the default. A button
    // without a normal picture has height 0.
    const int barWidth = scrollbarWidth_ > 0 ? scrollbarWidth_ : kDefaultScrollbarWidth;
    auto buttonHeight = [](CxSkinButton2* button) {
        const auto picture = button->Picture(CxSkinButton2::kNormal);
        return picture ? picture->Frame(0).Height() : 0;
    };
    const int up = buttonHeight(upButton_);
    const int down = buttonHeight(downButton_);
    // Unless the thumb-position properties say otherwise, the track runs between the buttons: with
    // height 300 and 20-pixel buttons it spans 20 to 280. Keeping the track at least one pixel
    // tall stops it from inverting.
    const int start = thumbStart_ >= 0 ? thumbStart_ : up;
    const int end = thumbEnd_ > 0 ? thumbEnd_ : height_ - down;
    const int left = width_ - barWidth;
    scrollbar_->SetRect({left, start, width_, std::max(start + 1, end)}, false);
    upButton_->SetRect({left, 0, width_, up}, false);
    downButton_->SetRect({left, height_ - down, width_, height_}, false);
}

void CxSkinListCtrl2::UpdateScrollbar() {
    const int content = ContentHeight();
    // The bar is needed only when the content is taller than a view of positive height.
    const bool needed = content > ViewHeight() && ViewHeight() > 0;
    if (needed) {
        const bool resized =
            scrollbar_->GetMax() != content || scrollbar_->GetPageSize() != ViewHeight();
        // Range 0 to the content height with the view as the page gives the thumb the view's
        // share: for example, 300 of 900 is a third of the track.
        scrollbar_->SetRange(0, content);
        scrollbar_->SetPageSize(ViewHeight());
        scrollbar_->SetLineSize(LineStep());
        // The bar's position is kept equal to scroll_, clamped to what the bar can reach.
        if (scrollbar_->GetPos() != scroll_) {
            scrollbar_->SetPos(std::clamp(scroll_, 0, scrollbar_->GetMaxPos()), true);
        } else if (resized) {
            // The thumb shows the view's share of the content.
            scrollbar_->Redraw();
        }
    }
    if (scrollbar_->IsVisible() != needed) {
        scrollbar_->SetVisible(needed);
    }
    // A button shows only with the bar and only if it has a normal picture.
    for (CxSkinButton2* button : {upButton_, downButton_}) {
        const bool show = needed && button->Picture(CxSkinButton2::kNormal) != nullptr;
        if (button->IsVisible() != show) {
            button->SetVisible(show);
        }
    }
}

// The chrome becomes children of the list here, so from now on the tree owns it and the destructor
// no longer deletes it.
void CxSkinListCtrl2::OnCreated() {
    scrollbar_->Create({0, 0, 0, 0}, this, 0);
    upButton_->Create({0, 0, 0, 0}, this, 0);
    downButton_->Create({0, 0, 0, 0}, this, 0);
    scrollbar_->SetName(GetName() + L".scroll");
    PlaceChrome();
    Relayout();
}

// The base class applies the new rectangle before the chrome and range are recomputed against it.
void CxSkinListCtrl2::SetRect(const Rect& rect, bool redraw) {
    CxSkinCtrl::SetRect(rect, redraw);
    if (IsCreated()) {
        PlaceChrome();
        Relayout();
    }
}

// ---- scrolling ----

void CxSkinListCtrl2::MoveScroll(int position, bool fromBar) {
    // Positions clamp to 0 to GetMaxScrollPos, and an unchanged offset does nothing, not even the
    // request for more.
    const int maximum = GetMaxScrollPos();
    const int target = std::clamp(position, 0, maximum);
    if (target == scroll_) {
        return;
    }
    const int old = scroll_;
    scroll_ = target;
    // A move that came from the bar is not written back to it, and neither is a target the bar
    // cannot reach.
    if (!fromBar && scrollbar_->IsVisible() && scrollbar_->GetPos() != target &&
        target <= scrollbar_->GetMaxPos()) {
        scrollbar_->SetPos(target, true);
    }
    // The hover is cleared because the entries moved under the pointer.
    SetHovered(-1);
    ApplyRange();
    Redraw();
    // Only a move down that ends near the end asks for more, and never while
    // a page is loading or the handler is still answering the last request.
    if (target > old && target >= maximum - kNeedMoreDistance && !loading_ && !askingForMore_) {
        // askingForMore_ is set during the call, so a scroll caused by the listener's own handler
        // cannot ask again.
        if (IxSkinListCtrl2Listener* listener = listener_) {
            askingForMore_ = true;
            const std::wstring name = GetName();
            listener->OnNeedMore(name);
            askingForMore_ = false;
        }
    }
}

void CxSkinListCtrl2::ScrollTo(int position) {
    MoveScroll(position, false);
}

void CxSkinListCtrl2::EnsureVisible(int index) {
    if (index < 0 || index >= GetItemCount()) {
        return;
    }
    const Rect r = EntryRect(index);
    // The margin stays in view with the entry: an entry whose top is at 230, with top margin 10
    // and offset 300, scrolls to 220. An entry below the view scrolls so that its bottom plus the
    // bottom margin meets the view's bottom, and an entry already in view causes no scroll.
    if (r.top - margins_[1] < scroll_) {
        MoveScroll(r.top - margins_[1], false);
    } else if (r.bottom + margins_[3] > scroll_ + ViewHeight()) {
        MoveScroll(r.bottom + margins_[3] - ViewHeight(), false);
    }
}

void CxSkinListCtrl2::SetLoading(bool loading) {
    if (loading_ == loading) {
        return;
    }
    // The waiting area changes the content height while loading, so the offset and bar are
    // recomputed.
    loading_ = loading;
    Relayout();
    Redraw();
}

// This comes from the scroll bar, so fromBar stops the position from being written back to it.
void CxSkinListCtrl2::OnScrollPosChanged(const std::wstring&, int position, int) {
    MoveScroll(position, true);
}

void CxSkinListCtrl2::OnClick(const std::wstring& name) {
    if (!scrollbar_->IsVisible()) {
        return;
    }
    // Each button steps the bar by one LineStep; clicks are ignored while the bar is hidden.
    const int line = LineStep();
    if (name == kScrollUpName) {
        scrollbar_->ScrollBy(-line);
    } else if (name == kScrollDownName) {
        scrollbar_->ScrollBy(line);
    }
}

// ---- input ----

CLayerWnd* CxSkinListCtrl2::TargetAt(int x, int y) {
    // The chrome is tested before the entries because it overlaps them at the right edge. Shown
    // entries are tried from last to first, and hidden or self-disabled parts are skipped.
    for (CLayerWnd* chrome :
         {static_cast<CLayerWnd*>(downButton_), static_cast<CLayerWnd*>(upButton_),
          static_cast<CLayerWnd*>(scrollbar_)}) {
        if (chrome->IsVisible() && chrome->IsEnabledSelf() && chrome->HitTest(x, y)) {
            return chrome;
        }
    }
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        CxSkinCtrl* entry = *it;
        if (entry->IsVisible() && entry->IsEnabledSelf() && entry->HitTest(x, y)) {
            return entry;
        }
    }
    return nullptr;
}

// Calls call on the part under the point, with the point made relative to that part; nothing
// happens over empty space.
template <class Call>
void CxSkinListCtrl2::Forward(int x, int y, Call&& call) {
    if (CLayerWnd* target = TargetAt(x, y)) {
        call(target, x - target->GetRect().left, y - target->GetRect().top);
    }
}

CLayerWnd* CxSkinListCtrl2::ChildFromPoint(platform::Point point) {
    CLayerWnd* target = TargetAt(point.x, point.y);
    // A container target is searched further with the point in its own coordinates; if nothing is
    // found there, the target itself is returned.
    if (target && target->IsContainer()) {
        const Rect r = target->GetRect();
        if (CLayerWnd* deeper = target->ChildFromPoint({point.x - r.left, point.y - r.top})) {
            return deeper;
        }
    }
    return target;
}

void CxSkinListCtrl2::LButtonDown(std::uint32_t flags, int x, int y) {
    CxSkinCtrl::LButtonDown(flags, x, y);
    // A press on an entry selects it before the entry gets the press. Chrome presses are forwarded
    // too, and EntryIndexOf gives -1 for them, so selection is unchanged.
    CLayerWnd* target = TargetAt(x, y);
    const int k = target ? EntryIndexOf(target) : -1;
    if (k >= 0 && IsSelectable(k)) {
        SetCurSel(k);
    }
    if (target) {
        const Rect r = target->GetRect();
        target->LButtonDown(flags, x - r.left, y - r.top);
    }
}

void CxSkinListCtrl2::LButtonUp(std::uint32_t, int x, int y) {
    // Only a release on the entry that was pressed (and selected) activates.
    CLayerWnd* target = TargetAt(x, y);
    const int k = target ? EntryIndexOf(target) : -1;
    if (k >= 0 && k == selected_) {
        Activate(k, true);
    }
}

// Double clicks and right-button events go to the part under the pointer without changing the
// selection.
void CxSkinListCtrl2::LButtonDblClk(std::uint32_t flags, int x, int y) {
    Forward(x, y, [&](CLayerWnd* t, int lx, int ly) { t->LButtonDblClk(flags, lx, ly); });
}

void CxSkinListCtrl2::RButtonDown(std::uint32_t flags, int x, int y) {
    Forward(x, y, [&](CLayerWnd* t, int lx, int ly) { t->RButtonDown(flags, lx, ly); });
}

void CxSkinListCtrl2::RButtonUp(std::uint32_t flags, int x, int y) {
    Forward(x, y, [&](CLayerWnd* t, int lx, int ly) { t->RButtonUp(flags, lx, ly); });
}

void CxSkinListCtrl2::MouseMove(std::uint32_t, int, int) {
    // Moves reach the list itself only while it holds the mouse after a
    // press on an item's background; the items track the hover.
}

void CxSkinListCtrl2::MouseLeave() {
    CxSkinCtrl::MouseLeave();
    // Leaving the list clears the hovered entry.
    SetHovered(-1);
}

bool CxSkinListCtrl2::MouseWheel(std::uint32_t flags, int delta, int, int) {
    if (!scrollbar_->IsVisible() || !IsEnabledThroughAncestors()) {
        return false;
    }
    // The wheel works only while the bar is visible and the list is enabled up its ancestors; the
    // bar does the scrolling, and its result is returned.
    return scrollbar_->MouseWheel(flags, delta, 0, 0);
}

void CxSkinListCtrl2::Activate(int k, bool clicked) {
    if (clicked) {
        return;
    }
    if (IxSkinListCtrl2Listener* listener = listener_) {
        const std::wstring name = GetName();
        listener->OnItemActivated(name, k);
    }
}

int CxSkinListCtrl2::Neighbour(int k, std::uint32_t key) const {
    const int count = static_cast<int>(entries_.size());
    const int columns = Columns();
    // A page is a whole view's worth of full rows: a 300-pixel view with 110-pixel rows in 3
    // columns gives 2 rows, so 6 items.
    const int page = columns * std::max(1, ViewHeight() / RowHeight());
    int next = k;
    switch (key) {
        case platform::vk::kLeft:
            // Left and Right step through the index order, so they wrap between rows; a step
            // before 0 or past the end keeps k.
            next = k - 1;
            break;
        case platform::vk::kRight:
            next = k + 1;
            break;
        case platform::vk::kUp:
            next = k - columns;
            break;
        case platform::vk::kDown:
            // The last row may be short: Down from above it lands on its last item.
            next = (k / columns + 1) * columns < count ? std::min(k + columns, count - 1) : k;
            break;
        case platform::vk::kPrior:
            // Page Up stops at the first row, in the same column: k = 7 with 3 columns and a page
            // of 6 goes to 1.
            next = std::max(k % columns, k - page);
            break;
        case platform::vk::kNext:
            next = std::min(count - 1, k + page);
            break;
        case platform::vk::kHome:
            next = 0;
            break;
        case platform::vk::kEnd:
            next = count - 1;
            break;
        default:
            break;
    }
    // For example, with 8 items in 3 columns, Down goes from 4 or 5 to 7, while 6 and 7, in the
    // last row, stay put.
    return next >= 0 && next < count ? next : k;
}

// Selection happens first, then the view scrolls to it; an unselectable k leaves the selection
// unchanged but still scrolls.
void CxSkinListCtrl2::SelectByKey(int k) {
    SetCurSel(k);
    EnsureVisible(k);
}

void CxSkinListCtrl2::KeyDown(std::uint32_t key, std::uint32_t, std::uint32_t) {
    if (!IsEnabledThroughAncestors() || entries_.empty()) {
        return;
    }
    // Return sends the selected index to the listener's OnItemActivated and does nothing with no
    // selection.
    if (key == platform::vk::kReturn) {
        if (selected_ >= 0) {
            Activate(selected_, false);
        }
        return;
    }
    // first_ is the start of the active range, which can lie a row above the view.
    if (selected_ < 0) {
        // The first key picks the first selectable item in view.
        for (int k = first_; k < GetItemCount(); ++k) {
            if (IsSelectable(k)) {
                SelectByKey(k);
                return;
            }
        }
        return;
    }
    const int next = Neighbour(selected_, key);
    if (next != selected_) {
        SelectByKey(next);
    }
}

// ---- painting ----

void CxSkinListCtrl2::Draw(platform::Graphics& g, const Rect* clip) {
    // The clip is kept so DrawEntries can skip children outside the area being repainted.
    hasDrawClip_ = clip != nullptr;
    if (clip) {
        drawClip_ = *clip;
    }
    CxSkinCtrl::Draw(g, clip);
}

void CxSkinListCtrl2::DrawEntries(platform::Graphics& g) {
    // Children are drawn only if visible and if their draw rectangle meets the client area within
    // the clip. Each child gets the clip in its own coordinates and a graphics state translated to
    // its origin.
    const Rect view =
        hasDrawClip_ ? platform::Intersect(drawClip_, GetClientRect()) : GetClientRect();
    auto drawChild = [&](CLayerWnd* child) {
        const Rect r = child->GetRect();
        if (!child->IsVisible() || !layer::Intersects(child->GetDrawRect(), view)) {
            return;
        }
        const Rect relative = layer::Offset(view, -r.left, -r.top);
        g.Save();
        g.Translate(static_cast<float>(r.left), static_cast<float>(r.top));
        child->Draw(g, &relative);
        g.Restore();
    };
    for (CxSkinCtrl* entry : shown_) {
        drawChild(entry);
    }
    // The band sits right after the last row, in view coordinates: ContentHeight includes the
    // waiting area while loading, so taking away the bottom margin, the area and the offset gives
    // its top.
    if (loading_ && waitingArea_ > 0) {
        // The waiting area below the last item: a band with three dots.
        const float top =
            static_cast<float>(ContentHeight() - margins_[3] - waitingArea_ - scroll_);
        const auto w = static_cast<float>(width_);
        g.FillRect({0, top, w, static_cast<float>(waitingArea_)},
                   platform::Brush::Solid(skin_draw::WithOpacity(kWaitingColour, Opacity())));
        for (int i = -1; i <= 1; ++i) {
            platform::Path dot;
            // The three dots are 6 pixels wide and centred 12 pixels apart around the middle of
            // the list's width.
            dot.AddEllipse({w / 2 + static_cast<float>(i) * 2 * kWaitingDot - kWaitingDot / 2,
                            top + static_cast<float>(waitingArea_) / 2 - kWaitingDot / 2,
                            kWaitingDot, kWaitingDot});
            g.FillPath(
                dot, platform::Brush::Solid(skin_draw::WithOpacity(kWaitingDotColour, Opacity())));
        }
    }
    // The chrome is drawn after the entries so it stays on top of them.
    for (CLayerWnd* chrome :
         {static_cast<CLayerWnd*>(scrollbar_), static_cast<CLayerWnd*>(upButton_),
          static_cast<CLayerWnd*>(downButton_)}) {
        drawChild(chrome);
    }
}

void CxSkinListCtrl2::DrawControl(platform::Graphics& g) {
    const auto w = static_cast<float>(width_);
    const auto h = static_cast<float>(height_);
    // The background picture's first frame is stretched in three parts across the whole list.
    if (picture_) {
        skin_draw::DrawThreePart(g, picture_->Frame(0), {0, 0, w, h}, false, Opacity());
    }
    g.Save();
    // The clip keeps entries scrolled partly out of the list from painting outside it.
    g.ClipRect({0, 0, w, h});
    // The prompt is laid out anew on each paint that shows it, and only while there are no
    // entries.
    if (entries_.empty() && !emptyPrompt_.empty()) {
        promptLayout_.SetText(emptyPrompt_);
        promptLayout_.SetFont(MakeFont());
        promptLayout_.SetFormat(platform::TextFormat::FromSkin(1, 1, 0, 0));
        promptLayout_.SetBox(w, h);
        promptLayout_.Draw(
            g, {0, 0}, platform::Brush::Solid(skin_draw::WithOpacity(kPromptColour, Opacity())));
    }
    DrawEntries(g);
    g.Restore();
}
