/*
 * Skinned list box with three row indexes. selected_ is used in normal mode, and highlight_ in
 * drop-down mode, where it follows the pointer and keys. committed_ is the row last reported or
 * passed to OnDropDownShown. view_ does the row arithmetic (offset, visible rows, key targets),
 * and Layout feeds it the row count and view height, then shows the scroll bar and picture buttons
 * only while rows overflow. In normal mode a press or key selects and reports at once. In
 * drop-down mode they move only the highlight, and a release or Enter reports through Report.
 * Pictures come from the shared image cache, and a load that fails throws.
 */
#include "ui/controls/CxSkinListBox.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/CxSkinScrollbar.h"
#include "ui/controls/IxSkinListBoxListener.h"
#include "ui/controls/SkinDrawing.h"

using platform::Rect;
using platform::RectF;

namespace {
constexpr std::uint32_t kRowText = 0xFFE8E8E8;
constexpr std::uint32_t kLitText = 0xFFFFFFFF;
}  // namespace

CxSkinListBox::CxSkinListBox() {
    // The row height is set first, because Layout and HeightForRows read it before any skin
    // property arrives.
    view_.SetRowHeight(kDefaultItemHeight);
    looks_[kNormal].text = kRowText;
    looks_[kSelected].text = kLitText;
    // The scroll parts exist from the start so that their pictures can be
    // set before the list is placed; they show only while rows overflow.
    scrollbar_ = new CxSkinScrollbar();
    scrollbar_->SetListener(this);
    scrollbar_->Create({0, 0, 0, 0}, this, 1);
    up_ = new CxSkinButton2();
    up_->SetListener(this);
    up_->Create({0, 0, 0, 0}, this, 2);
    down_ = new CxSkinButton2();
    down_->SetListener(this);
    down_->Create({0, 0, 0, 0}, this, 3);
    for (CLayerWnd* part : {static_cast<CLayerWnd*>(scrollbar_), static_cast<CLayerWnd*>(up_),
                            static_cast<CLayerWnd*>(down_)}) {
        part->SetVisible(false);
    }
}

CxSkinListBox::~CxSkinListBox() = default;

// ---- rows ----

void CxSkinListBox::CheckIndex(int index, const wchar_t* operation) const {
    // -1 is rejected here; SetCurSel checks only indexes other than -1, so it can still clear the
    // selection.
    if (index < 0 || index >= static_cast<int>(rows_.size())) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinListBox::{}: index is out of range (nIndex={})!", operation, index));
    }
}

int CxSkinListBox::AddItem(const std::wstring& name, const std::wstring& text) {
    rows_.push_back({name, text, {}});
    // The new row is always last, so its index is the old count.
    const int index = static_cast<int>(rows_.size()) - 1;
    RowInserted(index);
    Layout();
    Redraw();
    return index;
}

void CxSkinListBox::DeleteString(int index) {
    CheckIndex(index, L"DeleteString");
    rows_.erase(rows_.begin() + index);
    RowErased(index);
    // Rows after the deleted one move up by one; the deleted one is gone.
    for (int* row : {&selected_, &highlight_, &committed_}) {
        if (*row == index) {
            *row = -1;
        } else if (*row > index) {
            --*row;
        }
    }
    Layout();
    Redraw();
}

void CxSkinListBox::ResetContent() {
    rows_.clear();
    RowsCleared();
    // All three indexes are cleared, and the view returns to the top.
    selected_ = highlight_ = committed_ = -1;
    view_.SetOffset(0);
    Layout();
    Redraw();
}

std::wstring CxSkinListBox::GetItemText(int index) {
    CheckIndex(index, L"GetItemText");
    return rows_[static_cast<std::size_t>(index)].text;
}

std::wstring CxSkinListBox::GetItemName(int index) {
    CheckIndex(index, L"GetItemName");
    return rows_[static_cast<std::size_t>(index)].name;
}

// No range check here; callers pass rows that exist.
platform::TextLayout& CxSkinListBox::RowLayout(int index) {
    return rows_[static_cast<std::size_t>(index)].layout;
}

