// The picture-backed list: columns, cells and row pictures that stay with
// their rows, its background, and the list box's selection underneath.
#include <gtest/gtest.h>

#include "FamilyFixture.h"
#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "ui/controls/CxSkinListCtrl.h"
#include "ui/controls/IxSkinListBoxListener.h"

namespace family_test {
namespace {

// Records each selection change as "name=index" so a test can compare the whole sequence at once;
// highlight changes are ignored.
class Chosen : public IxSkinListBoxListener {
  public:
    void OnSelChanged(const std::wstring& name, int index) override {
        lines.push_back(platform::Format(L"{}={}", name, index));
    }
    void OnHighlight(const std::wstring&, int) override {}
    std::vector<std::wstring> lines;
};

class ListCtrlTest : public FamilyFixture {
  protected:
    // 300 x 96 at (10, 10): columns 120 and 100 wide, the last takes the rest.
    CxSkinListCtrl* Add(int rows) {
        auto* list = new CxSkinListCtrl();
        list->SetName(L"history");
        list->SetListener(&chosen_);
        // Every column is inserted before any row, so rows can set cells in all three columns; the
        // width 0 given to the last one is what lets it take the rest.
        list->InsertColumn(120);
        list->InsertColumn(100);
        list->InsertColumn(0);
        for (int i = 0; i < rows; ++i) {
            const int row = list->InsertItem(platform::Format(L"Song {}", i));
            list->SetCellText(row, 1, platform::Format(L"Singer {}", i));
            // The third cell holds 90 - i, so row 2 reads "88"; after row 0 is deleted that row is
            // row 1, which is what the test below checks.
            list->SetCellText(row, 2, platform::Format(L"{}", 90 - i));
        }
        // Created only after its rows exist, so the list is laid out with all of them from the
        // start.
        list->Create({10, 10, 310, 106}, dialog_.get(), 1);
        Open();
        return list;
    }
    Chosen chosen_;
};

TEST_F(ListCtrlTest, ColumnsSplitTheRowAndTheLastTakesTheRest) {
    CxSkinListCtrl* list = Add(0);
    const struct {
        int column;
        float width;
        float left, span;
    } cases[] = {
        {0, 300, 0, 120},  {1, 300, 120, 100},
        {2, 300, 220, 80}, {2, 200, 220, 0},  // no room left: an empty cell, never a negative one
        {1, 150, 120, 30},
    };
    for (const auto& c : cases) {
        // ColumnSpan gives a column's left edge and its width within the given total width: column
        // 1 in 150 starts at 120 and keeps only 150 - 120 = 30 of its 100 pixels.
        const auto [left, span] = list->ColumnSpan(c.column, c.width);
        EXPECT_EQ(left, c.left) << c.column << " in " << c.width;
        EXPECT_EQ(span, c.span) << c.column << " in " << c.width;
    }
}

TEST_F(ListCtrlTest, CellsAndPicturesStayWithTheirRowsWhenRowsGo) {
    CxSkinListCtrl* list = Add(4);
    // The picture goes on row 2, so deleting row 0 must carry it up to row 1.
    list->SetRowPicture(2, Picture(L"cover", 16, 16, 0xFF00FF00));
    list->DeleteItem(0);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetCellText(0, 0), L"Song 1");
    EXPECT_EQ(list->GetCellText(0, 1), L"Singer 1");
    EXPECT_EQ(list->GetCellText(1, 2), L"88");
    // The picture moved up with its row: it shows in the second row now.
    dialog_->PaintWindow();
    // The list starts at y 10 and rows are 24 high, so the first probe falls in row 1 and the
    // second in row 2, which must no longer show the picture's colour.
    EXPECT_EQ(dialog_->BackBuffer().Pixel(10 + 4 + 8, 10 + 24 + 12), 0xFF00FF00u);
    EXPECT_NE(dialog_->BackBuffer().Pixel(10 + 4 + 8, 10 + 48 + 12), 0xFF00FF00u);
    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->InsertItem(L"Fresh"), 0);
    EXPECT_EQ(list->GetCellText(0, 1), L"") << "a new row has no cells of an old one";
}

TEST_F(ListCtrlTest, APressSelectsAndReportsTheRow) {
    CxSkinListCtrl* list = Add(3);
    // y = 10 + 24 + 5 falls 5 pixels into the second row, so row 1 is both selected and reported
    // once.
    Click(200, 10 + 24 + 5);
    EXPECT_EQ(list->GetSelectedItem(), 1);
    EXPECT_EQ(chosen_.lines, (std::vector<std::wstring>{L"history=1"}));
    // -1 clears the selection, and the getter gives -1 back.
    list->SetSelectedItem(-1);
    EXPECT_EQ(list->GetSelectedItem(), -1);
}

TEST_F(ListCtrlTest, BackgroundColourOrPictureAndRefusedValues) {
    CxSkinListCtrl* list = Add(1);
    list->SetBkColor(0xFF202080);
    dialog_->PaintWindow();
    // (300, 100) is inside the list but below its single row, so the pixel shows only background.
    EXPECT_EQ(dialog_->BackBuffer().Pixel(300, 100), 0xFF202080u);
    list->SetBkImage(Picture(L"ctrlbg", 40, 40, 0xFF804020));
    list->Redraw();
    dialog_->PaintWindow();
    EXPECT_EQ(dialog_->BackBuffer().Pixel(300, 100), 0xFF804020u);
    try {
        list->SetBkImage(L"/no/bg.png");
        ADD_FAILURE();
    } catch (const CxSkinControlsException& e) {
        // The exception's message is compared exactly, including the path that failed.
        EXPECT_EQ(e.Message(), L"SetListCtrlBgImgfailed to load /no/bg.png");
    }
    // The list has three columns (0..2) and one row, so column 3, row 1, column -1 and row 4 are
    // each out of range, and a negative width is refused.
    EXPECT_THROW(list->SetCellText(0, 3, L"x"), CxSkinControlsException);
    EXPECT_THROW(list->SetCellText(1, 0, L"x"), CxSkinControlsException);
    EXPECT_THROW(list->GetCellText(0, -1), CxSkinControlsException);
    EXPECT_THROW(list->SetRowPicture(4, L""), CxSkinControlsException);
    EXPECT_THROW(list->InsertColumn(-1), CxSkinControlsException);
    // The refused InsertColumn added nothing: the count is still 3.
    EXPECT_EQ(list->GetColumnCount(), 3);
}

}  // namespace
}  // namespace family_test
