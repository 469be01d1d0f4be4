// Template lists built from markup: items come from the item template
// document through the controller, sized by the list (or, in a grouped
// list, by the template), with their pictures, and named by row; templates
// that are missing or whose root is no item add nothing.
#include <gtest/gtest.h>

#include "CmlTestSupport.h"
#include "ui/cml/CCmlController.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinGroupListCtrl.h"
#include "ui/controls/CxSkinListCtrl2.h"

namespace {

// Loads one page holding a template list and a grouped list, then keeps pointers to both for the
// tests. The empty merged dictionary means no type styles change any size or picture.
class CmlListTest : public ::testing::Test {
  protected:
    // Writes every file the page and its templates use before anything is loaded. Row.cml is the
    // item template, Title.cml the group title, and NotAnItem.cml a template whose root is a
    // Button.
    CmlListTest() {
        skin.Write(
            "DesignDictResource.cml",
            "<ResourceDictionary.MergedDictionaries></ResourceDictionary.MergedDictionaries>");
        skin.Picture("n.png", 8, 8, 0xFF102030);
        skin.Picture("o.png", 8, 8, 0xFF40A040);
        skin.Picture("s.png", 8, 8, 0xFFC03030);
        skin.Write("Row.cml",
                   "<ListCtrlItem Name=\"Row\" Width=\"120\" Height=\"40\" Image.Normal=\"n.png\" "
                   "Image.Over=\"o.png\" Image.Selected=\"s.png\">"
                   "<TextBlock Name=\"title\" Left=\"4\" Top=\"4\" Width=\"60\" Height=\"16\"/>"
                   "<Button Name=\"BtnKTV\" Left=\"90\" Top=\"4\" Width=\"24\" Height=\"16\"/>"
                   "</ListCtrlItem>");
        skin.Write("Title.cml", "<TextBlock Name=\"group_singer\" Width=\"150\" Height=\"22\"/>");
        skin.Write("NotAnItem.cml", "<Button Name=\"Lonely\" Width=\"10\" Height=\"10\"/>");
        skin.Write("Page.cml",
                   "<Window Width=\"400\" Height=\"300\">"
                   "<ListCtrl2 Name=\"ResourceList\" Width=\"300\" Height=\"200\" "
                   "ItemStyle=\"Row\" Item.Width=\"90\" Item.Height=\"30\" Item.OffsetY=\"2\"/>"
                   "<GroupListCtrl Name=\"GroupSingers\" Top=\"200\" Width=\"300\" Height=\"100\" "
                   "ItemStyle=\"Row\" TitleStyle=\"Title\" Item.GroupOffsetY=\"6\"/>"
                   "</Window>");
        // Built without a language map or handlers, and held for the fixture's lifetime. Rows are
        // added by the tests only after construction, and templates are read as rows are added.
        controller = std::make_unique<CCmlController>(skin.Path(), nullptr, nullptr);
        EXPECT_TRUE(controller->LoadWindow(skin.Path() + L"Page.cml", &window.Dialog(), nullptr));
        // The grouped list is tested first, so if it is also a CxSkinListCtrl2 it is not stored as
        // the plain list.
        for (CLayerWnd* child : window.Dialog().Children()) {
            if (auto* group = dynamic_cast<CxSkinGroupListCtrl*>(child)) {
                groups = group;
            } else if (auto* l = dynamic_cast<CxSkinListCtrl2*>(child)) {
                list = l;
            }
        }
    }

    cml_test::SkinFolder skin;
    cml_test::Window window;
    std::unique_ptr<CCmlController> controller;
    CxSkinListCtrl2* list = nullptr;
    CxSkinGroupListCtrl* groups = nullptr;
};

// The list's Item.Width 90 and Item.Height 30 size each row, not the template's 120x40. Row 1
// lands at 90..180 across, beside row 0. Row 0 keeps its plain control names, and row 1 adds "_1",
// which RowNumberFromName reads back as 1.
TEST_F(CmlListTest, ItemsAreBuiltFromTheTemplateAndSizedByTheList) {
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->AddItem(true), 0);
    ASSERT_EQ(list->AddItem(true), 1);
    CxSkinListCtrlItem* item = list->GetItem(1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetRect(), (platform::Rect{90, 0, 180, 30}));
    EXPECT_TRUE(item->HasPicture(CxSkinListCtrlItem::kNormal));
    EXPECT_TRUE(item->HasPicture(CxSkinListCtrlItem::kOver));
    EXPECT_TRUE(item->HasPicture(CxSkinListCtrlItem::kSelected));
    EXPECT_EQ(item->GetName(), L"Row_1");
    auto* button = dynamic_cast<CxSkinButton2*>(list->FindItemControl(1, L"BtnKTV"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetName(), L"BtnKTV_1");
    EXPECT_EQ(button->GetRect(), (platform::Rect{90, 4, 114, 20}));
    EXPECT_EQ(list->FindItemControl(0, L"title")->GetName(), L"title");
    EXPECT_EQ(CxSkinListCtrl2::RowNumberFromName(button->GetName()), 1);
}

// Grouped entries take the template sizes instead: title 150x22, item 120x40. Entries stack from y
// 0: title 0..22, item 22..62, then the second title at 62+6=68 because of Item.GroupOffsetY,
// ending at 90.
TEST_F(CmlListTest, GroupedItemsTakeTheTemplatesSize) {
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->AddGroup(), 0);
    ASSERT_EQ(groups->AddGroupItem(0), 0);
    ASSERT_EQ(groups->AddGroup(), 1);
    ASSERT_EQ(groups->AddGroupItem(1), 0);
    EXPECT_EQ(groups->ItemRect(0), (platform::Rect{0, 0, 150, 22}));
    EXPECT_EQ(groups->ItemRect(1), (platform::Rect{0, 22, 120, 62}));
    EXPECT_EQ(groups->ItemRect(2), (platform::Rect{0, 68, 150, 90}));
    EXPECT_EQ(groups->GetEntry(2)->GetName(), L"group_singer_1");
    EXPECT_EQ(groups->GetItem(3)->GetName(), L"Row_1");
}

// A missing template file and a template whose root is a Button both make AddItem return -1. After
// the pending work is pumped, neither has added a child or an item.
TEST_F(CmlListTest, MissingTemplatesAndRootsThatAreNoItemAddNothing) {
    ASSERT_NE(list, nullptr);
    const std::size_t children = list->Children().size();
    list->SetProperty(L"ItemStyle", L"Absent");
    EXPECT_EQ(list->AddItem(true), -1);
    list->SetProperty(L"ItemStyle", L"NotAnItem");
    EXPECT_EQ(list->AddItem(true), -1);
    window.Pump();
    EXPECT_EQ(list->Children().size(), children);
    EXPECT_EQ(list->GetItemCount(), 0);
}

}  // namespace
