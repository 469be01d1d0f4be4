#pragma once
// The list a song page fills ("ResourceList"), as the page sees it: rows
// addressed by their row number (the number the list appends to the names
// of a row's controls), and the few things a row shows. The page's own
// list control stands behind it in the program; tests put a recorder in
// its place. User-interface thread only.
#include <string>

#include "platform/ui/UiTypes.h"

class ISongListView {
  public:
    virtual ~ISongListView() = default;
    // Items per page as the list's markup gives it (0 or less: not given).
    virtual int PageSize() = 0;
    // A new row at the end or at the top; its row number, or -1 when the
    // row could not be built.
    virtual int AddRow(bool atEnd) = 0;
    // Removes the row; false when there is no such row.
    virtual bool DeleteRow(int row) = 0;
    virtual void Clear() = 0;
    virtual int RowCount() = 0;
    // The control named control (without the row suffix) of row.
    virtual void SetText(int row, const std::wstring& control, const std::wstring& text) = 0;
    virtual void SetVisible(int row, const std::wstring& control, bool visible) = 0;
    virtual void SetPicture(int row, const std::wstring& control, const std::wstring& path) = 0;
    // While loading, the list asks for no more pages.
    virtual void SetLoading(bool loading) = 0;
    // The list's rectangle on the screen (the "more" waiting dialog sits on it).
    virtual platform::Rect ScreenRect() = 0;
};
