#pragma once
// The picture-backed list's own operations: rows with a picture and a text
// per column, columns of given widths (the last one takes what remains).
// Rows are counted from 0; refused values (a row or column outside the
// list, a negative column width) throw CxSkinControlsException and change
// nothing; so do pictures that cannot be loaded. The list reports a chosen
// row through IxSkinListBoxListener.
#include <cstdint>
#include <string>

class IxSkinListCtrl {
  public:
    virtual ~IxSkinListCtrl() = default;
    // Appends a column; its index.
    virtual int InsertColumn(int width) = 0;
    virtual int GetColumnCount() = 0;
    // Appends a row with text in the first column; its index.
    virtual int InsertItem(const std::wstring& text) = 0;
    virtual void SetCellText(int row, int column, const std::wstring& text) = 0;
    virtual std::wstring GetCellText(int row, int column) = 0;
    // The picture drawn at the row's left; an empty path removes it.
    virtual void SetRowPicture(int row, const std::wstring& path) = 0;
    virtual void DeleteItem(int row) = 0;
    virtual void DeleteAllItems() = 0;
    virtual int GetItemCount() = 0;
    virtual int GetSelectedItem() = 0;
    virtual void SetSelectedItem(int row) = 0;
    virtual void SetBkImage(const std::wstring& path) = 0;
    // The list's colour where it has no background picture.
    virtual void SetBkColor(std::uint32_t argb) = 0;
};
