#pragma once
// The list part of a drop-down list: text rows of one height, a hot row
// that follows the pointer and the arrow keys, the selected row, and
// scrolling by the wheel when there are more rows than fit.
#include <functional>
#include <string>
#include <vector>

#include "ui/controls/CxSkinCtrl.h"

class CxSkinDropListBox : public CxSkinCtrl {
  public:
    static constexpr int kRowHeight = 24;

    CxSkinDropListBox() {
        textAlignment_ = 0;
        fontSize_ = 14;
    }

    // Called with the row a click chose.
    std::function<void(int)> onChoose;

    void SetRows(const std::vector<std::wstring>& rows) { rows_ = rows; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    int VisibleRows() const { return height_ / kRowHeight; }
    int Hot() const { return hot_; }
    int Top() const { return top_; }
    // Makes index hot (clamped to the rows) and scrolls it into view.
    void SetHot(int index);
    void ScrollTo(int top);
    int RowAt(int y) const;

    void MouseMove(std::uint32_t flags, int x, int y) override;
    void LButtonUp(std::uint32_t flags, int x, int y) override;
    bool MouseWheel(std::uint32_t flags, int delta, int x, int y) override;

  protected:
    void DrawControl(platform::Graphics& g) override;

  private:
    std::vector<std::wstring> rows_;
    int hot_ = -1;
    int top_ = 0;
};
