#pragma once
// The list box's own operations. Rows are counted from 0; -1 is no row.
// Refused values (an index outside the rows, an item height below 1, a
// negative scroll step or band) throw CxSkinControlsException and change
// nothing; so do pictures that cannot be loaded.
#include <cstdint>
#include <string>

class IxSkinListBoxListener;

class IxSkinListBox {
  public:
    // The two looks of a row.
    enum State { kNormal = 0, kSelected = 1 };
    // The pictures of the scroll bar and its two buttons.
    enum ScrollPicture {
        kScrollBackground,
        kThumbNormal,
        kThumbOver,
        kThumbSelected,
        kUpNormal,
        kUpOver,
        kUpSelected,
        kUpDisabled,
        kDownNormal,
        kDownOver,
        kDownSelected,
        kDownDisabled,
        kScrollPictureCount
    };

    virtual ~IxSkinListBox() = default;

    // ---- rows ----
    // Appends a row; its index.
    virtual int AddItem(const std::wstring& name, const std::wstring& text) = 0;
    virtual int AddString(const std::wstring& text) = 0;
    virtual void DeleteString(int index) = 0;
    virtual void ResetContent() = 0;
    virtual int GetCount() = 0;
    virtual std::wstring GetItemText(int index) = 0;
    virtual std::wstring GetItemName(int index) = 0;

    // ---- the three rows ----
    // The selected row of normal mode (reported to nobody).
    virtual void SetCurSel(int index) = 0;
    virtual int GetCurSel() = 0;
    // The highlighted row of drop-down mode.
    virtual int GetHighlight() = 0;
    // The last row reported to the listener.
    virtual int GetCommitted() = 0;
    // Drop-down mode: the pointer highlights, a release chooses.
    virtual void SetDropDownMode(bool dropDown) = 0;
    virtual bool IsDropDownMode() = 0;
    // The drop-down holding the list is shown: no row selected, the
    // committed row highlighted and scrolled into view.
    virtual void OnDropDownShown(int committed) = 0;

    // ---- scrolling ----
    // Pixels one wheel notch or scroll button moves; 0 moves one row.
    virtual void SetScrollStep(int pixels) = 0;
    virtual int GetScrollStep() = 0;
    virtual int GetTopOffset() = 0;
    virtual void ScrollToOffset(int pixels) = 0;
    virtual void EnsureVisible(int index) = 0;

    // ---- looks ----
    virtual void SetItemHeight(int height) = 0;
    virtual int GetItemHeight() = 0;
    virtual void SetListMargin(int left, int top, int right, int bottom) = 0;
    virtual void SetBkImage(const std::wstring& path) = 0;
    // Height of the background picture's bottom band, kept unstretched.
    virtual void SetBottomHeight(int height) = 0;
    virtual void SetItemImage(int state, const std::wstring& path) = 0;
    virtual void SetSelectedBackColor(std::uint32_t argb) = 0;
    virtual void SetItemTextColor(int state, std::uint32_t argb) = 0;
    virtual void SetItemFontName(const std::wstring& family) = 0;
    virtual void SetItemFontBold(bool bold) = 0;
    // Height of the row text in pixels, clamped to 1..100, both states.
    virtual void SetItemFontHeight(int height) = 0;
    virtual void SetScrollImage(int picture, const std::wstring& path) = 0;

    virtual void SetListener(IxSkinListBoxListener* listener) = 0;
};
