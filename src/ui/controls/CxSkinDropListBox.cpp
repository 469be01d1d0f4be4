/*
 * A list control that draws its own rows. top_ is the first row shown and hot_ the highlighted
 * row; SetHot and ScrollTo keep both in range and redraw. Moving the pointer makes the row under
 * it hot, a release over a row calls onChoose, and each wheel event scrolls one row. VisibleRows
 * counts only whole rows of kRowHeight.
 */
#include "ui/controls/CxSkinDropListBox.h"

#include <algorithm>

#include "ui/controls/SkinDrawing.h"

namespace {
constexpr std::uint32_t kHotColour = 0xFF3C6EB4;
constexpr std::uint32_t kRowText = 0xFFE8E8E8;
}  // namespace

void CxSkinDropListBox::SetHot(int index) {
    if (rows_.empty()) {
        hot_ = -1;
        return;
    }
    // The index is clamped to the rows and then scrolled into view. For example, with 5 rows, 3
    // visible and top 0, SetHot(9) makes row 4 hot; 4 is at or past 0 + 3, so ScrollTo(2) runs.
    hot_ = std::clamp(index, 0, RowCount() - 1);
    if (hot_ < top_) {
        ScrollTo(hot_);
    } else if (hot_ >= top_ + VisibleRows()) {
        ScrollTo(hot_ - VisibleRows() + 1);
    }
    Redraw();
}

void CxSkinDropListBox::ScrollTo(int top) {
    // The top stops where the last page is full. When every row fits, top is 0.
    top_ = std::clamp(top, 0, std::max(0, RowCount() - VisibleRows()));
    Redraw();
}

int CxSkinDropListBox::RowAt(int y) const {
    // A negative y is rejected explicitly, because integer division would otherwise round it
    // towards row top_.
    const int row = top_ + y / kRowHeight;
    return y >= 0 && row < RowCount() ? row : -1;
}

void CxSkinDropListBox::MouseMove(std::uint32_t, int, int y) {
    const int row = RowAt(y);
    if (row >= 0 && row != hot_) {
        hot_ = row;
        Redraw();
    }
}

void CxSkinDropListBox::LButtonUp(std::uint32_t, int x, int y) {
    const int row = RowAt(y);
    if (row >= 0 && ContainsLocal(x, y) && onChoose) {
        onChoose(row);
    }
}

bool CxSkinDropListBox::MouseWheel(std::uint32_t, int delta, int, int) {
    ScrollTo(top_ + (delta > 0 ? -1 : 1));
    return true;
}

void CxSkinDropListBox::DrawControl(platform::Graphics& g) {
    const auto w = static_cast<float>(width_);
    const float opacity = Opacity();
    // One row past the visible count is drawn, so a row only partly visible at the bottom still
    // appears.
    for (int row = top_; row < RowCount() && row < top_ + VisibleRows() + 1; ++row) {
        const auto y = static_cast<float>((row - top_) * kRowHeight);
        if (row == hot_) {
            g.FillRect({0, y, w, kRowHeight},
                       platform::Brush::Solid(skin_draw::WithOpacity(kHotColour, opacity)));
        }
        DrawControlText(g, rows_[static_cast<std::size_t>(row)], {8, y, w - 12, kRowHeight},
                        kRowText, false);
    }
}
