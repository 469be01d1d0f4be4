/*
 * Each row keeps its first text in the list box and the texts of later columns, plus an optional
 * picture, in a parallel vector of Extra entries. The vector stays the same length as the rows
 * because the list box's RowInserted, RowErased and RowsCleared hooks insert, erase and clear
 * entries at the same index. DrawRow puts the picture in a square at the row's left and splits the
 * rest of the width into column cells with ColumnSpan, drawing each cell's text with the list
 * box's row look.
 */
#include "ui/controls/CxSkinListCtrl.h"

#include <algorithm>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "ui/controls/SkinDrawing.h"

using platform::RectF;

// A width of 0 is accepted, and the new column's index is the count less one, so the first call
// returns 0.
int CxSkinListCtrl::InsertColumn(int width) {
    if (width < 0) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinListCtrl::InsertColumn: width is invalid (nWidth={})!", width));
    }
    widths_.push_back(width);
    Redraw();
    return GetColumnCount() - 1;
}

// Column 0 always passes, even before any InsertColumn, because it is the list box's own row text.
void CxSkinListCtrl::CheckColumn(int column) const {
    // A list without columns still has its first one.
    if (column < 0 || column >= std::max<int>(1, static_cast<int>(widths_.size()))) {
        throw CxSkinControlsException(
            platform::Format(L"CxSkinListCtrl: column is out of range (nColumn={})!", column));
    }
}

void CxSkinListCtrl::SetCellText(int row, int column, const std::wstring& text) {
    CheckIndex(row, L"SetCellText");
    CheckColumn(column);
    if (column == 0) {
        SetRowText(row, text);  // the first column is the list box's own text
        return;
    }
    // Cells and layouts are resized together, so DrawRow can use layouts[at] whenever at is below
    // cells.size(); setting column 3 on a bare row leaves empty strings in columns 1 and 2.
    Extra& extra = extras_[static_cast<std::size_t>(row)];
    const auto at = static_cast<std::size_t>(column - 1);
    if (extra.cells.size() <= at) {
        extra.cells.resize(at + 1);
        extra.layouts.resize(at + 1);
    }
    extra.cells[at] = text;
    Redraw();
}

std::wstring CxSkinListCtrl::GetCellText(int row, int column) {
    CheckIndex(row, L"GetCellText");
    CheckColumn(column);
    if (column == 0) {
        return GetItemText(row);
    }
    const Extra& extra = extras_[static_cast<std::size_t>(row)];
    const auto at = static_cast<std::size_t>(column - 1);
    // A column that was never set reads as an empty string rather than throwing.
    return at < extra.cells.size() ? extra.cells[at] : std::wstring();
}

void CxSkinListCtrl::SetRowPicture(int row, const std::wstring& path) {
    CheckIndex(row, L"SetRowPicture");
    // An empty path removes the picture; a path that fails to load throws, leaving the old picture
    // in place.
    extras_[static_cast<std::size_t>(row)].picture =
        path.empty() ? nullptr : LoadPicture(path, L"CxSkinListCtrl: failed to load ");
    Redraw();
}

void CxSkinListCtrl::SetBkImage(const std::wstring& path) {
    if (!path.empty()) {
        background_ = LoadPicture(path, L"SetListCtrlBgImgfailed to load ");
    }
}

void CxSkinListCtrl::SetBkColor(std::uint32_t argb) {
    SetBackgroundColor(argb);
}

void CxSkinListCtrl::RowInserted(int index) {
    extras_.insert(extras_.begin() + index, Extra{});
}

void CxSkinListCtrl::RowErased(int index) {
    extras_.erase(extras_.begin() + index);
}

// The last column takes all remaining width: widths {100, 50} in a 300-wide row give column 0 (0,
// 100) and column 1 (100, 200). A column past the widths starts after all of them, and with no
// widths column 0 spans the whole row. The span is clamped between 0 and the room left.
std::pair<float, float> CxSkinListCtrl::ColumnSpan(int column, float width) const {
    float left = 0;
    for (int i = 0; i < column && i < static_cast<int>(widths_.size()); ++i) {
        left += static_cast<float>(widths_[static_cast<std::size_t>(i)]);
    }
    const bool last = column + 1 >= static_cast<int>(widths_.size());
    const float span =
        last ? width - left : static_cast<float>(widths_[static_cast<std::size_t>(column)]);
    return {left, std::max(0.0f, std::min(span, width - left))};
}

void CxSkinListCtrl::DrawRow(platform::Graphics& g, int index, const RectF& rect, bool lit,
                             float opacity) {
    DrawRowBack(g, rect, lit, opacity);
    Extra& extra = extras_[static_cast<std::size_t>(index)];
    // With a 24-pixel row the picture is a 16-pixel square at rect.x + 4, and the columns start at
    // rect.x + 24.
    float x = rect.x + kPictureGap;
    if (extra.picture) {
        // Fitted into a square of the row's height.
        const float side = rect.height - 2 * kPictureGap;
        skin_draw::DrawPicture(g, extra.picture->Frame(0), {x, rect.y + kPictureGap, side, side},
                               skin_draw::kUniform, opacity);
        x += side + kPictureGap;
    }
    const float width = rect.x + rect.width - x;
    const int columns = std::max(1, GetColumnCount());
    for (int column = 0; column < columns; ++column) {
        const auto [left, span] = ColumnSpan(column, width);
        // Each cell is inset by kPictureGap on both sides, so a 100-wide column draws text in 92
        // pixels.
        const RectF cell{x + left + kPictureGap, rect.y, span - 2 * kPictureGap, rect.height};
        if (column == 0) {
            DrawRowText(g, RowLayout(index), GetItemText(index), cell, lit, opacity);
        } else if (static_cast<std::size_t>(column - 1) < extra.cells.size()) {
            const auto at = static_cast<std::size_t>(column - 1);
            DrawRowText(g, extra.layouts[at], extra.cells[at], cell, lit, opacity);
        }
    }
}
