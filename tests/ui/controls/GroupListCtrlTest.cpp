// Grouped lists: where titles and items go, the range over uneven rows,
// scrolling to a group, activation by click and Enter, keys that skip the
// titles, the per-group limit, deleting a group, and the names.
#include <gtest/gtest.h>

#include "ListCtrl2Fixture.h"
#include "platform/ui/UiMessages.h"

namespace list_test {
namespace {

using Lines = std::vector<std::wstring>;
using platform::Rect;

// The fixture for grouped lists. MakeGroups lays out the three groups drawn below and opens the
// dialog.
class GroupListTest : public ListFixture {
  protected:
    // Titles 120 x 20, items 100 x 50 in three columns, groups 10 apart:
    //   group 0: title 0 at y 0, items 1-4 at y 20 and 70
    //   group 1: title 5 at y 130, items 6-7 at y 150
    //   group 2: title 8 at y 210, items 9-13 at y 230 and 280 (to 330)
    CxSkinGroupListCtrl* MakeGroups() {
        CxSkinGroupListCtrl* list = MakeGroupList({});
        // This gap of 10 puts group 1's title at 130, although group 0's last row ends at 120.
        list->SetProperty(L"Item.GroupOffsetY", L"10");
        // Builds groups of 4, 2 and 5 items. AddGroupItem must return each item's place within its
        // group, from 0 up to the count minus one.
        for (int items : {4, 2, 5}) {
            const int group = list->AddGroup();
            for (int i = 0; i < items; ++i) {
                EXPECT_EQ(list->AddGroupItem(group), i);
            }
        }
        Open();
        return list;
    }
};

TEST_F(GroupListTest, TitlesHeadTheirGroupsAndItemsFlowBelowThem) {
    CxSkinGroupListCtrl* list = MakeGroups();
    ASSERT_EQ(list->GetGroupCount(), 3);
    // Fourteen entries: three titles and eleven items.
    ASSERT_EQ(list->GetItemCount(), 14);
    // Each pair is an entry and its rect as left, top, right, bottom. Entry 3, the third item of
    // group 0, lies in the third column at x 200 to 300.
    const std::pair<int, Rect> places[] = {
        {0, {0, 0, 120, 20}},    {1, {0, 20, 100, 70}},      {3, {200, 20, 300, 70}},
        {4, {0, 70, 100, 120}},  {5, {0, 130, 120, 150}},    {7, {100, 150, 200, 200}},
        {8, {0, 210, 120, 230}}, {13, {100, 280, 200, 330}},
    };
    for (const auto& [k, rect] : places) {
        EXPECT_EQ(list->ItemRect(k), rect) << "entry " << k;
    }
    // Group 1's title follows title 0 and group 0's four items, so it is entry 5. Entry 13 is
    // title 8 plus one plus item 4. Group 1 has no item 2, so that lookup gives -1.
    EXPECT_EQ(list->TitleIndex(1), 5);
    EXPECT_EQ(list->EntryOf(2, 4), 13);
    EXPECT_EQ(list->EntryOf(1, 2), -1);
    // The content ends at 330, so a largest scroll position of 130 leaves 200 pixels in view.
    EXPECT_EQ(list->GetMaxScrollPos(), 130);
    EXPECT_EQ(list->FirstActive(), 0);
    EXPECT_EQ(list->EndActive(), 8) << "the third title starts below the view";
    list->ScrollTo(130);
    EXPECT_EQ(list->FirstActive(), 5) << "group 0 ends at 120, above the view";
    EXPECT_EQ(list->EndActive(), 14);
    ExpectRangeApplied(*list);
}

TEST_F(GroupListTest, ScrollToGroupPutsItsTitleAtTheTop) {
    CxSkinGroupListCtrl* list = MakeGroups();
    list->SetProperty(L"WaitingAreaHeight", L"0");
    list->ScrollToGroup(1);
    EXPECT_EQ(list->GetScrollPos(), 130);
    list->ScrollToGroup(0);
    EXPECT_EQ(list->GetScrollPos(), 0);
    // Group 2's title sits at 210, but the position stops at the largest value, 130. The unknown
    // group 7 leaves it there too.
    list->ScrollToGroup(2);
    EXPECT_EQ(list->GetScrollPos(), 130) << "as far as the content allows";
    list->ScrollToGroup(7);
    EXPECT_EQ(list->GetScrollPos(), 130);
    // The group of a letter is found by its title's text.
    list->GetEntry(list->TitleIndex(1))->SetText(L"B");
    EXPECT_EQ(list->FindGroup(L"B"), 1);
    EXPECT_EQ(list->FindGroup(L"Q"), -1);
}

TEST_F(GroupListTest, ClickingAnItemOrEnterReportsItsGroupAndPlace) {
    CxSkinGroupListCtrl* list = MakeGroups();
    // Each point is 10 plus a list-local point. (150, 175) falls in entry 7's rect {100, 150, 200,
    // 200}, and (60, 140) falls in title 5's rect {0, 130, 120, 150}.
    Click(10 + 150, 10 + 175);  // entry 7: group 1, second item
    EXPECT_EQ(list->GetCurSel(), 7);
    Click(10 + 60, 10 + 140);  // title of group 1
    EXPECT_EQ(list->GetCurSel(), 7) << "titles are not selected";
    list->SetFocus();
    Key(platform::vk::kReturn);
    // One report comes from the click on entry 7 and one from Enter; the title click adds none.
    // Both name group 1, item 1.
    EXPECT_EQ(events_.lines, (Lines{L"group:List=1,1", L"group:List=1,1"}));
}

TEST_F(GroupListTest, KeysMoveBetweenItemsAndSkipTitles) {
    struct Case {
        int from;
        std::uint32_t key;
        int to;
    };
    namespace vk = platform::vk;
    // From 4, the last item of group 0, Down and Right skip title 5 and land on 6. From 2 or 3,
    // whose columns are empty in the next row, Down lands on 4. From 7, in the second column, Down
    // keeps that column in group 2 and gives 10. Home and End give the first and last items, never
    // a title. Up at 1 and Down at 13 stay put.
    const Case cases[] = {
        {4, vk::kDown, 6}, {6, vk::kUp, 4},   {4, vk::kRight, 6}, {6, vk::kLeft, 4},
        {2, vk::kDown, 4}, {3, vk::kDown, 4}, {7, vk::kDown, 10}, {9, vk::kUp, 6},
        {6, vk::kHome, 1}, {1, vk::kEnd, 13}, {1, vk::kUp, 1},    {13, vk::kDown, 13},
    };
    CxSkinGroupListCtrl* list = MakeGroups();
    list->SetFocus();
    for (const Case& c : cases) {
        list->SetCurSel(c.from);
        Key(c.key);
        EXPECT_EQ(list->GetCurSel(), c.to) << "from " << c.from << " key " << c.key;
    }
}

TEST_F(GroupListTest, GroupsHoldAtMostTheirLimit) {
    CxSkinGroupListCtrl* list = MakeGroupList({});
    list->SetProperty(L"GroupItemMaxCount", L"2");
    // Adding to group 0 before any group exists fails with -1.
    EXPECT_EQ(list->AddGroupItem(0), -1) << "no group yet";
    const int group = list->AddGroup();
    EXPECT_EQ(list->AddGroupItem(group), 0);
    EXPECT_EQ(list->AddGroupItem(group), 1);
    EXPECT_EQ(list->AddGroupItem(group), -1);
    EXPECT_EQ(list->GetGroupItemCount(group), 2);
}

TEST_F(GroupListTest, AddingToAnEarlierGroupMovesTheLaterOnes) {
    CxSkinGroupListCtrl* list = MakeGroups();
    list->SetCurSel(9);
    // The fifth item of group 0 fills the second column of its second row at {100, 70, 200, 120}.
    // The group still has two rows, so only the indices after the new item move, by one.
    EXPECT_EQ(list->AddGroupItem(0), 4);
    EXPECT_EQ(list->ItemRect(5), (Rect{100, 70, 200, 120}));
    EXPECT_EQ(list->TitleIndex(1), 6) << "group 0 has no new row yet";
    EXPECT_EQ(list->AddGroupItem(0), 5);
    // The seventh item opens a third row from 120 to 170. Group 1's title, now entry 8, moves to
    // 170 plus the gap of 10.
    EXPECT_EQ(list->AddGroupItem(0), 6);  // a third row
    EXPECT_EQ(list->ItemRect(7), (Rect{0, 120, 100, 170}));
    EXPECT_EQ(list->TitleIndex(1), 8);
    EXPECT_EQ(list->ItemRect(8), (Rect{0, 180, 120, 200}));
    // Three inserts before entry 9 move it to 12.
    EXPECT_EQ(list->GetCurSel(), 12) << "the selection stays on its item";
    ExpectRangeApplied(*list);
}

TEST_F(GroupListTest, DeletingATitleDeletesItsGroup) {
    CxSkinGroupListCtrl* list = MakeGroups();
    list->SetCurSel(9);
    // Deleting title 5 removes group 1 with its two items: 14 less 3 leaves 11 entries. Group 2's
    // title becomes entry 5 in group 1's old place, and the selection moves from 9 to 6.
    EXPECT_EQ(list->DeleteItem(5), 11);
    EXPECT_EQ(list->GetGroupCount(), 2);
    EXPECT_EQ(list->TitleIndex(1), 5);
    EXPECT_EQ(list->ItemRect(5), (Rect{0, 130, 120, 150}));
    EXPECT_EQ(list->GetCurSel(), 6);
    // Group 0 held five entries, so the selection moves from 6 to 1 and group 2's title reaches
    // the top.
    EXPECT_EQ(list->DeleteGroup(0), 1);
    EXPECT_EQ(list->ItemRect(0), (Rect{0, 0, 120, 20}));
    EXPECT_EQ(list->GetCurSel(), 1);
    ExpectRangeApplied(*list);
}

TEST_F(GroupListTest, TitlesAndItemsAreNamedByTheirOwnCounts) {
    CxSkinGroupListCtrl* list = MakeGroups();
    EXPECT_EQ(list->ItemRect(0).Width(), 120);
    // Items are counted apart from titles. Entry 1 is the first item and has the bare name. Entry
    // 13 is item 10, counting from 0, and gets the suffix _10, as do its child controls.
    EXPECT_EQ(list->GetItem(1)->GetName(), L"Row");
    EXPECT_EQ(list->GetItem(13)->GetName(), L"Row_10");
    EXPECT_NE(list->GetItem(13)->FindControl(L"BtnKTV_10"), nullptr);
    int group = -1, item = -1;
    // Entry 8 is group 2's title, so item is -1.
    ASSERT_TRUE(list->GroupOf(8, group, item));
    EXPECT_EQ(group, 2);
    EXPECT_EQ(item, -1);
    list->DeleteAllItems();
    EXPECT_EQ(list->GetGroupCount(), 0);
    // With no group left, AddItem makes a group whose title takes entry 0. The item count starts
    // again, so the new item's name has no suffix.
    EXPECT_EQ(list->AddItem(true), 1) << "adding to no group makes one";
    EXPECT_EQ(list->GetItem(1)->GetName(), L"Row");
}

}  // namespace
}  // namespace list_test
