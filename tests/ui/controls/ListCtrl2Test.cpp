// Template lists: the virtualisation formula and its application after
// scrolls, insertions and deletions, paging requests, row names, the
// selection and hover fixes on deletion, pictures per state, keys, the
// scroll buttons and the empty prompt.
#include <gtest/gtest.h>

#include "ListCtrl2Fixture.h"
#include "platform/text/Utf.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinScrollbar.h"

namespace list_test {
namespace {

using Lines = std::vector<std::wstring>;
using Layout = ListLayout;

// One row of kRanges: a layout, an item count and a scroll, with the columns and the active range
// [first, end) the list must report. Scroll 75 in the default list of 100 x 50 items gives 3
// columns, first 3 x (75 div 50) = 3 and end 3 x (275 div 50 + 2) = 21.
struct RangeCase {
    const char* name;
    Layout layout;
    int count;
    int scroll;
    int columns;
    int first;
    int end;  // clamped to the count
};

// The list is 300 x 200 unless a case says otherwise. The end is
// columns x ((200 + scroll - top margin) div row height + 2).
const RangeCase kRanges[] = {
    {"three columns at the top", {}, 30, 0, 3, 0, 18},
    {"three columns a row and a half down", {}, 30, 75, 3, 3, 21},
    {"scrolled to the last rows: end clamped", {}, 30, 300, 3, 18, 30},
    {"margins and spacing: two columns of 105",
     {{10, 10, 310, 210}, 100, 50, 5, 10, {10, 20, 10, 0}},
     40,
     130,
     2,
     4,
     14},
    {"margins and spacing at the top",
     {{10, 10, 310, 210}, 100, 50, 5, 10, {10, 20, 10, 0}},
     40,
     0,
     2,
     0,
     10},
    {"a list narrower than an item still has one column",
     {{10, 10, 100, 210}, 100, 50, 0, 0, {0, 0, 0, 0}},
     20,
     120,
     1,
     2,
     8},
    {"items without a height: rows one pixel high",
     {{10, 10, 310, 210}, 100, 0, 0, 0, {0, 0, 0, 0}},
     5,
     0,
     3,
     0,
     5},
    {"fewer items than fit", {}, 4, 0, 3, 0, 4},
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ListRange : public ListFixture, public ::testing::WithParamInterface<RangeCase> {};

// 30 items make 10 rows of 50, 500 high in a 200 view, so 300 is the maximum scroll; there first
// is 3 x 6 = 18 and end 3 x (500 div 50 + 2) = 36, clamped to 30.
TEST_P(ListRange, ActiveRangeFollowsTheFormula) {
    const RangeCase& c = GetParam();
    CxSkinListCtrl2* list = MakeList(c.layout, c.count);
    Open();
    list->ScrollTo(c.scroll);
    EXPECT_EQ(list->Columns(), c.columns);
    EXPECT_EQ(list->GetScrollPos(), std::min(c.scroll, list->GetMaxScrollPos()));
    EXPECT_EQ(list->FirstActive(), c.first);
    EXPECT_EQ(list->EndActive(), c.end);
    ExpectRangeApplied(*list);
}

// gtest accepts parameter names only of letters, digits and underscores, so every other character
// becomes '_': "fewer items than fit" turns into "fewer_items_than_fit".
INSTANTIATE_TEST_SUITE_P(Cases, ListRange, ::testing::ValuesIn(kRanges),
                         [](const ::testing::TestParamInfo<RangeCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

using ListCtrl2Test = ListFixture;

TEST_F(ListCtrl2Test, PlacesItemsInColumnsAndRows) {
    Layout layout;
    layout.spacingX = 4;
    layout.spacingY = 6;
    layout.margins[0] = 3;
    layout.margins[1] = 5;
    CxSkinListCtrl2* list = MakeList(layout, 10);
    // 300 wide: (300 - 3 + 4) div 104 = 2 columns... with a right margin of 0.
    ASSERT_EQ(list->Columns(), 2);
    // Item 3 is in row 1, column 1.
    EXPECT_EQ(list->ItemRect(3), (platform::Rect{3 + 104, 5 + 56, 3 + 104 + 100, 5 + 56 + 50}));
    // Scrolling by 20 moves every item rect up by 20, so item 3's top goes from 61 to 41.
    list->ScrollTo(20);
    EXPECT_EQ(list->ItemRect(3), (platform::Rect{107, 41, 207, 91}));
    // Item 3 is inside the active range, so the control itself has been moved to that rect.
    EXPECT_EQ(list->GetItem(3)->GetRect(), list->ItemRect(3));
}

// With the default 300 x 200 list and 100 x 50 items, index 4 is in row 4 div 3 = 1 and column 4
// mod 3 = 1.
TEST_F(ListCtrl2Test, WithThreeColumnsItemFourIsInRowOneColumnOne) {
    CxSkinListCtrl2* list = MakeList({}, 6);
    EXPECT_EQ(list->ItemRect(4), (platform::Rect{100, 50, 200, 100}));
}

TEST_F(ListCtrl2Test, RangeIsAppliedAgainAfterEveryScrollInsertionAndDeletion) {
    CxSkinListCtrl2* list = MakeList({}, 30);
    Open();
    // Each step changes the scroll or the item count in its own way, including deleting the first
    // item, the first active item and, at the bottom, the last item.
    const std::vector<std::function<void()>> steps = {
        [&] { list->ScrollTo(130); },
        [&] { list->AddItem(true); },
        [&] { list->AddItem(false); },
        [&] { list->DeleteItem(0); },
        [&] { list->DeleteItem(list->FirstActive()); },
        [&] { list->ScrollTo(list->GetMaxScrollPos()); },
        [&] { list->DeleteItem(list->GetItemCount() - 1); },
        [&] { Wheel(100, 100, 1); },
        [&] { list->ScrollTo(0); },
        [&] { list->DeleteItem(5); },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i]();
        ExpectRangeApplied(*list);
    }
    // Clearing must also reset the scroll and hide the bar, since nothing is left to scroll.
    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetScrollPos(), 0);
    EXPECT_FALSE(list->Scrollbar()->IsVisible());
}

TEST_F(ListCtrl2Test, OnlyActiveItemsArePaintedWhateverTheCount) {
    CxSkinListCtrl2* list = MakeList({}, 300);
    Open();
    // 300 items make 100 rows; scroll 2000 puts row 40 at the top, so first is 120 and end 3 x
    // (2200 div 50 + 2) = 138, leaving 18 shown items.
    list->ScrollTo(2000);
    int visible = 0;
    for (int k = 0; k < list->GetItemCount(); ++k) {
        visible += list->GetItem(k)->IsVisible() ? 1 : 0;
    }
    EXPECT_EQ(visible, list->EndActive() - list->FirstActive());
    EXPECT_EQ(visible, 18);
    // The first item in view shows its picture where it lies.
    const platform::Rect r = list->ItemRect(list->FirstActive());
    // The 10 offsets map list coordinates into the dialog; (50, 20) inside the item misses both
    // the label and the button, and the max guards a first item lying partly above the view.
    EXPECT_EQ(PixelAt(10 + r.left + 50, 10 + std::max(r.top, 0) + 20), kNormalColour);
}

TEST_F(ListCtrl2Test, NeedMoreOncePerStepDownNearTheEndNeverUpNeverWhileLoading) {
    CxSkinListCtrl2* list = MakeList({}, 30);  // 10 rows of 50: 500 high, 300 to scroll
    Open();
    ASSERT_EQ(list->GetMaxScrollPos(), 300);
    // Only within 2 pixels of the maximum counts as near the end, so 297 stays silent and 298
    // asks.
    list->ScrollTo(297);
    EXPECT_TRUE(events_.lines.empty()) << "3 pixels from the end is not near enough";
    list->ScrollTo(298);
    EXPECT_EQ(events_.lines, (Lines{L"more:List"}));
    list->ScrollTo(299);
    list->ScrollTo(300);
    EXPECT_EQ(events_.lines.size(), 3u) << "each step down near the end asks once";
    list->ScrollTo(300);
    list->ScrollTo(299);
    list->ScrollTo(298);
    EXPECT_EQ(events_.lines.size(), 3u) << "no step, or steps up, ask nothing";
    list->SetLoading(true);
    list->ScrollTo(0);
    list->ScrollTo(list->GetMaxScrollPos());
    EXPECT_EQ(events_.lines.size(), 3u) << "never while loading";
    list->SetLoading(false);
    list->ScrollTo(0);
    // The wheel steps a row at a time: the step that reaches the end asks.
    for (int i = 0; i < 10; ++i) {
        // Each notch scrolls one 50-pixel row: the sixth reaches 300 and asks, and the last four
        // leave the position unchanged and ask nothing.
        Wheel(100, 100, -1);
    }
    EXPECT_EQ(list->GetScrollPos(), 300);
    EXPECT_EQ(events_.lines.size(), 4u);
}

TEST_F(ListCtrl2Test, AHandlerAddingItsPageInsideNeedMoreIsNotAskedAgain) {
    CxSkinListCtrl2* list = MakeList({}, 30);
    Open();
    // The nine added items fill three more rows, raising the maximum from 300 to 13 x 50 - 200 =
    // 450.
    events_.onNeedMore = [&] {
        for (int i = 0; i < 9; ++i) {
            list->AddItem(true);
        }
        // Its own scroll to the end of what it added must not ask again.
        list->ScrollTo(list->GetMaxScrollPos());
    };
    list->ScrollTo(300);
    EXPECT_EQ(events_.lines, (Lines{L"more:List"}));
    EXPECT_EQ(list->GetItemCount(), 39);
    EXPECT_EQ(list->GetScrollPos(), 450);
}

TEST_F(ListCtrl2Test, AddingARowOutOfViewRepaintsOnlyTheScrollBar) {
    CxSkinListCtrl2* list = MakeList({}, 30);
    Open();
    dialog_->PaintWindow();
    // With 30 items the new row 10 lies below the 200-pixel view.
    list->AddItem(true);
    ASSERT_TRUE(dialog_->PaintDirty()) << "the thumb shrinks";
    const platform::Rect bar = list->Scrollbar()->GetRect();
    const platform::Rect inDialog{10 + bar.left, 10 + bar.top, 10 + bar.right, 10 + bar.bottom};
    for (const platform::Rect& r : dialog_->LastPaintedRegion()) {
        // A rect equal to its intersection with the bar lies wholly inside it.
        EXPECT_EQ(platform::Intersect(r, inDialog), r) << "painted beyond the scroll bar";
    }
}

// The maximum is 10 rows of 50 less the 200 view, 300; the 40-pixel waiting area extends it to 340
// only while loading, and ending the load pulls the position back to 300.
TEST_F(ListCtrl2Test, WaitingAreaAddsToTheContentWhileLoading) {
    CxSkinListCtrl2* list = MakeList({}, 30);
    list->SetProperty(L"WaitingAreaHeight", L"40");
    EXPECT_EQ(list->GetMaxScrollPos(), 300);
    list->SetLoading(true);
    EXPECT_EQ(list->GetMaxScrollPos(), 340);
    list->ScrollTo(340);
    list->SetLoading(false);
    EXPECT_EQ(list->GetScrollPos(), 300);
}

TEST_F(ListCtrl2Test, HugeSizesFromMarkupAreHeldSoThatNoSumOverflows) {
    CxSkinListCtrl2* list = MakeList({}, 3);
    // The top of item 2 is the top margin plus two item heights, each held at kMaxExtent, so the
    // -5 vertical spacing adds nothing, and the maximum scroll stays positive.
    list->SetItemSize(2147483647, 2147483647);
    list->SetItemSpacing(2147483647, -5);
    list->SetListMargin(2147483647, 2147483647, -1, 2147483647);
    EXPECT_EQ(list->ItemWidth(), CxSkinListCtrl2::kMaxExtent);
    EXPECT_EQ(list->Columns(), 1);
    EXPECT_EQ(list->ItemRect(2).top, 3 * CxSkinListCtrl2::kMaxExtent);
    EXPECT_GT(list->GetMaxScrollPos(), 0);
    list->ScrollTo(list->GetMaxScrollPos());
    ExpectRangeApplied(*list);
}

TEST_F(ListCtrl2Test, RowsAfterTheFirstAppendTheirNumberToEveryName) {
    CxSkinListCtrl2* list = MakeList({}, 3);
    // The first row keeps the built names; every later row appends its number to its own name and
    // to its children's.
    EXPECT_EQ(list->GetItem(0)->GetName(), L"Row");
    EXPECT_NE(list->GetItem(0)->FindControl(L"BtnKTV"), nullptr);
    EXPECT_EQ(list->GetItem(1)->GetName(), L"Row_1");
    EXPECT_NE(list->GetItem(1)->FindControl(L"BtnKTV_1"), nullptr);
    EXPECT_NE(list->GetItem(2)->FindControl(L"title_2"), nullptr);
    EXPECT_EQ(list->FindItemControl(2, L"BtnKTV")->GetName(), L"BtnKTV_2");

    // Numbers stay with their rows when others go or come at the top.
    list->DeleteItem(1);
    list->AddItem(false);
    EXPECT_EQ(list->GetItem(0)->GetName(), L"Row_3");
    // FindRow maps a row number to the current index, so a name taken from a child still finds its
    // row after the indices shift; the deleted number finds nothing.
    EXPECT_EQ(list->FindRow(CxSkinListCtrl2::RowNumberFromName(L"BtnKTV_2")), 2);
    EXPECT_EQ(list->FindRow(CxSkinListCtrl2::RowNumberFromName(L"BtnKTV")), 1);
    EXPECT_EQ(list->FindRow(1), -1);

    list->DeleteAllItems();
    list->AddItem(true);
    EXPECT_EQ(list->GetItem(0)->GetName(), L"Row") << "a cleared list starts again at 0";
}

TEST_F(ListCtrl2Test, RowNumberIsTheNumberAfterTheLastUnderscore) {
    // Only all digits after the last underscore count; the last case overflows an int, so it too
    // gives 0.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"BtnDownload", 0},     {L"BtnDownload_12", 12}, {L"Btn_KTV", 0}, {L"Btn_KTV_3", 3},
        {L"trailing_", 0},       {L"mixed_1a", 0},        {L"_7", 7},      {L"", 0},
        {L"x_99999999999999", 0}};
    for (const auto& [name, row] : cases) {
        EXPECT_EQ(CxSkinListCtrl2::RowNumberFromName(name), row) << platform::ToUtf8(name);
    }
}

TEST_F(ListCtrl2Test, DeletingFixesTheSelectionAndTheHover) {
    struct Case {
        // result is what DeleteItem returns: the remaining count, 5 of 6, or -1 for an index
        // outside the list.
        int selected, hovered, deleted, result, selectedAfter, hoveredAfter;
    };
    const Case cases[] = {
        {3, 3, 3, 5, -1, -1},                         // the selected and hovered item itself
        {3, 4, 1, 5, 2, 3},                           // an item before them
        {3, 1, 5, 5, 3, 1},                           // an item after them
        {-1, -1, 0, 5, -1, -1}, {3, 3, 6, -1, 3, 3},  // out of range: nothing changes
        {3, 3, -1, -1, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        CxSkinListCtrl2* list = MakeList({}, 6);
        Open();
        list->SetCurSel(c.selected);
        if (c.hovered >= 0) {
            const platform::Rect r = list->ItemRect(c.hovered);
            // Hovers by mouse at (50, 30) inside the item, shifted by the list's place in the
            // dialog.
            Move(10 + r.left + 50, 10 + r.top + 30);
        }
        ASSERT_EQ(list->GetHoverItem(), c.hovered);
        // Deleting before the selection or hover shifts it down by one, deleting it clears it, and
        // deleting after it leaves it alone.
        EXPECT_EQ(list->DeleteItem(c.deleted), c.result);
        EXPECT_EQ(list->GetCurSel(), c.selectedAfter);
        EXPECT_EQ(list->GetHoverItem(), c.hoveredAfter);
        if (c.selectedAfter >= 0) {
            EXPECT_TRUE(list->GetItem(c.selectedAfter)->IsSelected());
        }
        // Each case builds its own list; destroying it and moving the mouse away keeps one case's
        // hover from reaching the next.
        CLayerWnd::DestroyElement(list);
        Move(390, 290);
    }
}

TEST_F(ListCtrl2Test, HoverAndSelectionShowTheirPictures) {
    CxSkinListCtrl2* list = MakeList({}, 6);
    Open();
    // Item 4 lies at (100, 50) in the list, the list at (10, 10).
    const int x = 10 + 150, y = 10 + 75;
    EXPECT_EQ(PixelAt(x, y), kNormalColour);
    Move(x, y);
    EXPECT_EQ(list->GetHoverItem(), 4);
    EXPECT_EQ(PixelAt(x, y), kOverColour);
    // Moving onto the item's button keeps the item hovered.
    Move(10 + 100 + 100 - 10, 10 + 50 + 5);
    EXPECT_EQ(list->GetHoverItem(), 4);
    Move(10 + 50, 10 + 75);
    EXPECT_EQ(list->GetHoverItem(), 3);
    EXPECT_EQ(PixelAt(x, y), kNormalColour) << "the previous item is no longer hovered";
    Click(x, y);
    EXPECT_EQ(list->GetCurSel(), 4);
    EXPECT_EQ(PixelAt(x, y), kSelectedColour);
    Move(390, 290);
    EXPECT_EQ(list->GetHoverItem(), -1) << "leaving the list clears the hover";
    EXPECT_EQ(PixelAt(10 + 50, 10 + 75), kNormalColour);
}

TEST_F(ListCtrl2Test, KeysMoveTheSelectionAndEnterActivatesIt) {
    struct Case {
        int from;
        std::uint32_t key;
        int to;
    };
    namespace vk = platform::vk;
    // Ten items in three columns; the view holds four rows.
    const Case cases[] = {
        {4, vk::kUp, 1},    {4, vk::kDown, 7},  {4, vk::kLeft, 3},  {4, vk::kRight, 5},
        {1, vk::kUp, 1},    {8, vk::kDown, 9},  {9, vk::kDown, 9},  {0, vk::kLeft, 0},
        {9, vk::kRight, 9}, {5, vk::kHome, 0},  {2, vk::kEnd, 9},   {7, vk::kPrior, 1},
        {1, vk::kNext, 9},  {-1, vk::kDown, 0}, {4, vk::kSpace, 4},
    };
    // Up and Down move by the 3 columns and Left and Right by 1, stopping at the ends, so Down
    // from 8 goes to the last item, 9. Prior and Next jump a page and are clamped, 7 to 1 and 1 to
    // 9; Down with nothing selected picks 0, and Space leaves the selection as it is.
    CxSkinListCtrl2* list = MakeList({}, 10);
    Open();
    list->SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        list->SetCurSel(c.from);
        Key(c.key);
        EXPECT_EQ(list->GetCurSel(), c.to) << "key " << c.key;
    }
    events_.lines.clear();
    list->SetCurSel(-1);
    Key(vk::kReturn);
    EXPECT_TRUE(events_.lines.empty()) << "Enter without a selection reports nothing";
    // Enter reports the selection through OnItemActivated with the list's name.
    list->SetCurSel(6);
    Key(vk::kReturn);
    EXPECT_EQ(events_.lines, (Lines{L"activated:List=6"}));
}

TEST_F(ListCtrl2Test, KeysScrollTheSelectionIntoView) {
    // 60 items make 20 rows; six Down presses move the selection from 0 to 18, in row 6.
    CxSkinListCtrl2* list = MakeList({}, 60);
    Open();
    list->SetFocus();
    list->SetCurSel(0);
    for (int i = 0; i < 6; ++i) {
        Key(platform::vk::kDown);
    }
    EXPECT_EQ(list->GetCurSel(), 18);
    // Row 6 ends at 350: the view (200 high) ends there.
    EXPECT_EQ(list->GetScrollPos(), 150);
    Key(platform::vk::kHome);
    EXPECT_EQ(list->GetScrollPos(), 0);
}

TEST_F(ListCtrl2Test, ScrollButtonsMoveOneLineAndTheWheelOneRow) {
    // Built by hand instead of with MakeList, to use 90 x 60 items and pictures for the scroll
    // buttons.
    auto* list = new CxSkinListCtrl2();
    list->SetName(L"List");
    list->SetItemBuilder(std::make_unique<CodeItems>());
    list->SetProperty(L"ItemStyle", L"Row");
    list->SetItemSize(90, 60);
    list->SetScrollImage(CxSkinListCtrl2::kUpNormal,
                         family_test::Picture(L"list2-up", 12, 12, 0xFF00FF00));
    list->SetScrollImage(CxSkinListCtrl2::kDownNormal,
                         family_test::Picture(L"list2-down", 12, 12, 0xFF0000FF));
    list->Create({10, 10, 310, 210}, dialog_.get(), 0);
    Open();
    EXPECT_FALSE(list->ScrollDownButton()->IsVisible()) << "nothing to scroll yet";
    for (int i = 0; i < 20; ++i) {
        // 20 items in 3 columns of 90 make 7 rows of 60, 420 high against a 200 view.
        list->AddItem(true);
    }
    ASSERT_TRUE(list->ScrollDownButton()->IsVisible());
    EXPECT_EQ(list->ScrollDownButton()->GetName(), L"Button_Scroll_Down");
    EXPECT_EQ(list->ScrollDownButton()->GetRect(), (platform::Rect{290, 188, 300, 200}));
    // (295, 195) in the list falls on the down button; one click scrolls 20 pixels, and a click at
    // the top, (295, 5), scrolls back to 0.
    Click(10 + 295, 10 + 195);
    EXPECT_EQ(list->GetScrollPos(), 20);
    Click(10 + 295, 10 + 5);
    EXPECT_EQ(list->GetScrollPos(), 0);
    // One notch scrolls a whole row, the 60-pixel item height, and the scroll bar follows.
    Wheel(100, 100, -1);
    EXPECT_EQ(list->GetScrollPos(), 60);
    EXPECT_EQ(list->Scrollbar()->GetPos(), 60);
}

TEST_F(ListCtrl2Test, TemplatesThatCannotBuildAnItemAddNothing) {
    CxSkinListCtrl2* list = MakeList({}, 2);
    // A style the builder does not know yields null, so AddItem fails with -1.
    list->SetProperty(L"ItemStyle", L"Missing");
    EXPECT_EQ(list->AddItem(true), -1);
    // This style builds a control that is not a list item; AddItem must reject it and remove it
    // again, leaving the children and the count as they were.
    list->SetProperty(L"ItemStyle", L"NotAnItem");
    const std::size_t children = list->Children().size();
    EXPECT_EQ(list->AddItem(true), -1);
    EXPECT_EQ(list->Children().size(), children) << "the built control went again";
    EXPECT_EQ(list->GetItemCount(), 2);
}

TEST_F(ListCtrl2Test, AnEmptyListShowsItsPrompt) {
    CxSkinListCtrl2* list = MakeList({}, 0);
    list->SetBackgroundColor(0xFF000000);
    Open();
    // Counts the pixels of the list's area in the dialog that differ from its black background.
    auto promptPixels = [&] {
        dialog_->PaintWindow();
        int lit = 0;
        for (int y = 10; y < 210; ++y) {
            for (int x = 10; x < 310; ++x) {
                lit += dialog_->BackBuffer().Pixel(x, y) != 0xFF000000 ? 1 : 0;
            }
        }
        return lit;
    };
    EXPECT_EQ(promptPixels(), 0);
    list->SetProperty(L"EmptyContentPrompt", L"Nothing here yet");
    EXPECT_GT(promptPixels(), 50);
    // Once a row exists, (150, 150) in the list lies below row 0 in empty space, so it must show
    // the new background and no prompt.
    list->AddItem(true);
    list->SetBackgroundColor(kNormalColour);
    EXPECT_EQ(PixelAt(10 + 150, 10 + 150), kNormalColour) << "no prompt over a filled list";
}

}  // namespace
}  // namespace list_test
