/*
 * Adapts one skin list control to the song-list view interface: rows are added, found and deleted
 * through the list, and single controls inside a row are reached by a caller's row number plus a
 * control name. Callers work in row numbers while the list works in item indices, so each row
 * operation first maps the row to an index with FindRow. Every new row's controls are connected to
 * the page handler given at construction. Each change to a control repaints it with
 * Invalidate(false), and ScreenRect turns the list's window rectangle into screen coordinates.
 */
#include "pages/CSongListView.h"

#include "karaoke/context/CxSkinControlsException.h"
#include "pages/CBaseHandler.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CxSkinListCtrl2.h"
#include "ui/controls/CxSkinStatic2.h"

CSongListView::CSongListView(CxSkinListCtrl2& list, CBaseHandler& handler)
    : list_(list), handler_(handler) {}

int CSongListView::PageSize() {
    return list_.GetItemCountPerPage();
}

// Returns the new row's number, not its item index, or -1 when the list adds no item.
int CSongListView::AddRow(bool atEnd) {
    const int index = list_.AddItem(atEnd);
    if (index < 0) {
        return -1;
    }
    // Rows are built after the page's document: their buttons are the
    // page's to hear.
    if (CxSkinListCtrlItem* item = list_.GetItem(index)) {
        handler_.ConnectControls(*item);
    }
    return list_.RowNumberOf(index);
}

bool CSongListView::DeleteRow(int row) {
    const int index = list_.FindRow(row);
    return index >= 0 && list_.DeleteItem(index) >= 0;
}

void CSongListView::Clear() {
    list_.DeleteAllItems();
}

int CSongListView::RowCount() {
    return list_.GetItemCount();
}

// Shared lookup for the setters: a row number that FindRow cannot map gives null, so the setters
// do nothing for absent rows or unknown control names.
CxSkinCtrl* CSongListView::Control(int row, const std::wstring& control) {
    const int index = list_.FindRow(row);
    return index < 0 ? nullptr : list_.FindItemControl(index, control);
}

void CSongListView::SetText(int row, const std::wstring& control, const std::wstring& text) {
    if (CxSkinCtrl* found = Control(row, control)) {
        found->SetText(text);
        found->Invalidate(false);
    }
}

void CSongListView::SetVisible(int row, const std::wstring& control, bool visible) {
    if (CxSkinCtrl* found = Control(row, control)) {
        found->SetVisible(visible);
        found->Invalidate(false);
    }
}

// Only controls that are CxSkinStatic2 can take a picture; any other control of that name, or a
// missing one, is left untouched.
void CSongListView::SetPicture(int row, const std::wstring& control, const std::wstring& path) {
    auto* picture = dynamic_cast<CxSkinStatic2*>(Control(row, control));
    if (!picture) {
        return;
    }
    try {
        picture->SetSkin(path);
    } catch (const CxSkinControlsException&) {
        // A picture that cannot be read leaves the one shown.
        return;
    }
    picture->Invalidate(false);
}

void CSongListView::SetLoading(bool loading) {
    list_.SetLoading(loading);
}

// Example: a list at left 10 in a host window whose screen origin has x 200 gives a screen left of
// 210. Without a host the window rectangle is returned as is.
platform::Rect CSongListView::ScreenRect() {
    // Elements are placed in their window's coordinates.
    platform::Rect rect = list_.GetRect();
    if (CLayerDialog* host = list_.Host()) {
        const platform::Point origin = host->ScreenOrigin();
        rect.left += origin.x;
        rect.right += origin.x;
        rect.top += origin.y;
        rect.bottom += origin.y;
    }
    return rect;
}