void CxSkinListBox::SetRowText(int index, const std::wstring& text) {
    rows_[static_cast<std::size_t>(index)].text = text;
    Redraw();
}

// ---- the three rows ----

void CxSkinListBox::SetCurSel(int index) {
    if (index != -1) {
        CheckIndex(index, L"SetCurSel");
    }
    selected_ = index;
    EnsureVisible(index);
    Redraw();
}

void CxSkinListBox::SetDropDownMode(bool dropDown) {
    dropDown_ = dropDown;
    // Switching modes drops the highlight, since its meaning depends on the mode.
    highlight_ = -1;
    Redraw();
}

void CxSkinListBox::OnDropDownShown(int committed) {
    dropDown_ = true;
    // A committed row outside the current rows becomes -1; for example, 5 with 3 rows.
    committed_ = committed >= 0 && committed < GetCount() ? committed : -1;
    selected_ = -1;
    highlight_ = committed_;
    // The view starts from the top and scrolls only as far as needed to show the committed row.
    view_.SetOffset(0);
    EnsureVisible(highlight_);
    SyncScrollbar();
    Redraw();
}

void CxSkinListBox::Report(int index) {
    if (index < 0) {
        return;
    }
    // committed_ is set before the listener runs, so the listener already sees it.
    committed_ = index;
    if (IxSkinListBoxListener* listener = listener_) {
        // The listener may close the window holding the list.
        const std::wstring name = GetName();
        listener->OnSelChanged(name, index);
    }
}

void CxSkinListBox::MoveHighlight(int index, bool report) {
    // The same row does nothing: no redraw and no report. Only pointer moves pass report as true.
    if (index == highlight_) {
        return;
    }
    highlight_ = index;
    Redraw();
    if (report && index >= 0 && listener_) {
        listener_->OnHighlight(L"", index);
    }
}

// ---- scrolling ----

void CxSkinListBox::SetScrollStep(int pixels) {
    // A step of 0 is allowed; Step then uses the row height.
    if (pixels < 0) {
        throw CxSkinControlsException(
            platform::Format(L"CxSkinListBox::SetScrollStep: step is invalid (nStep={})!", pixels));
    }
    step_ = pixels;
    SyncScrollbar();
}

int CxSkinListBox::Step() const {
    // Without a step of its own the wheel moves one row: a step of 0 would
    // leave a list whose scroll bar shows unmoved by the wheel.
    return step_ > 0 ? step_ : view_.RowHeight();
}

void CxSkinListBox::ScrollToOffset(int pixels) {
    // Nothing is synced or redrawn unless SetOffset reports that the offset changed.
    if (view_.SetOffset(pixels)) {
        SyncScrollbar();
        Redraw();
    }
}

void CxSkinListBox::ScrollBy(long long pixels) {
    // The sum is taken in long long and kept within 0 to INT_MAX, so an offset of 10 moved by -24
    // asks for 0.
    ScrollToOffset(static_cast<int>(std::clamp<long long>(view_.Offset() + pixels, 0, INT_MAX)));
}

void CxSkinListBox::EnsureVisible(int index) {
    if (view_.ScrollIntoView(index)) {
        SyncScrollbar();
        Redraw();
    }
}

void CxSkinListBox::SyncScrollbar() {
    // With no overflow the bar is hidden by Layout and is left as it was.
    if (!view_.Overflows()) {
        return;
    }
    // The bar's range is the content height and its page is the view height, so the thumb shows
    // the visible part.
    scrollbar_->SetRange(0, view_.ContentHeight());
    scrollbar_->SetPageSize(view_.ViewHeight());
    scrollbar_->SetLineSize(Step());
    scrollbar_->SetPos(view_.Offset(), true);
}

void CxSkinListBox::OnScrollPosChanged(const std::wstring&, int position, int) {
    // The bar already sits at the position, so only the rows are redrawn, without a SyncScrollbar.
    if (view_.SetOffset(position)) {
        Redraw();
    }
}

void CxSkinListBox::OnClick(const std::wstring& name) {
    // The buttons are told apart by the names OnCreated gave them.
    if (name == up_->GetName()) {
        ScrollBy(-Step());
    } else if (name == down_->GetName()) {
        ScrollBy(Step());
    }
}

