#pragma once
// The template list's operations for page handlers. Indices count items
// from 0; rows are named after their index (see CxSkinListCtrl2).
#include <string>

class CxSkinCtrl;
class CxSkinListCtrlItem;
class IxSkinListCtrl2Listener;

class IxSkinListCtrl2 {
  public:
    virtual ~IxSkinListCtrl2() = default;
    // Builds an item from the item template, at the end or at the top; its
    // index, or -1 when the template cannot be built.
    virtual int AddItem(bool atEnd) = 0;
    // Removes and destroys item index; the new item count, or -1 when
    // index is out of range. A selected or hovered index equal to index
    // becomes -1, a larger one moves down by one.
    virtual int DeleteItem(int index) = 0;
    virtual void DeleteAllItems() = 0;
    virtual int GetItemCount() = 0;
    virtual CxSkinListCtrlItem* GetItem(int index) = 0;
    // The control named name (without the row suffix) in item index.
    virtual CxSkinCtrl* FindItemControl(int index, const std::wstring& name) = 0;
    // -1 clears the selection; other values outside the items are refused.
    virtual void SetCurSel(int index) = 0;
    virtual int GetCurSel() = 0;
    virtual int GetHoverItem() = 0;
    // Scroll position in pixels, clamped to 0..GetMaxScrollPos().
    virtual void ScrollTo(int position) = 0;
    virtual int GetScrollPos() = 0;
    virtual int GetMaxScrollPos() = 0;
    // Makes item index wholly visible, scrolling as little as needed.
    virtual void EnsureVisible(int index) = 0;
    // While loading, no more pages are asked for and the waiting area shows.
    virtual void SetLoading(bool loading) = 0;
    virtual bool IsLoading() = 0;
    virtual int GetItemCountPerPage() = 0;
    virtual void SetListener(IxSkinListCtrl2Listener* listener) = 0;
};
