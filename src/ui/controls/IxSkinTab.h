#pragma once
// The tab's own operations. Indices count the items in the order they were
// added; refused values (an index outside the items, a negative size) throw
// CxSkinControlsException and change nothing.
#include <cstdint>
#include <string>

class CLayerWnd;
class IxSkinTabListener;

class IxSkinTab {
  public:
    virtual ~IxSkinTab() = default;
    // Adds an item; left and top below 0 place it after the previous one.
    // Returns its index.
    virtual int AddItem(const std::wstring& name, const std::wstring& text,
                        const std::wstring& image, int left, int top) = 0;
    virtual int GetItemCount() = 0;
    virtual int GetCurSel() = 0;
    // Selects the item (and shows its page); notify reports it as a click would.
    virtual void SetCurSel(int index, bool notify) = 0;
    // Overlapped items share an edge of kOverlap pixels; side-by-side ones do not.
    virtual void SetOverlapped(bool overlapped) = 0;
    virtual void SetItemSize(int width, int height) = 0;
    virtual void SetItemImages(const std::wstring& uncheckNormal, const std::wstring& uncheckOver,
                               const std::wstring& checkNormal, const std::wstring& checkOver) = 0;
    virtual void SetItemColors(std::uint32_t selected, std::uint32_t over, std::uint32_t down) = 0;
    // The element shown while item index is selected (hidden otherwise).
    virtual void SetItemPage(int index, CLayerWnd* page) = 0;
    virtual void SetListener(IxSkinTabListener* listener) = 0;
};