// ---- looks ----

std::shared_ptr<const platform::Image> CxSkinListBox::LoadPicture(const std::wstring& path,
                                                                  const wchar_t* message) {
    auto picture = CxSkinImageCache::Instance().Load(path);
    if (!picture) {
        // The message is prefixed to the path that failed.
        throw CxSkinControlsException(message + path);
    }
    return picture;
}

void CxSkinListBox::SetItemHeight(int height) {
    if (height < 1) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinListBox::SetItemHeight: height is invalid (nHeight={})!", height));
    }
    // A new row height changes overflow and the scroll range, so Layout follows.
    view_.SetRowHeight(height);
    Layout();
    Redraw();
}

void CxSkinListBox::SetListMargin(int left, int top, int right, int bottom) {
    // Negative margins count as none; huge ones stop where sums stay in range.
    const auto clamp = [](int m) { return std::clamp(m, 0, kMaxMargin); };
    margin_ = {clamp(left), clamp(top), clamp(right), clamp(bottom)};
    Layout();
    Redraw();
}

void CxSkinListBox::SetBkImage(const std::wstring& path) {
    // An empty path keeps the current background.
    if (!path.empty()) {
        background_ = LoadPicture(path, L"ListBox background: failed to load ");
    }
}

void CxSkinListBox::SetBottomHeight(int height) {
    if (height < 0) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinListBox::SetBottomHeight: height is invalid (nHeight={})!", height));
    }
    // bottomHeight_ is passed with the background to DrawBanded when the list is drawn.
    bottomHeight_ = height;
}

void CxSkinListBox::SetItemImage(int state, const std::wstring& path) {
    if (state != kNormal && state != kSelected) {
        throw CxSkinControlsException(
            platform::Format(L"CxSkinListBox::SetItemImage: state is invalid (nState={})!", state));
    }
    if (path.empty()) {
        return;
    }
    // Each state keeps its own picture, which DrawRowBack prefers over a colour.
    looks_[static_cast<std::size_t>(state)].picture =
        LoadPicture(path, state == kNormal ? L"ListBox ItemNormal: failed to load "
                                           : L"ListBox ItemSelected: failed to load ");
}

void CxSkinListBox::SetSelectedBackColor(std::uint32_t argb) {
    selectedBack_ = argb;
}

void CxSkinListBox::SetItemTextColor(int state, std::uint32_t argb) {
    if (state != kNormal && state != kSelected) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinListBox::SetItemTextColor: state is invalid (nState={})!", state));
    }
    looks_[static_cast<std::size_t>(state)].text = argb;
}

void CxSkinListBox::SetItemFontName(const std::wstring& family) {
    itemFamily_ = family;
}

void CxSkinListBox::SetItemFontBold(bool bold) {
    for (Look& look : looks_) {
        // Bold applies to both states.
        look.bold = bold;
    }
}

void CxSkinListBox::SetItemFontHeight(int height) {
    for (Look& look : looks_) {
        // The height is clamped to 1 to 100 for both states, so 0 becomes 1 and 150 becomes 100.
        look.fontHeight = std::clamp(height, 1, 100);
    }
}

void CxSkinListBox::SetScrollImage(int picture, const std::wstring& path) {
    if (picture < 0 || picture >= kScrollPictureCount) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinListBox::SetScrollImage: picture is invalid (nPicture={})!", picture));
    }
    if (path.empty()) {
        return;
    }
    switch (picture) {
        case kScrollBackground:
            // Only the background is loaded here first, so a file that cannot be loaded throws
            // before the scroll bar gets its path.
            LoadPicture(path, L"Scroll background: failed to load ");
            scrollbar_->SetSkinImage(IxSkinScrollbar::kBackground, path);
            break;
        case kThumbNormal:
            scrollbar_->SetSkinImage(IxSkinScrollbar::kThumb, path);
            break;
        case kThumbOver:
            scrollbar_->SetSkinImage(IxSkinScrollbar::kThumbOver, path);
            break;
        case kThumbSelected:
            scrollbar_->SetSkinImage(IxSkinScrollbar::kThumbDown, path);
            break;
        default: {
            // Indexes up to kUpDisabled go to the up button, later ones to the down button. The
            // distance from kUpNormal, modulo 4, picks normal, over, down or disabled.
            const bool upper = picture <= kUpDisabled;
            CxSkinButton2* button = upper ? up_ : down_;
            switch ((picture - kUpNormal) % 4) {
                case 0:
                    button->SetNormalSkin(path);
                    break;
                case 1:
                    button->SetOverSkin(path);
                    break;
                case 2:
                    button->SetDownSkin(path);
                    break;
                default:
                    button->SetDisabledSkin(path);
                    break;
            }
            // A button's normal picture sets the column width and its own height, so the parts are
            // placed again.
            Layout();
            break;
        }
    }
}

