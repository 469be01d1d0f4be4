// What the slider, tab and menu elements leave in their controls beyond the
// properties the document table lists: the slider's step and value scale
// at work, tab pages that follow the selection, and a menu document's own
// attributes on the menu.
#include <gtest/gtest.h>

#include "CmlTestSupport.h"
#include "platform/text/Utf.h"
#include "platform/ui/UiMessages.h"
#include "ui/cml/CCmlController.h"
#include "ui/controls/CxSkinMenu.h"
#include "ui/controls/CxSkinMenuItem.h"
#include "ui/controls/CxSkinSlider.h"
#include "ui/controls/CxSkinTab.h"

namespace {

// The whole content of DesignDictResource.cml in each skin folder these tests build.
constexpr const char* kDictionary = "<ResourceDictionary.MergedDictionaries/>";

// Searches depth-first and checks each child before that child's own children, so the first match
// in tree order wins; returns nullptr when no control of that type has the name.
template <class Control>
Control* Find(CLayerWnd& root, const std::wstring& name) {
    for (CLayerWnd* child : root.Children()) {
        auto* control = dynamic_cast<Control*>(child);
        if (control && control->GetName() == name) {
            return control;
        }
        if (Control* inner = Find<Control>(*child, name)) {
            return inner;
        }
    }
    return nullptr;
}

// Members are built in declaration order, so the skin folder exists before the constructor body
// writes into it, and the controller, declared last, is destroyed first.
struct Built {
    explicit Built(const std::string& document) {
        skin.Write("DesignDictResource.cml", kDictionary);
        skin.Write("Doc.cml", document);
        controller = std::make_unique<CCmlController>(skin.Path(), nullptr, nullptr);
    }
    cml_test::SkinFolder skin;
    cml_test::Window window;
    std::unique_ptr<CCmlController> controller;
};

// smallChange is the Slider attribute and position its starting Pos; afterRight is the Pos
// expected after one right arrow press, and shows is the expected value text.
struct StepCase {
    const char* smallChange;
    int position;
    int afterRight;
    const char* shows;
};

class CmlSliderStep : public ::testing::TestWithParam<StepCase> {};

// "0.5" makes ten slider units one shown unit and steps by five of them;
// a step without a point is taken as it is.
TEST_P(CmlSliderStep, SmallChangeSetsTheStepAndTheValueScale) {
    const StepCase& c = GetParam();
    Built built("<Window><Slider Name=\"S\" Width=\"100\" Height=\"10\" Maximum=\"1000\" Pos=\"" +
                std::to_string(c.position) + "\" SmallChange=\"" + c.smallChange + "\"/></Window>");
    ASSERT_TRUE(built.controller->LoadWindow(built.skin.Path() + L"Doc.cml", &built.window.Dialog(),
                                             nullptr));
    auto* slider = Find<CxSkinSlider>(built.window.Dialog(), L"S");
    ASSERT_NE(slider, nullptr);
    slider->KeyDown(platform::vk::kRight, 1, 0);
    EXPECT_EQ(slider->GetPos(), c.afterRight);
    EXPECT_EQ(slider->GetValueText(), platform::FromUtf8(c.shows));
}

// Traced: "0.5" steps 15 by 5 to 20, shown as 20/10 = 2.0; "2" steps 15 to 17, shown as it is;
// "0.25" steps 100 by 25 to 125, shown as 1.25; "3.x" acts as a step of 3 from 0.
INSTANTIATE_TEST_SUITE_P(Steps, CmlSliderStep,
                         ::testing::Values(StepCase{"0.5", 15, 20, "2.0"},
                                           StepCase{"2", 15, 17, "17"},
                                           StepCase{"0.25", 100, 125, "1.25"},
                                           StepCase{"3.x", 0, 3, "3"}));

TEST(CmlTab, EachItemShowsItsOwnPageWhileSelected) {
    Built built(
        "<Window><Tab Name=\"T\" Width=\"200\" Height=\"100\">"
        "<TabItem Name=\"a\" Text=\"A\"><TextBlock Name=\"PageA\" Top=\"30\"/></TabItem>"
        "<TabItem Name=\"b\" Text=\"B\"><TextBlock Name=\"PageB\" Top=\"30\"/>"
        "<TextBlock Name=\"AlsoB\" Top=\"60\"/></TabItem>"
        "<TabItem Name=\"c\" Text=\"C\"/>"
        "</Tab></Window>");
    ASSERT_TRUE(built.controller->LoadWindow(built.skin.Path() + L"Doc.cml", &built.window.Dialog(),
                                             nullptr));
    CLayerWnd& root = built.window.Dialog();
    auto* tab = Find<CxSkinTab>(root, L"T");
    ASSERT_NE(tab, nullptr);
    CLayerWnd* pageA = Find<CxSkinCtrl>(root, L"PageA");
    CLayerWnd* pageB = Find<CxSkinCtrl>(root, L"PageB");
    CLayerWnd* alsoB = Find<CxSkinCtrl>(root, L"AlsoB");
    ASSERT_TRUE(pageA && pageB && alsoB);
    // The first item is selected after loading, so page A starts out shown.
    EXPECT_TRUE(pageA->IsVisible());
    EXPECT_FALSE(pageB->IsVisible());
    // Only the first element inside an item is its page.
    EXPECT_TRUE(alsoB->IsVisible());

    // Index 1 is item b; index 2 is item c, which has no page, so after selecting it both pages
    // are hidden.
    tab->SetCurSel(1, false);
    EXPECT_FALSE(pageA->IsVisible());
    EXPECT_TRUE(pageB->IsVisible());
    tab->SetCurSel(2, false);
    EXPECT_FALSE(pageA->IsVisible());
    EXPECT_FALSE(pageB->IsVisible());
}

TEST(CmlMenu, AMenuDocumentSetsTheMenuAndItsItemsInOrder) {
    Built built(
        "<SkinMenu Background=\"#FF102030\" Opacity=\"0.25\">"
        "<SkinMenuItem Name=\"A\" Content=\"First\" Over.Background=\"Red\" "
        "Over.Text.Foreground=\"Blue\"/>"
        "<SkinMenuItem Name=\"B\" Content=\"Second\" Over.Text.Foreground=\"Lime\" "
        "Over.Background=\"Navy\"/>"
        "</SkinMenu>");
    // The menu is built on the window's loop and native window and is then filled by loading the
    // document into it, not into the dialog.
    CxSkinMenu menu(built.window.loop, built.window.Dialog().Window());
    ASSERT_TRUE(built.controller->LoadWindow(built.skin.Path() + L"Doc.cml", &menu, nullptr));
    // Opacity 0.25 is expected as a Transparency of 75, which is 100 minus 25.
    EXPECT_EQ(menu.Transparency(), 75);
    ASSERT_EQ(menu.GetItemCount(), 2);
    EXPECT_EQ(menu.ItemAt(0)->GetName(), L"A");
    EXPECT_EQ(menu.ItemAt(0)->Text(), L"First");
    // Each hover colour is set on its own, whichever comes first.
    EXPECT_EQ(menu.ItemAt(0)->HoverBackground(), 0xFFFF0000u);
    EXPECT_EQ(menu.ItemAt(0)->HoverForeground(), 0xFF0000FFu);
    // Named colours come out as opaque ARGB: Navy is 0xFF000080 and Lime is 0xFF00FF00.
    EXPECT_EQ(menu.ItemAt(1)->HoverBackground(), 0xFF000080u);
    EXPECT_EQ(menu.ItemAt(1)->HoverForeground(), 0xFF00FF00u);
}

}  // namespace
