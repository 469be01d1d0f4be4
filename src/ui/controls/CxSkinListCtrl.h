#pragma once
// A picture-backed list: the list box's rows, selection, keys, wheel and
// scroll bar, each row drawn with a picture at its left and one text per
// column. The background is a picture (three-part across) or a colour.
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/Image.h"
#include "platform/draw/TextLayout.h"
#include "ui/controls/CxSkinListBox.h"
#include "ui/controls/IxSkinListCtrl.h"

class CxSkinListCtrl : public CxSkinListBox, public IxSkinListCtrl {
  public:
    static constexpr int kPictureGap = 4;

    CxSkinListCtrl() = default;

    // ---- IxSkinListCtrl ----
    int InsertColumn(int width) override;
    int GetColumnCount() override { return static_cast<int>(widths_.size()); }
    int InsertItem(const std::wstring& text) override { return AddString(text); }
    void SetCellText(int row, int column, const std::wstring& text) override;
    std::wstring GetCellText(int row, int column) override;
    void SetRowPicture(int row, const std::wstring& path) override;
    void DeleteItem(int row) override { DeleteString(row); }
    void DeleteAllItems() override { ResetContent(); }
    int GetItemCount() override { return GetCount(); }
    int GetSelectedItem() override { return GetCurSel(); }
    void SetSelectedItem(int row) override { SetCurSel(row); }
    void SetBkImage(const std::wstring& path) override;
    void SetBkColor(std::uint32_t argb) override;

    // The left edge and width of column (row coordinates, after the
    // picture) in a row width wide.
    std::pair<float, float> ColumnSpan(int column, float width) const;

  protected:
    void DrawRow(platform::Graphics& g, int index, const platform::RectF& rect, bool lit,
                 float opacity) override;
    void RowInserted(int index) override;
    void RowErased(int index) override;
    void RowsCleared() override { extras_.clear(); }

  private:
    // What a row has besides its first text.
    struct Extra {
        std::shared_ptr<const platform::Image> picture;
        std::vector<std::wstring> cells;  // columns 1..
        std::vector<platform::TextLayout> layouts;
    };
    void CheckColumn(int column) const;

    std::vector<int> widths_;
    std::vector<Extra> extras_;
};