// ---- layout ----

void CxSkinListBox::OnCreated() {
    const std::wstring name = GetName();
    // The parts take names derived from the list's name, which OnClick matches.
    scrollbar_->SetName(name + L".scroll");
    up_->SetName(name + L".up");
    down_->SetName(name + L".down");
    Layout();
}

void CxSkinListBox::SetRect(const Rect& rect, bool redraw) {
    // A new size changes the view height and overflow, so Layout runs after the base rect is set.
    CxSkinCtrl::SetRect(rect, redraw);
    Layout();
}

int CxSkinListBox::ScrollColumnWidth() const {
    const auto picture = up_->Picture(CxSkinButton2::kNormal);
    // The up button's normal picture sets the column width; without one, kScrollWidth is used.
    return picture ? picture->Width() : kScrollWidth;
}

int CxSkinListBox::HeightForRows(int rows) const {
    // The sum is taken in long long and capped at INT_MAX, and negative rows count as 0. Margins
    // of 2 and 2 with 5 rows of 24 give 124.
    const long long height = static_cast<long long>(margin_[1]) + margin_[3] +
                             static_cast<long long>(std::max(0, rows)) * view_.RowHeight();
    return static_cast<int>(std::min<long long>(height, INT_MAX));
}

Rect CxSkinListBox::RowsArea() const {
    Rect inner{margin_[0], margin_[1], width_ - margin_[2], height_ - margin_[3]};
    if (view_.Overflows()) {
        // The scroll column is taken from the rows only while rows overflow.
        inner.right -= ScrollColumnWidth();
    }
    return inner;
}

void CxSkinListBox::Layout() {
    // The count and view height must be set before Overflows is asked.
    view_.SetRowCount(GetCount());
    view_.SetViewHeight(height_ - margin_[1] - margin_[3]);
    const bool overflow = view_.Overflows();
    scrollbar_->SetVisible(overflow);
    if (!overflow) {
        up_->SetVisible(false);
        down_->SetVisible(false);
        return;
    }
    const int right = width_ - margin_[2];
    // The column runs inside the right margin, from the top margin to the bottom margin.
    PlaceScrollParts({right - ScrollColumnWidth(), margin_[1], right, height_ - margin_[3]});
    SyncScrollbar();
}

void CxSkinListBox::PlaceScrollParts(const Rect& column) {
    // A button shows only with a picture of its own; the bar takes the rest.
    int top = column.top;
    int bottom = column.bottom;
    if (const auto picture = up_->Picture(CxSkinButton2::kNormal)) {
        up_->SetRect({column.left, top, column.right, top + picture->Height()}, false);
        top += picture->Height();
    }
    if (const auto picture = down_->Picture(CxSkinButton2::kNormal)) {
        down_->SetRect({column.left, bottom - picture->Height(), column.right, bottom}, false);
        bottom -= picture->Height();
    }
    up_->SetVisible(up_->Picture(CxSkinButton2::kNormal) != nullptr);
    down_->SetVisible(down_->Picture(CxSkinButton2::kNormal) != nullptr);
    // std::max keeps the bar's height from going negative when the buttons are taller than the
    // column. For example, a column from 0 to 50 with two 30-pixel buttons gives the bar 30 to 30.
    scrollbar_->SetRect({column.left, top, column.right, std::max(top, bottom)}, false);
}

// ---- input ----

