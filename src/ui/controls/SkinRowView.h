#pragma once
// The vertical arithmetic of a list of rows of one height seen through a
// view: how far the content is scrolled, which row lies under a point,
// which rows show, the scroll that brings a row into view, and the row a
// navigation key leads to. Counts and heights below their least sensible
// value (a row height under 1, a negative count or view) are taken as that
// value, so no division ever sees zero; sizes beyond the int range stop at
// its end.
#include <cstdint>
#include <optional>

class SkinRowView {
  public:
    void SetRowHeight(int height);
    void SetRowCount(int count);
    void SetViewHeight(int height);

    int RowHeight() const { return rowHeight_; }
    int RowCount() const { return count_; }
    int ViewHeight() const { return view_; }
    int ContentHeight() const;
    // Whether the rows need more room than the view has.
    bool Overflows() const { return ContentHeight() > view_; }

    // Pixels of content scrolled above the view: 0..MaxOffset().
    int Offset() const { return offset_; }
    int MaxOffset() const;
    // Clamps offset into 0..MaxOffset(); true when the offset changed.
    bool SetOffset(int offset);
    // Scrolls the least that shows the whole row; true when it scrolled.
    bool ScrollIntoView(int row);

    // The row under y (view coordinates), or -1 where there is none.
    int RowAt(int y) const;
    // The first row at least partly shown, and one past the last.
    int FirstShown() const;
    int EndShown() const;
    // Top of row in view coordinates.
    int RowTop(int row) const;
    // Whole rows the view holds, at least 1.
    int RowsPerPage() const;

    // The row Up, Down, Page Up, Page Down, Home or End leads to from
    // current (any negative current counts as no row), clamped to the rows;
    // none for other keys and for an empty list.
    std::optional<int> KeyTarget(std::uint32_t key, int current) const;

  private:
    int rowHeight_ = 1;
    int count_ = 0;
    int view_ = 0;
    int offset_ = 0;
};
