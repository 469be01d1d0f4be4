// Scroll bars (paging, dragging, refusals), panels (wheel scrolling, the
// own scroll bar, children first) and tabs (switching, notifications,
// pages).
#include <gtest/gtest.h>

#include "FamilyFixture.h"
#include "karaoke/context/CxSkinControlsException.h"
#include "ui/controls/CxSkinPanel.h"
#include "ui/controls/CxSkinScrollbar.h"
#include "ui/controls/CxSkinSlider.h"
#include "ui/controls/CxSkinTab.h"
#include "ui/controls/CxSkinTabItem.h"

namespace family_test {
namespace {

using Lines = std::vector<std::wstring>;

// Each test builds one vertical bar whose events go to log_.
class ScrollbarTest : public FamilyFixture {
  protected:
    // 12 x 200 at (300, 10); range 0..1000, page 100: a 20-pixel thumb, 180 of travel.
    CxSkinScrollbar* Add() {
        auto* bar = new CxSkinScrollbar();
        bar->SetName(L"sb");
        bar->SetRange(0, 1000);
        bar->SetPageSize(100);
        bar->SetListener(&log_);
        bar->Create({300, 10, 312, 210}, dialog_.get(), 1);
        Open();
        return bar;
    }
};

TEST_F(ScrollbarTest, PressesOnTheTrackPageTowardsThem) {
    CxSkinScrollbar* bar = Add();
    EXPECT_EQ(bar->ThumbRect(), (platform::Rect{0, 0, 12, 20}));
    // y 160 is below the thumb (local 0..20), so the bar pages down by 100; the thumb moves by 100
    // / 900 × 180 = 20 pixels.
    Click(306, 10 + 150);
    EXPECT_EQ(bar->GetPos(), 100);
    EXPECT_EQ(bar->ThumbRect(), (platform::Rect{0, 20, 12, 40}));
    Click(306, 10 + 150);
    // With the thumb now at local 40..60, a press at local y 5 lies above it, so the bar pages
    // back up to 100.
    Click(306, 10 + 5);
    EXPECT_EQ(bar->GetPos(), 100);
    EXPECT_EQ(log_.lines,
              (Lines{L"scroll:sb=100 flag 0", L"scroll:sb=200 flag 0", L"scroll:sb=100 flag 0"}));
}

TEST_F(ScrollbarTest, DraggingTheThumbFollowsThePointerAndStopsAtTheLastPage) {
    CxSkinScrollbar* bar = Add();
    // The press lands on the thumb, so moving 90 of its 180 pixels of travel gives 90 / 180 × 900
    // = 450, logged with flag 1 while dragging.
    Press(306, 10 + 10);
    Move(306, 10 + 10 + 90);
    EXPECT_EQ(bar->GetPos(), 450);
    // Dragging past the track's end stops at the last page, 1000 - 100 = 900; the release reports
    // that position again with flag 0.
    Move(306, 400);
    Release(306, 400);
    EXPECT_EQ(bar->GetPos(), 900);
    EXPECT_EQ(bar->GetMaxPos(), 900);
    EXPECT_EQ(log_.lines,
              (Lines{L"scroll:sb=450 flag 1", L"scroll:sb=900 flag 1", L"scroll:sb=900 flag 0"}));
}

TEST_F(ScrollbarTest, VetoedDragKeepsTheThumbAndWheelStepsLines) {
    CxSkinScrollbar* bar = Add();
    // With log_.vetoAbove at 0 the drag is refused: the position stays 0 and nothing is logged.
    log_.vetoAbove = 0;
    Press(306, 20);
    Move(306, 120);
    Release(306, 120);
    EXPECT_EQ(bar->GetPos(), 0);
    EXPECT_TRUE(log_.lines.empty());
    bar->SetLineSize(10);
    // One wheel notch moves three lines, so with lines of 10 the position goes from 0 to 30.
    Wheel(306, 100, -1);
    EXPECT_EQ(bar->GetPos(), 30);
}

TEST_F(ScrollbarTest, RefusedValuesThrowAndChangeNothing) {
    // Never created: the setters are checked on their own.
    CxSkinScrollbar bar;
    bar.SetRange(0, 100);
    bar.SetPageSize(10);
    bar.SetPos(50, false);
    // Equal bounds, a negative page, a zero line, a position beyond 100 - 10 = 90, a negative
    // position and skin index 7 are each refused.
    EXPECT_THROW(bar.SetRange(100, 100), CxSkinControlsException);
    EXPECT_THROW(bar.SetPageSize(-1), CxSkinControlsException);
    EXPECT_THROW(bar.SetLineSize(0), CxSkinControlsException);
    EXPECT_THROW(bar.SetPos(91, false), CxSkinControlsException);
    EXPECT_THROW(bar.SetPos(-5, false), CxSkinControlsException);
    EXPECT_THROW(bar.SetSkinImage(7, L"x.png"), CxSkinControlsException);
    try {
        bar.SetRange(3, 1);
    } catch (const CxSkinControlsException& e) {
        EXPECT_EQ(e.Message(), L"CxSkinScrollbar::SetRange: max <= min error, exchange them !");
    }
    // None of the refused calls changed the range, page or position set above.
    EXPECT_EQ(bar.GetMax(), 100);
    EXPECT_EQ(bar.GetPageSize(), 10);
    EXPECT_EQ(bar.GetPos(), 50);
}

// Each test builds a panel whose events go to log_.
class PanelTest : public FamilyFixture {
  protected:
    // 200 x 100 at (10, 10) holding five 200 x 40 rows: 200 pixels of content.
    CxSkinPanel* Add(bool scrollbar = false) {
        auto* panel = new CxSkinPanel();
        panel->SetName(L"p");
        panel->SetListener(&log_);
        panel->SetShowScrollbar(scrollbar);
        panel->Create({10, 10, 210, 110}, dialog_.get(), 1);
        for (int i = 0; i < 5; ++i) {
            auto* row = new CxSkinCtrl();
            row->Create({0, i * 40, 200, i * 40 + 40}, panel, 10 + i);
            rows_.push_back(row);
        }
        // Called once all rows are in, so the panel measures their full 200-pixel height.
        panel->UpdateScrollbar();
        Open();
        return panel;
    }
    std::vector<CxSkinCtrl*> rows_;
};

TEST_F(PanelTest, WheelScrollsTheContentByStepsUpToItsEnd) {
    CxSkinPanel* panel = Add();
    EXPECT_EQ(panel->GetContentHeight(), 200);
    // One notch down scrolls one 40-pixel row, moving every row up by 40.
    Wheel(50, 50, -1);
    EXPECT_EQ(panel->GetScrollY(), 40);
    EXPECT_EQ(rows_[0]->GetRect().top, -40);
    EXPECT_EQ(rows_[2]->GetRect().top, 40);
    // Five notches would reach 200, but scrolling stops at 200 - 100 = 100, where the content's
    // end meets the panel's bottom.
    Wheel(50, 50, -5);
    EXPECT_EQ(panel->GetScrollY(), 100);
    Wheel(50, 50, 1);
    EXPECT_EQ(panel->GetScrollY(), 60);
    EXPECT_EQ(log_.lines,
              (Lines{L"panel:p dir 0 at 40", L"panel:p dir 0 at 100", L"panel:p dir 0 at 60"}));
    // The rows scrolled into view are the ones hit.
    EXPECT_EQ(panel->ChildFromPoint({50, 10}), rows_[1]);
}

TEST_F(PanelTest, WideContentScrollsHorizontallyAndAChildTakesTheWheelFirst) {
    auto* panel = new CxSkinPanel();
    panel->SetName(L"wide");
    panel->SetListener(&log_);
    // The content below is 500 wide but only 80 high, so the wheel scrolls across by the 25-pixel
    // step, logged as dir 1.
    panel->SetScrollStep(40, 25);
    panel->Create({10, 10, 210, 110}, dialog_.get(), 1);
    auto* strip = new CxSkinCtrl();
    strip->Create({0, 0, 500, 50}, panel, 2);
    auto* slider = new CxSkinSlider();
    slider->SetName(L"s");
    slider->Create({0, 60, 150, 80}, panel, 3);
    Open();
    Wheel(50, 30, -1);
    EXPECT_EQ(panel->GetScrollX(), 25);
    EXPECT_EQ(log_.lines, (Lines{L"panel:wide dir 1 at 25"}));
    const int before = slider->GetPos();
    // y 80 is local 70, inside the slider (60..80): the slider takes the notch and the panel does
    // not scroll.
    Wheel(60, 10 + 70, 1);
    EXPECT_EQ(slider->GetPos(), before + 1);
    EXPECT_EQ(panel->GetScrollX(), 25);
}

TEST_F(PanelTest, ItsScrollBarScrollsTheContentAndFollowsTheWheel) {
    CxSkinPanel* panel = Add(true);
    CxSkinScrollbar* bar = panel->Scrollbar();
    ASSERT_NE(bar, nullptr);
    // The bar takes a 10-pixel strip at the panel's right edge, full height, and it stays there
    // while the content scrolls.
    EXPECT_EQ(bar->GetRect(), (platform::Rect{190, 0, 200, 100}));
    // A press on the bar's track below the thumb pages down.
    Click(10 + 195, 10 + 90);
    EXPECT_EQ(panel->GetScrollY(), 100);
    EXPECT_EQ(bar->GetRect(), (platform::Rect{190, 0, 200, 100}));
    Wheel(50, 50, 1);
    EXPECT_EQ(panel->GetScrollY(), 60);
    // The wheel scrolls the panel, and the bar follows it to the same position.
    EXPECT_EQ(bar->GetPos(), 60);
    EXPECT_THROW(panel->SetScrollStep(0, 10), CxSkinControlsException);
}

class TabTest : public FamilyFixture {
  protected:
    CxSkinTab* Add() {
        auto* tab = new CxSkinTab();
        tab->SetName(L"t");
        tab->SetListener(static_cast<IxSkinTabListener*>(&log_));
        tab->Create({10, 10, 310, 40}, dialog_.get(), 1);
        // Three items, each with a page of its own at the same place below the tab; SetItemPage
        // ties page i to item i.
        for (const wchar_t* name : {L"songs", L"singers", L"歌手"}) {
            tab->AddItem(name, name, L"", -1, -1);
        }
        for (int i = 0; i < 3; ++i) {
            auto* page = new CxSkinCtrl();
            page->Create({10, 50, 310, 250}, dialog_.get(), 20 + i);
            tab->SetItemPage(i, page);
            pages_.push_back(page);
        }
        Open();
        return tab;
    }
    std::vector<CxSkinCtrl*> pages_;
};

TEST_F(TabTest, ClickingAnItemSelectsItShowsItsPageAndReportsOnce) {
    CxSkinTab* tab = Add();
    EXPECT_EQ(tab->GetCurSel(), 0);
    EXPECT_TRUE(pages_[0]->IsVisible());
    EXPECT_FALSE(pages_[1]->IsVisible());
    Click(10 + 200, 20);  // the third item: 160..240
    EXPECT_EQ(tab->GetCurSel(), 2);
    EXPECT_TRUE(tab->Item(2)->GetCheck());
    EXPECT_FALSE(tab->Item(0)->GetCheck());
    EXPECT_TRUE(pages_[2]->IsVisible());
    EXPECT_FALSE(pages_[0]->IsVisible());
    // A click on the item that is already selected reports nothing, so only two selections are
    // logged.
    Click(10 + 200, 20);  // again: already selected
    Click(10 + 100, 20);
    EXPECT_EQ(log_.lines, (Lines{L"select:t=2", L"select:t=1"}));
}

TEST_F(TabTest, SetCurSelSelectsAndRefusesUnknownItems) {
    CxSkinTab* tab = Add();
    // The second argument decides whether the change is reported: only the call with true logs.
    tab->SetCurSel(1, true);
    tab->SetCurSel(2, false);
    EXPECT_EQ(log_.lines, (Lines{L"select:t=1"}));
    EXPECT_EQ(tab->GetCurSel(), 2);
    // Indices 3 and -1 are outside the three items and a negative size is refused; none of them
    // changes the selection.
    EXPECT_THROW(tab->SetCurSel(3, true), CxSkinControlsException);
    EXPECT_THROW(tab->SetCurSel(-1, true), CxSkinControlsException);
    EXPECT_THROW(tab->SetItemSize(-1, 20), CxSkinControlsException);
    EXPECT_EQ(tab->GetCurSel(), 2);
}

TEST_F(TabTest, OverlappedItemsShareAnEdge) {
    auto* tab = new CxSkinTab();
    tab->SetOverlapped(true);
    tab->Create({0, 0, 300, 30}, dialog_.get(), 1);
    tab->AddItem(L"a", L"a", L"", -1, -1);
    tab->AddItem(L"b", L"b", L"", -1, -1);
    // With overlapping on, the second item starts kOverlap pixels before the first one's default
    // width ends.
    EXPECT_EQ(tab->Item(1)->GetRect().left, CxSkinTab::kDefaultItemWidth - CxSkinTab::kOverlap);
}

}  // namespace
}  // namespace family_test