int CxSkinListBox::RowAtPoint(int x, int y) const {
    const Rect area = RowsArea();
    // Points in the scroll column or the side margins hit no row; y is made relative to the rows
    // area.
    if (x < area.left || x >= area.right) {
        return -1;
    }
    return view_.RowAt(y - area.top);
}

void CxSkinListBox::LButtonDown(std::uint32_t flags, int x, int y) {
    if (DispatchTarget(x, y)) {
        CLayerWnd::LButtonDown(flags, x, y);  // a scroll part takes the press
        return;
    }
    // A disabled list, or one inside a disabled ancestor, ignores presses on its rows.
    if (!IsEnabledThroughAncestors()) {
        return;
    }
    CxSkinCtrl::LButtonDown(flags, x, y);
    const int row = RowAtPoint(x, y);
    // In drop-down mode a press chooses nothing, since the release does. A press on the row
    // already selected reports nothing again.
    if (dropDown_ || row < 0 || row == selected_) {
        return;
    }
    selected_ = row;
    EnsureVisible(row);
    Redraw();
    Report(row);
}

void CxSkinListBox::LButtonUp(std::uint32_t, int x, int y) {
    // Releases choose only in drop-down mode.
    if (!dropDown_ || !IsEnabledThroughAncestors()) {
        return;
    }
    const int row = RowAtPoint(x, y);
    if (row < 0) {
        // A release on no row keeps the list open with nothing reported.
        return;
    }
    selected_ = row;
    Redraw();
    Report(row);
}

void CxSkinListBox::PassMoveToScrollParts(CLayerWnd* part, std::uint32_t flags, int x, int y) {
    if (part != partUnderPointer_) {
        CLayerWnd* old = partUnderPointer_;
        partUnderPointer_ = part;
        // MouseLeave is sent only to a part that is still among the list's children.
        if (old && Contains(old)) {
            old->MouseLeave();
        }
    }
    if (part) {
        const Rect r = part->GetRect();
        // The point is moved into the part's own coordinates.
        part->MouseMove(flags, x - r.left, y - r.top);
    }
}

void CxSkinListBox::MouseMove(std::uint32_t flags, int x, int y) {
    CLayerWnd* part = DispatchTarget(x, y);
    PassMoveToScrollParts(part, flags, x, y);
    // A pointer over a scroll part, or in normal mode, moves no highlight.
    if (part || !dropDown_ || !IsEnabledThroughAncestors()) {
        return;
    }
    const int row = RowAtPoint(x, y);
    if (row >= 0) {
        MoveHighlight(row, true);
    }
}

void CxSkinListBox::MouseLeave() {
    PassMoveToScrollParts(nullptr, 0, 0, 0);
    CxSkinCtrl::MouseLeave();
}

bool CxSkinListBox::MouseWheel(std::uint32_t, int delta, int, int) {
    if (!IsEnabledThroughAncestors() || !view_.Overflows()) {
        return false;
    }
    // The row count is the number of whole notches in delta, at least 1, times Step. Two notches
    // with a step of 24 move 48 pixels.
    const long long pixels =
        static_cast<long long>(std::max(1, std::abs(delta) / platform::msg::kWheelDelta)) * Step();
    // Turning the wheel towards the user (a negative delta) goes down the list.
    ScrollBy(delta < 0 ? pixels : -pixels);
    return true;
}

void CxSkinListBox::KeyDown(std::uint32_t key, std::uint32_t, std::uint32_t) {
    if (!IsEnabledThroughAncestors()) {
        return;
    }
    if (dropDown_) {
        KeyDownDropDown(key);
    } else {
        KeyDownNormal(key);
    }
}

void CxSkinListBox::KeyDownNormal(std::uint32_t key) {
    // No target means the key does not move within the list.
    const std::optional<int> target = view_.KeyTarget(key, selected_);
    if (!target) {
        return;
    }
    // The target is scrolled into view even when it is already selected.
    EnsureVisible(*target);
    if (*target == selected_) {
        return;
    }
    selected_ = *target;
    Redraw();
    Report(*target);
}

