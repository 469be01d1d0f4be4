#pragma once
// A scrolling grid of template items. Each item is a CxSkinListCtrlItem
// built from the item template document; items flow left to right in as
// many columns as fit and scroll vertically under a scroll bar with an up
// and a down button ("Button_Scroll_Up", "Button_Scroll_Down").
//
// Virtualisation: with row height h = item height + spacing y and scroll
// position s, the active items are those from (s div h) x columns up to
// before columns x ((view height + s - top margin) div h + 2). Only active
// items are placed, shown, painted and hit-tested; the others stay hidden
// wherever they were. The range is worked out again after every scroll,
// insertion and deletion, and only the items entering or leaving it are
// touched, so a scroll step or an added item costs the same with ten items
// or ten thousand.
//
// Rows are named after the order they were built in: every control of the
// first row keeps its template name, later rows append "_" and the row
// number (BtnKTV, BtnKTV_1, BtnKTV_2, ...); the number after the last "_"
// of a control's name finds its row again. Deleting rows keeps the numbers
// of the others; clearing the list starts again from 0.
//
// Only the user-interface thread touches the list. Threads that produce
// rows hand them over with a CxSkinListCtrl2Poster, which runs their
// change on the user-interface thread while the list still exists; so the
// items need no lock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/Image.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/CxSkinListCtrlItem.h"
#include "ui/controls/IxSkinButtonListener.h"
#include "ui/controls/IxSkinListCtrl2.h"
#include "ui/controls/IxSkinListCtrl2ItemBuilder.h"
#include "ui/controls/IxSkinScrollbarListener.h"

class CxSkinButton2;
class CxSkinScrollbar;
class IxSkinListCtrl2Listener;

