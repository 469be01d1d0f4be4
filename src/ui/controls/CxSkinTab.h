#pragma once
// A panel holding tab items (radio buttons of one group per tab), laid out
// side by side or overlapped, each optionally with a page element shown
// only while it is selected. Selecting an item, by a click or SetCurSel,
// checks it and reports OnSelect(name, index).
#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls/CxSkinPanel.h"
#include "ui/controls/IxSkinTab.h"

class CxSkinTabItem;

class CxSkinTab : public CxSkinPanel, public IxSkinTab {
  public:
    static constexpr int kOverlap = 10;
    static constexpr int kDefaultItemWidth = 80;
    static constexpr int kDefaultItemHeight = 28;

    CxSkinTab();

    // ---- IxSkinTab ----
    int AddItem(const std::wstring& name, const std::wstring& text, const std::wstring& image,
                int left, int top) override;
    int GetItemCount() override { return static_cast<int>(items_.size()); }
    int GetCurSel() override { return current_; }
    void SetCurSel(int index, bool notify) override;
    void SetOverlapped(bool overlapped) override { overlapped_ = overlapped; }
    void SetItemSize(int width, int height) override;
    void SetItemImages(const std::wstring& uncheckNormal, const std::wstring& uncheckOver,
                       const std::wstring& checkNormal, const std::wstring& checkOver) override;
    void SetItemColors(std::uint32_t selected, std::uint32_t over, std::uint32_t down) override;
    void SetItemPage(int index, CLayerWnd* page) override;
    void SetListener(IxSkinTabListener* listener) override { tabListener_ = listener; }
    using CxSkinPanel::SetListener;

    CxSkinTabItem* Item(int index) const;
    // An item reports that a click selected it.
    void ItemSelected(CxSkinTabItem* item);

  private:
    void ShowPages();
    void CheckIndex(int index, const wchar_t* operation) const;

    std::vector<CxSkinTabItem*> items_;  // children: the tree owns them
    std::vector<CLayerWnd*> pages_;
    int current_ = -1;
    bool overlapped_ = false;
    int itemWidth_ = kDefaultItemWidth;
    int itemHeight_ = kDefaultItemHeight;
    std::wstring images_[4];
    std::uint32_t colours_[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    bool coloursSet_ = false;
    std::wstring group_;
    IxSkinTabListener* tabListener_ = nullptr;
};