void CxSkinListBox::KeyDownDropDown(std::uint32_t key) {
    // Enter with no highlighted row does nothing.
    if (key == platform::vk::kReturn) {
        // The highlighted row is chosen as a release on it would choose it.
        if (highlight_ >= 0) {
            selected_ = highlight_;
            Report(highlight_);
        }
        return;
    }
    if (const std::optional<int> target = view_.KeyTarget(key, highlight_)) {
        EnsureVisible(*target);
        MoveHighlight(*target, false);
        return;
    }
    // Any other key leaves no row highlighted or selected.
    MoveHighlight(-1, false);
    selected_ = -1;
}

// ---- drawing ----

void CxSkinListBox::DrawControl(platform::Graphics& g) {
    // A disabled list draws at 40% of its opacity.
    const float opacity = IsEnabledThroughAncestors() ? Opacity() : Opacity() * 0.4f;
    if (background_) {
        skin_draw::DrawBanded(g, background_->Frame(0),
                              {0, 0, static_cast<float>(width_), static_cast<float>(height_)},
                              bottomHeight_, opacity);
    }
    const Rect area = RowsArea();
    if (area.Width() <= 0 || area.Height() <= 0) {
        // The children (the scroll parts) are painted even when no rows can be.
        CLayerWnd::Paint(g, nullptr);
        return;  // the margins take the whole list
    }
    // Clipping keeps partly shown rows out of the margins and the scroll column; Restore undoes
    // it.
    g.Save();
    g.ClipRect({static_cast<float>(area.left), static_cast<float>(area.top),
                static_cast<float>(area.Width()), static_cast<float>(area.Height())});
    const auto height = static_cast<float>(view_.RowHeight());
    for (int row = view_.FirstShown(); row < view_.EndShown(); ++row) {
        const RectF rect{static_cast<float>(area.left),
                         static_cast<float>(area.top + view_.RowTop(row)),
                         static_cast<float>(area.Width()), height};
        // The lit row is the highlight in drop-down mode and the selection otherwise.
        DrawRow(g, row, rect, row == (dropDown_ ? highlight_ : selected_), opacity);
    }
    g.Restore();
    CLayerWnd::Paint(g, nullptr);
}

void CxSkinListBox::DrawRow(platform::Graphics& g, int index, const RectF& rect, bool lit,
                            float opacity) {
    DrawRowBack(g, rect, lit, opacity);
    // The text is inset by kTextPadX on each side.
    const RectF text{rect.x + kTextPadX, rect.y, rect.width - 2 * kTextPadX, rect.height};
    DrawRowText(g, RowLayout(index), rows_[static_cast<std::size_t>(index)].text, text, lit,
                opacity);
}

void CxSkinListBox::DrawRowBack(platform::Graphics& g, const RectF& rect, bool lit, float opacity) {
    const Look& look = looks_[lit ? kSelected : kNormal];
    if (look.picture) {
        skin_draw::DrawThreePart(g, look.picture->Frame(0), rect, false, opacity);
    } else if (lit && (selectedBack_ >> 24) != 0) {
        g.FillRect(rect, platform::Brush::Solid(skin_draw::WithOpacity(selectedBack_, opacity)));
    }
}

void CxSkinListBox::DrawRowText(platform::Graphics& g, platform::TextLayout& layout,
                                const std::wstring& text, const RectF& rect, bool lit,
                                float opacity) {
    // Empty text, or a box with no width, draws nothing.
    if (text.empty() || rect.width <= 0) {
        return;
    }
    const Look& look = looks_[lit ? kSelected : kNormal];
    layout.SetText(text);
    // With no item font family set, the control's own font family is used.
    layout.SetFont(platform::Font::FromSkin(itemFamily_.empty() ? fontFamily_ : itemFamily_,
                                            static_cast<float>(look.fontHeight), kUnitPixel,
                                            look.bold ? platform::Font::kBold : 0));
    layout.SetFormat(platform::TextFormat::FromSkin(0, 1, skin_draw::kFlagNoWrap, 3));
    layout.SetBox(rect.width, rect.height);
    layout.Draw(g, {rect.x, rect.y},
                platform::Brush::Solid(skin_draw::WithOpacity(look.text, opacity)));
}