class CxSkinListCtrl2 : public CxSkinCtrl,
                        public IxSkinListCtrl2,
                        public IxSkinScrollbarListener,
                        public IxSkinButtonListener,
                        public IxSkinListCtrlItemOwner {
  public:
    static constexpr const wchar_t* kScrollUpName = L"Button_Scroll_Up";
    static constexpr const wchar_t* kScrollDownName = L"Button_Scroll_Down";
    // OnNeedMore is sent this close to the end.
    static constexpr int kNeedMoreDistance = 2;
    static constexpr int kDefaultItemsPerPage = 10;
    static constexpr int kDefaultScrollbarWidth = 10;
    static constexpr int kDefaultButtonHeight = 12;
    static constexpr std::uint32_t kPromptColour = 0xFFA0A0A0;
    // Item sizes, spacings and margins are held to this many pixels, and
    // the content's height to kMaxContent, so that no sum overflows.
    static constexpr int kMaxExtent = 10000;
    static constexpr int kMaxContent = 1 << 30;
    // Scroll pictures, in the order of the scroll bar's own slots, then the
    // two buttons' normal, over, down and disabled pictures.
    enum ScrollPicture {
        kScrollBackground = 0,
        kScrollThumb,
        kScrollThumbOver,
        kScrollThumbDown,
        kUpNormal,
        kUpOver,
        kUpDown,
        kUpDisabled,
        kDownNormal,
        kDownOver,
        kDownDown,
        kDownDisabled,
    };

    CxSkinListCtrl2();
    ~CxSkinListCtrl2() override;

    // ---- appearance and layout (markup) ----
    void SetBkImage(const std::wstring& path);
    void SetScrollImage(int picture, const std::wstring& path);
    void SetListMargin(int left, int top, int right, int bottom);
    void SetItemSize(int width, int height);
    void SetItemSpacing(int x, int y);
    int ItemWidth() const { return itemWidth_; }
    int ItemHeight() const { return itemHeight_; }
    // "ItemStyle", "Item.OffsetX", "Item.OffsetY", "Scroll.Thumb.PositionStart",
    // "Scroll.Thumb.PositionEnd", "WaitingAreaHeight", "ItemCountPerPage",
    // "EmptyContentPrompt"; nonzero when the name is one of them.
    int SetProperty(const std::wstring& name, const std::wstring& value) override;
    void SetItemBuilder(std::unique_ptr<IxSkinListCtrl2ItemBuilder> builder);
    static int ClampExtent(int pixels);
    const std::wstring& ItemStyle() const { return itemStyle_; }
    const std::wstring& EmptyPrompt() const { return emptyPrompt_; }
    int WaitingAreaHeight() const { return waitingArea_; }

    // ---- IxSkinListCtrl2 ----
    int AddItem(bool atEnd) override;
    int DeleteItem(int index) override;
    void DeleteAllItems() override;
    int GetItemCount() override { return static_cast<int>(entries_.size()); }
    CxSkinListCtrlItem* GetItem(int index) override;
    // Item index, or a group title of a grouped list; null out of range.
    CxSkinCtrl* GetEntry(int index) const;
    CxSkinCtrl* FindItemControl(int index, const std::wstring& name) override;
    void SetCurSel(int index) override;
    int GetCurSel() override { return selected_; }
    int GetHoverItem() override { return hovered_; }
    void ScrollTo(int position) override;
    int GetScrollPos() override { return scroll_; }
    int GetMaxScrollPos() override;
    void EnsureVisible(int index) override;
    void SetLoading(bool loading) override;
    bool IsLoading() override { return loading_; }
    int GetItemCountPerPage() override { return itemsPerPage_; }
    void SetListener(IxSkinListCtrl2Listener* listener) override { listener_ = listener; }

    // ---- rows ----
    // The number after the last "_" of a control's name; 0 (the first row)
    // when there is none or it is not a number.
    static int RowNumberFromName(const std::wstring& name);
    // The index of the item built as row number, or -1.
    int FindRow(int rowNumber);
    // The row number item index was built as, or -1.
    int RowNumberOf(int index);

    // The list's own address while it lives, null once it is gone; read on
    // the user-interface thread only (CxSkinListCtrl2Poster).
    std::shared_ptr<CxSkinListCtrl2*> Liveness();

    // ---- layout, for owners and tests ----
    int Columns() const;
    int RowHeight() const;
    // [first, end) of the active items at the present scroll position.
    int FirstActive() const { return first_; }
    int EndActive() const { return end_; }
    // Where item index lies in the list (scrolled), whether active or not.
    platform::Rect ItemRect(int index) const;
    CxSkinScrollbar* Scrollbar() const { return scrollbar_; }
    CxSkinButton2* ScrollUpButton() const { return upButton_; }
    CxSkinButton2* ScrollDownButton() const { return downButton_; }

    // ---- IxSkinScrollbarListener ----
    void OnScrollPosChanged(const std::wstring& name, int position, int flag) override;
    int CanScrollChange(const std::wstring&, int) override { return 1; }
    // ---- IxSkinButtonListener (the scroll buttons) ----
    void OnClick(const std::wstring& name) override;
    void OnRightClick(const std::wstring&) override {}
    void OnDoubleClick(const std::wstring&) override {}
    // ---- IxSkinListCtrlItemOwner ----
    void OnItemHover(CxSkinListCtrlItem* item, bool hovered) override;

    // ---- element ----
    bool IsContainer() const override { return true; }
    void Draw(platform::Graphics& g, const platform::Rect* clip) override;
    CLayerWnd* ChildFromPoint(platform::Point point) override;
    void LButtonDown(std::uint32_t flags, int x, int y) override;
    void LButtonUp(std::uint32_t flags, int x, int y) override;
    void LButtonDblClk(std::uint32_t flags, int x, int y) override;
    void RButtonDown(std::uint32_t flags, int x, int y) override;
    void RButtonUp(std::uint32_t flags, int x, int y) override;
    void MouseMove(std::uint32_t flags, int x, int y) override;
    void MouseLeave() override;
    bool MouseWheel(std::uint32_t flags, int delta, int x, int y) override;
    void KeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) override;
    void SetRect(const platform::Rect& rect, bool redraw) override;

  protected:
    // ---- layout of the entries (the group list lays out its own) ----
    // The rectangle of entry k in content coordinates (not scrolled).
    virtual platform::Rect EntryRect(int k) const;
    // The content's height: margins and every entry (and the waiting area
    // while loading).
    virtual int ContentHeight() const;
    // [first, end) of the entries active at scroll position s, unclamped.
    virtual void ActiveRange(int s, int& first, int& end) const;
    // The entry a navigation key moves selection k to (k itself when none).
    virtual int Neighbour(int k, std::uint32_t key) const;
    // Whether entry k can be selected and hovered.
    virtual bool IsSelectable(int k) const;
    // Pixels one scroll-bar line moves.
    virtual int LineStep() const;
    // An entry was added at k or removed from k: layout caches follow.
    virtual void OnEntryInserted(int k);
    virtual void OnEntryRemoved(int k);
    virtual void OnEntriesCleared() {}
    // Enter, or a click on a selectable entry (clicked true).
    virtual void Activate(int k, bool clicked);

    // Builds document as an entry and inserts it at k; the entry or null.
    // rowNumber names its controls.
    CxSkinCtrl* BuildEntry(const std::wstring& document, int k, int rowNumber);
    // Works the active range out again and updates the scroll bar.
    void Relayout();
    // Applies the active range at the present scroll position.
    void ApplyRange();
    void UpdateScrollbar();
    int EntryIndexOf(const CLayerWnd* entry) const;
    int ViewHeight() const { return height_; }
    int ViewWidth() const { return width_; }

    void DrawControl(platform::Graphics& g) override;
    void OnCreated() override;

    std::vector<CxSkinCtrl*> entries_;
    std::vector<int> rowNumbers_;
    int margins_[4] = {0, 0, 0, 0};
    int itemWidth_ = 0, itemHeight_ = 0;
    int spacingX_ = 0, spacingY_ = 0;
    int scroll_ = 0;
    int selected_ = -1;
    int hovered_ = -1;
    bool loading_ = false;
    std::wstring emptyPrompt_;

  private:
    CLayerWnd* TargetAt(int x, int y);
    template <class Call>
    void Forward(int x, int y, Call&& call);
    // Moves the selection to k (scrolling it into view) after a key.
    void SelectByKey(int k);
    void SetHovered(int index);
    void MoveScroll(int position, bool fromBar);
    void PlaceChrome();
    void DrawEntries(platform::Graphics& g);

    std::shared_ptr<const platform::Image> picture_;
    CxSkinScrollbar* scrollbar_ = nullptr;
    CxSkinButton2* upButton_ = nullptr;
    CxSkinButton2* downButton_ = nullptr;
    int scrollbarWidth_ = 0;
    int thumbStart_ = -1, thumbEnd_ = -1;
    int first_ = 0, end_ = 0;
    std::vector<CxSkinCtrl*> shown_;
    std::wstring itemStyle_;
    int waitingArea_ = 0;
    int itemsPerPage_ = kDefaultItemsPerPage;
    int nextRow_ = 0;
    bool askingForMore_ = false;
    platform::Rect drawClip_;
    bool hasDrawClip_ = false;
    IxSkinListCtrl2Listener* listener_ = nullptr;
    std::unique_ptr<IxSkinListCtrl2ItemBuilder> builder_;
    platform::TextLayout promptLayout_;
    std::shared_ptr<CxSkinListCtrl2*> alive_;
};
