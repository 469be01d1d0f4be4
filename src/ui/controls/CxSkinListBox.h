#pragma once
// A list of text rows of one height, in normal mode (a press selects a row
// and reports it) or drop-down mode (the pointer highlights, a release
// chooses; the list inside a combo box's drop-down). Up, Down, Page Up,
// Page Down, Home and End move the selected or highlighted row; the wheel
// scrolls while the rows overflow, and a scroll bar appears then, with a
// button above and below it when those have pictures.
//
// The list box takes pointer moves itself rather than as a container, so
// that drop-down mode can follow the pointer over its rows; it hands moves
// over its scroll parts on to them.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/Image.h"
#include "platform/draw/TextLayout.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/IxSkinButtonListener.h"
#include "ui/controls/IxSkinListBox.h"
#include "ui/controls/IxSkinScrollbarListener.h"
#include "ui/controls/SkinRowView.h"

class CxSkinButton2;
class CxSkinScrollbar;

class CxSkinListBox : public CxSkinCtrl,
                      public IxSkinListBox,
                      public IxSkinScrollbarListener,
                      public IxSkinButtonListener {
  public:
    static constexpr int kDefaultItemHeight = 24;
    static constexpr int kDefaultFontHeight = 14;
    static constexpr int kScrollWidth = 12;
    static constexpr int kTextPadX = 8;
    static constexpr int kMaxMargin = 1 << 16;

    CxSkinListBox();
    ~CxSkinListBox() override;

    // ---- IxSkinListBox ----
    int AddItem(const std::wstring& name, const std::wstring& text) override;
    int AddString(const std::wstring& text) override { return AddItem(L"", text); }
    void DeleteString(int index) override;
    void ResetContent() override;
    int GetCount() override { return static_cast<int>(rows_.size()); }
    std::wstring GetItemText(int index) override;
    std::wstring GetItemName(int index) override;
    void SetCurSel(int index) override;
    int GetCurSel() override { return selected_; }
    int GetHighlight() override { return highlight_; }
    int GetCommitted() override { return committed_; }
    void SetDropDownMode(bool dropDown) override;
    bool IsDropDownMode() override { return dropDown_; }
    void OnDropDownShown(int committed) override;
    void SetScrollStep(int pixels) override;
    int GetScrollStep() override { return step_; }
    int GetTopOffset() override { return view_.Offset(); }
    void ScrollToOffset(int pixels) override;
    void EnsureVisible(int index) override;
    void SetItemHeight(int height) override;
    int GetItemHeight() override { return view_.RowHeight(); }
    void SetListMargin(int left, int top, int right, int bottom) override;
    void SetBkImage(const std::wstring& path) override;
    void SetBottomHeight(int height) override;
    void SetItemImage(int state, const std::wstring& path) override;
    void SetSelectedBackColor(std::uint32_t argb) override;
    void SetItemTextColor(int state, std::uint32_t argb) override;
    void SetItemFontName(const std::wstring& family) override;
    void SetItemFontBold(bool bold) override;
    void SetItemFontHeight(int height) override;
    void SetScrollImage(int picture, const std::wstring& path) override;
    void SetListener(IxSkinListBoxListener* listener) override { listener_ = listener; }

    // ---- the own scroll bar and buttons ----
    void OnScrollPosChanged(const std::wstring& name, int position, int flag) override;
    int CanScrollChange(const std::wstring&, int) override { return 1; }
    void OnClick(const std::wstring& name) override;
    void OnRightClick(const std::wstring&) override {}
    void OnDoubleClick(const std::wstring&) override {}

    // ---- element ----
    bool IsContainer() const override { return false; }
    void SetRect(const platform::Rect& rect, bool redraw) override;
    void LButtonDown(std::uint32_t flags, int x, int y) override;
    void LButtonUp(std::uint32_t flags, int x, int y) override;
    void MouseMove(std::uint32_t flags, int x, int y) override;
    void MouseLeave() override;
    bool MouseWheel(std::uint32_t flags, int delta, int x, int y) override;
    void KeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) override;

    // ---- for owners, tests and tools ----
    // Where the rows lie: the list less its margins and scroll column.
    platform::Rect RowsArea() const;
    // The row under a point of the list, or -1.
    int RowAtPoint(int x, int y) const;
    // Whether the rows overflow, so that the wheel and the scroll bar work.
    bool IsScrollable() const { return view_.Overflows(); }
    // The list's height that shows rows rows whole.
    int HeightForRows(int rows) const;
    CxSkinScrollbar* Scrollbar() const { return scrollbar_; }
    CxSkinButton2* UpButton() const { return up_; }
    CxSkinButton2* DownButton() const { return down_; }

  protected:
    void OnCreated() override;
    void DrawControl(platform::Graphics& g) override;
    // One row at rect, lit when selected (normal mode) or highlighted.
    virtual void DrawRow(platform::Graphics& g, int index, const platform::RectF& rect, bool lit,
                         float opacity);
    // The row's picture or lit colour behind its content.
    void DrawRowBack(platform::Graphics& g, const platform::RectF& rect, bool lit, float opacity);
    // text in the row's look at rect, with layout kept for the row.
    void DrawRowText(platform::Graphics& g, platform::TextLayout& layout, const std::wstring& text,
                     const platform::RectF& rect, bool lit, float opacity);
    // Hooks for lists that keep more per row.
    virtual void RowInserted(int) {}
    virtual void RowErased(int) {}
    virtual void RowsCleared() {}
    // Loads path, or throws message followed by the path.
    static std::shared_ptr<const platform::Image> LoadPicture(const std::wstring& path,
                                                              const wchar_t* message);
    void CheckIndex(int index, const wchar_t* operation) const;
    platform::TextLayout& RowLayout(int index);
    void SetRowText(int index, const std::wstring& text);
    std::shared_ptr<const platform::Image> background_;

  private:
    struct Row {
        std::wstring name;
        std::wstring text;
        platform::TextLayout layout;
    };
    struct Look {
        std::shared_ptr<const platform::Image> picture;
        std::uint32_t text = 0;
        bool bold = false;
        int fontHeight = kDefaultFontHeight;
    };

    // Places the rows and the scroll parts after a change of size or rows.
    void Layout();
    void PlaceScrollParts(const platform::Rect& column);
    int ScrollColumnWidth() const;
    int Step() const;
    // Scrolls by pixels; the scroll bar follows.
    void ScrollBy(long long pixels);
    void SyncScrollbar();
    void MoveHighlight(int index, bool report);
    // A row chosen: it becomes the committed row and the listener hears of
    // it; negative rows are ignored.
    void Report(int index);
    void KeyDownNormal(std::uint32_t key);
    void KeyDownDropDown(std::uint32_t key);
    void PassMoveToScrollParts(CLayerWnd* part, std::uint32_t flags, int x, int y);

    std::vector<Row> rows_;
    SkinRowView view_;
    int selected_ = -1;
    int highlight_ = -1;
    int committed_ = -1;
    bool dropDown_ = false;
    int step_ = 0;
    std::array<int, 4> margin_{0, 0, 0, 0};
    int bottomHeight_ = 0;
    std::array<Look, 2> looks_;
    std::uint32_t selectedBack_ = 0xFF3C6EB4;
    std::wstring itemFamily_;
    // Children made with the list (the tree owns them), shown while the
    // rows overflow.
    CxSkinScrollbar* scrollbar_ = nullptr;
    CxSkinButton2* up_ = nullptr;
    CxSkinButton2* down_ = nullptr;
    CLayerWnd* partUnderPointer_ = nullptr;
    IxSkinListBoxListener* listener_ = nullptr;
};
