// Pop-up menus: placement at a point and at the work area's edges, the
// owner staying active, keyboard navigation over greyed items and
// separators, choosing by keys and mouse, and the ways a menu closes.
#include <gtest/gtest.h>

#include "FamilyFixture.h"
#include "karaoke/context/CxSkinControlsException.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CxSkinMenu.h"
#include "ui/controls/CxSkinMenuItem.h"

namespace family_test {
namespace {

namespace vk = platform::vk;
using Lines = std::vector<std::wstring>;

class MenuTest : public FamilyFixture {
  protected:
    // Items are indexed in the order added: 0 cut, 1 copy, 2 the separator, 3 paste (greyed), 4
    // select all (checked); the last argument is the id reported with a command.
    void SetUp() override {
        Open();
        menu_ = std::make_unique<CxSkinMenu>(loop_, dialog_->Window());
        menu_->SetName(L"m");
        menu_->SetListener(&log_);
        menu_->AddItem(L"cut", L"Cut", 0, 1);
        menu_->AddItem(L"copy", L"复制", 0, 2);
        menu_->AddSeparator();
        menu_->AddItem(L"paste", L"Paste", IxSkinMenuItem::kGrayed, 3);
        menu_->AddItem(L"all", L"Select all", IxSkinMenuItem::kChecked, 4);
    }
    // The menu is released here, before the fixture object itself is destroyed.
    void TearDown() override { menu_.reset(); }
    platform::Rect MenuRect() const { return loop_.GetRect(menu_->Window()); }
    // The centre of item index on the screen.
    platform::Point ItemCentre(int index) const {
        // An item's rectangle is relative to the menu window, so the menu's screen position is
        // added to get a point the backend can press.
        const platform::Rect item = menu_->ItemAt(index)->GetRect();
        const platform::Rect r = MenuRect();
        return {r.left + (item.left + item.right) / 2, r.top + (item.top + item.bottom) / 2};
    }
    std::unique_ptr<CxSkinMenu> menu_;
};

TEST_F(MenuTest, OpensAtThePointWithoutTakingTheActivation) {
    const platform::WindowId owner = dialog_->Window();
    EXPECT_EQ(loop_.ActiveWindow(), owner);
    menu_->TrackPopup({300, 200});
    Pump();
    EXPECT_TRUE(menu_->IsShown());
    // With room on every side, the menu's top-left corner lands exactly on the requested point.
    EXPECT_EQ(MenuRect().left, 300);
    EXPECT_EQ(MenuRect().top, 200);
    EXPECT_GE(MenuRect().Width(), CxSkinMenu::kDefaultMinWidth);
    // The owner dialog stays the active window while keystrokes are routed to the menu as the
    // keyboard pop-up.
    EXPECT_EQ(loop_.ActiveWindow(), owner);
    EXPECT_EQ(loop_.KeyboardPopup(), menu_->Window());
}

TEST_F(MenuTest, FlipsLeftAndUpAtTheWorkAreasEdges) {
    // A 1000 x 700 screen whose work area stops at y 660 leaves a menu opened at (990, 650) no
    // room to the right or below, so it opens leftwards and upwards, ending at that point.
    backend_.SetScreen({1000, 700}, 96, platform::Rect{0, 0, 1000, 660});
    menu_->TrackPopup({990, 650});
    const platform::Rect r = MenuRect();
    EXPECT_EQ(r.right, 990);
    EXPECT_EQ(r.bottom, 650);
    menu_->TrackPopup({-50, 10});
    // A point left of the screen is clamped so the menu starts at x 0.
    EXPECT_EQ(MenuRect().left, 0);
}

TEST_F(MenuTest, ArrowsSkipSeparatorsAndGreyedItemsAndWrap) {
    menu_->TrackPopup({300, 200});
    Pump();
    // Sends one key and returns the index that is hot afterwards.
    const auto hotAfter = [&](std::uint32_t key) {
        Key(key);
        return menu_->HotIndex();
    };
    // No item is hot until a key or the pointer picks one.
    EXPECT_EQ(menu_->HotIndex(), -1);
    EXPECT_EQ(hotAfter(vk::kDown), 0);
    EXPECT_EQ(hotAfter(vk::kDown), 1);
    EXPECT_EQ(hotAfter(vk::kDown), 4);  // past the separator and the greyed paste
    EXPECT_EQ(hotAfter(vk::kDown), 0);  // wraps
    EXPECT_EQ(hotAfter(vk::kUp), 4);
    EXPECT_EQ(hotAfter(vk::kHome), 0);
    EXPECT_EQ(hotAfter(vk::kEnd), 4);
    menu_->EnableItem(L"paste", true);
    // Once paste is enabled, Up from index 4 stops at 3 instead of skipping it.
    EXPECT_EQ(hotAfter(vk::kUp), 3);
    Key(vk::kReturn);
    EXPECT_FALSE(menu_->IsShown());
    // Choosing an item logs a command line with its name and id, then a menu line with the menu's
    // name, the item's flags and its name; paste's flags are 0 once enabled.
    EXPECT_EQ(log_.lines, (Lines{L"command:paste=3", L"menu:m flags 0 item paste"}));
}

TEST_F(MenuTest, EscapeClosesWithoutAChoice) {
    menu_->TrackPopup({300, 200});
    Pump();
    Key(vk::kDown);
    Key(vk::kEscape);
    EXPECT_FALSE(menu_->IsShown());
    EXPECT_TRUE(log_.lines.empty());
    // Keys go to the owner again.
    EXPECT_EQ(loop_.KeyboardPopup(), 0u);
}

TEST_F(MenuTest, MouseHighlightsAndChoosesButGreyedItemsStayInert) {
    menu_->TrackPopup({300, 200});
    Pump();
    backend_.Move(ItemCentre(1));
    Pump();
    EXPECT_EQ(menu_->HotIndex(), 1);
    // A press on the greyed paste neither chooses it nor closes the menu.
    backend_.Click(ItemCentre(3));
    Pump();
    EXPECT_TRUE(menu_->IsShown());
    EXPECT_TRUE(log_.lines.empty());
    backend_.Move(ItemCentre(4));
    backend_.Click(ItemCentre(4));
    Pump();
    EXPECT_FALSE(menu_->IsShown());
    // "all" was added with kChecked, and that shows in the flags the menu line reports.
    EXPECT_EQ(log_.lines, (Lines{L"command:all=4", L"menu:m flags 8 item all"}));
}

TEST_F(MenuTest, ClosesOnAPressElsewhereAndOnFocusLoss) {
    menu_->TrackPopup({300, 200});
    Pump();
    Click(20, 20);  // in the owner
    EXPECT_FALSE(menu_->IsShown());
    // Closing the menu by a press in the owner leaves the owner active.
    EXPECT_EQ(loop_.ActiveWindow(), dialog_->Window());
    menu_->TrackPopup({300, 200});
    Pump();
    // Losing the application's focus closes the menu without any choice being logged.
    platform::InputEvent out;
    out.kind = platform::InputKind::AppFocusOut;
    backend_.Inject(out);
    Pump();
    EXPECT_FALSE(menu_->IsShown());
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(MenuTest, EnableStatesAndRefusals) {
    EXPECT_TRUE(menu_->IsItemEnabled(L"cut"));
    EXPECT_FALSE(menu_->IsItemEnabled(L"paste"));
    menu_->EnableItem(L"cut", false);
    EXPECT_FALSE(menu_->IsItemEnabled(L"cut"));
    menu_->CheckItem(L"cut", true);
    // Disabling and checking keep separate flags, so both show at once.
    EXPECT_EQ(menu_->Item(L"cut")->GetFlags(), IxSkinMenuItem::kGrayed | IxSkinMenuItem::kChecked);
    // An unknown name, a negative minimum width and a negative item height are each refused with
    // an exception.
    EXPECT_THROW(menu_->EnableItem(L"nothing", true), CxSkinControlsException);
    EXPECT_THROW(menu_->SetMinWidth(-3), CxSkinControlsException);
    EXPECT_THROW(menu_->Item(L"cut")->SetItemHeight(-1), CxSkinControlsException);
    try {
        menu_->Item(L"cut")->LoadImage(L"/no/row.png", L"");
        ADD_FAILURE();
    } catch (const CxSkinControlsException& e) {
        EXPECT_EQ(e.Message(), L"LoadImage: failed to load /no/row.png");
    }
}

TEST_F(MenuTest, OpacityGivesTheTransparencyClamped) {
    // Transparency is the percentage left over from opacity: 0.8 gives 20; values above 1 clamp to
    // 0 and below 0 to 100.
    menu_->SetOpacity(0.8);
    EXPECT_EQ(menu_->GetTransparency(), 20);
    menu_->SetOpacity(7);
    EXPECT_EQ(menu_->GetTransparency(), 0);
    menu_->SetOpacity(-1);
    EXPECT_EQ(menu_->GetTransparency(), 100);
    menu_->SetTransparency(30, false);
    menu_->TrackPopup({300, 200});
    Pump();
    // Transparency 30 leaves 70% opacity, and 255 × 70 / 100 = 178.5 shows as a constant alpha of
    // 178.
    EXPECT_EQ(backend_.LastFrame(menu_->Window())->constantAlpha, 178);
}

}  // namespace
}  // namespace family_test
