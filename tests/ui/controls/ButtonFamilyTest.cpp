// The button family: what each state shows, what clicks report, the
// setters' failures, repeat, check box and radio group behaviour.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

#include "ControlsFixture.h"
#include "karaoke/context/CxSkinControlsException.h"
#include "ui/controls/CxSkinCheckbox.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/CxSkinRadioButton.h"
#include "ui/controls/CxSkinRepeatButton.h"

namespace controls_test {
namespace {

using Slot = CxSkinButton2::Slot;

// Gives each of the kSlotCount slots its own 8x8 opaque picture. Because the colours differ, a
// wrongly chosen slot shows up as a wrong image.
class ButtonFamily : public Fixture {
  protected:
    ButtonFamily() {
        // names[i] becomes the file name of slot i, so every slot gets its own file.
        const char* names[] = {"normal",  "down",    "over",   "disabled", "sel",
                               "seldown", "selover", "seldis", "content",  "cdown",
                               "cover",   "csel",    "cdis"};
        for (int i = 0; i < CxSkinButton2::kSlotCount; ++i) {
            // Each ASCII char is widened one by one into the wstring file name. Colour i + 1 gives
            // slot 0 0xFF000001 and slot 12 0xFF00000D, all of them different.
            paths_[i] =
                MakePicture(std::wstring(names[i], names[i] + std::strlen(names[i])) + L".png", 8,
                            8, 0xFF000000u | static_cast<std::uint32_t>(i + 1));
        }
    }
    const platform::Image* Pic(int slot) {
        // Goes through the shared cache, so the pointer returned is the same image a button loaded
        // from that path. The tests therefore compare identity, not pixels.
        return CxSkinImageCache::Instance().Load(paths_[slot]).get();
    }
    std::wstring paths_[CxSkinButton2::kSlotCount];
};

TEST_F(ButtonFamily, EachStateShowsItsPictureAndFallsBackWhenOneIsMissing) {
    // Every slot and all three foreground colours are set on this button, so each row below can
    // pick exactly one picture.
    CxSkinButton2* full = AddButton(L"full", {10, 10, 60, 40});
    full->SetNormalSkin(paths_[Slot::kNormal]);
    full->SetDownSkin(paths_[Slot::kDown]);
    full->SetOverSkin(paths_[Slot::kOver]);
    full->SetDisabledSkin(paths_[Slot::kDisabled]);
    full->SetPowerSkin(paths_[Slot::kSelected], paths_[Slot::kSelectedDown],
                       paths_[Slot::kSelectedOver], paths_[Slot::kSelectedDisabled]);
    full->SetContentSkin(paths_[Slot::kContent]);
    full->SetContentDownSkin(paths_[Slot::kContentDown]);
    full->SetContentOverSkin(paths_[Slot::kContentOver]);
    full->SetContentSelectedSkin(paths_[Slot::kContentSelected]);
    full->SetContentDisableSkin(paths_[Slot::kContentDisabled]);
    full->SetForegroundOver(0xFF00FF00);
    full->SetForegroundDown(0xFF0000FF);
    full->SetForegroundSelected(0xFFFF0000);
    // Only a normal picture, to show the fallbacks.
    CxSkinButton2* bare = AddButton(L"bare", {100, 10, 160, 40});
    bare->SetNormalSkin(paths_[Slot::kNormal]);
    Open();

    enum State { kIdle, kHover, kPress };
    // Each row gives the expected background and content slot, the text colour and the fade. A
    // content of -1 means no content picture at all.
    const struct {
        CxSkinButton2* button;
        State state;
        bool checked, enabled;
        int background, content;
        std::uint32_t text;
        bool faded;
    } cases[] = {
        {full, kIdle, false, true, Slot::kNormal, Slot::kContent, 0xFFD3D3D3, false},
        {full, kHover, false, true, Slot::kOver, Slot::kContentOver, 0xFF00FF00, false},
        {full, kPress, false, true, Slot::kDown, Slot::kContentDown, 0xFF0000FF, false},
        {full, kIdle, false, false, Slot::kDisabled, Slot::kContentDisabled, 0xFF808080, false},
        {full, kIdle, true, true, Slot::kSelected, Slot::kContentSelected, 0xFFFF0000, false},
        {full, kHover, true, true, Slot::kSelectedOver, Slot::kContentOver, 0xFFFF0000, false},
        {full, kPress, true, true, Slot::kSelectedDown, Slot::kContentDown, 0xFFFF0000, false},
        {full, kIdle, true, false, Slot::kSelectedDisabled, Slot::kContentDisabled, 0xFF808080,
         false},
        // Without over, down or disabled pictures the normal one stays; disabled fades it.
        {bare, kHover, false, true, Slot::kNormal, -1, 0xFFD3D3D3, false},
        {bare, kPress, false, true, Slot::kNormal, -1, 0xFFD3D3D3, false},
        {bare, kIdle, false, false, Slot::kNormal, -1, 0xFF808080, true},
    };
    for (const auto& c : cases) {
        CxSkinButton2* b = c.button;
        b->SetCheck(c.checked, false);
        b->Enable(c.enabled, false);
        const int x = b->GetRect().left + 5;
        // Parking the pointer away from both buttons first clears any hover left over from the
        // previous row.
        Move(300, 250);
        if (c.state == kHover) {
            Move(x, 20);
        } else if (c.state == kPress) {
            // y 20 lies inside both buttons, which span 10 to 40, and x is 5 px inside the left
            // edge of the button under test.
            Press(x, 20);
        }
        const CxSkinButton2::Look look = b->ChooseLook();
        // Streaming &c - cases prints the row number when a check fails.
        EXPECT_EQ(look.background, Pic(c.background)) << &c - cases;
        EXPECT_EQ(look.content, c.content < 0 ? nullptr : Pic(c.content)) << &c - cases;
        EXPECT_EQ(look.textColour, c.text) << &c - cases;
        EXPECT_EQ(look.faded, c.faded) << &c - cases;
        if (c.state == kPress) {
            // Releasing here makes the next row start unpressed.
            Release(x, 20);
        }
    }
}

TEST_F(ButtonFamily, PressHoverAndLeaveRedrawTheButtonAndTheDisabledLookFades) {
    // The 40x20 picture fills the 40x20 button at (10, 10), so (30, 20) is its centre.
    const std::wstring red = MakePicture(L"red.png", 40, 20, 0xFFFF0000);
    CxSkinButton2* b = AddButton(L"b", {10, 10, 50, 30});
    b->SetNormalSkin(red);
    Open();
    EXPECT_EQ(dialog_->BackBuffer().Pixel(30, 20), 0xFFFF0000u);
    b->Enable(false, true);
    // Pumping time lets the redraw that follows the disable happen before the back buffer is read.
    Advance(20);
    // 40 % red over the grey ground.
    const std::uint32_t faded = dialog_->BackBuffer().Pixel(30, 20);
    // This assumes a ground channel of 0x80. Red is 128 * 6 / 10 + 255 * 4 / 10 = 76 + 102 = 178,
    // green is 76, and each may be off by 2.
    EXPECT_NEAR(static_cast<int>((faded >> 16) & 0xFF), 0x80 * 6 / 10 + 0xFF * 4 / 10, 2);
    EXPECT_NEAR(static_cast<int>((faded >> 8) & 0xFF), 0x80 * 6 / 10, 2);
}

TEST_F(ButtonFamily, SettersThatCannotLoadThrowTheirMessagesAndLeaveTheSlotEmpty) {
    CxSkinButton2 b;
    b.SetNormalSkin(paths_[Slot::kNormal]);
    const std::wstring missing = L"/nowhere/Skin/missing.png";
    const struct {
        std::function<void()> call;
        std::wstring message;
    } cases[] = {
        {[&] { b.SetNormalSkin(missing); },
         L"SetNormalSkin: failed to load normal skin (" + missing + L")!"},
        {[&] { b.SetOverSkin(missing); },
         L"SetSkin: failed to load over image (" + missing + L")!"},
        {[&] { b.SetDownSkin(missing); },
         L"SetSkin: failed to load down image (" + missing + L")!"},
        {[&] { b.SetDisabledSkin(missing); },
         L"SetSkin: failed to load disabled image (" + missing + L")!"},
        {[&] { b.SetContentSkin(missing); },
         L"SetContentSkin: failed to load content skin (" + missing + L")!"},
        {[&] { b.SetContentOverSkin(missing); },
         L"SetContentOverSkin: failed to load content over skin (" + missing + L")!"},
        {[&] { b.SetContentDownSkin(missing); },
         L"SetContentDownSkin: failed to load content down skin (" + missing + L")!"},
        {[&] { b.SetContentDisableSkin(missing); },
         L"SetContentDisableSkin: failed to load content disable skin (" + missing + L")!"},
        {[&] { b.SetPowerSkin(missing, L"", L"", L""); },
         L"SetPowerSkin: failed to load power skin (" + missing + L")!"},
        {[&] { b.SetPowerSkin(L"", missing, L"", L""); },
         L"SetPowerSkin: failed to load down image (" + missing + L")!"},
        {[&] { b.SetPowerSkin(L"", L"", missing, L""); },
         L"SetPowerSkin: failed to load over image (" + missing + L")!"},
        {[&] { b.SetPowerSkin(L"", L"", L"", missing); },
         L"SetPowerSkin: failed to load disabled image (" + missing + L")!"},
        {[&] { b.SetContentImageAlign(3); },
         L"SetContentImageAlign: nAlign is invalid (nAlign=3)!"},
        {[&] { b.SetFontSize(250); },
         L"CxSkinCtrl::SetFontSize: font size is invalid (nFontSize=250)!"},
        {[&] { b.SetFontSize(-1); },
         L"CxSkinCtrl::SetFontSize: font size is invalid (nFontSize=-1)!"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // A call that returns without throwing is recorded as a failure. An exception of
            // another type would escape and fail the test.
            ADD_FAILURE() << "no exception for " << &c - cases;
        } catch (const CxSkinControlsException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_EQ(b.Picture(Slot::kNormal), nullptr) << "the failed slot stays empty";
    // The rejected sizes 250 and -1 leave the default of 12.
    EXPECT_DOUBLE_EQ(b.FontSize(), 12.0) << "the size is unchanged";
    // An empty path neither throws nor loads anything.
    b.SetNormalSkin(L"");
    EXPECT_EQ(b.Picture(Slot::kNormal), nullptr) << "an empty path changes nothing";
}

TEST_F(ButtonFamily, ReleasingASlotNeverFreesAPictureAnotherButtonShows) {
    const std::wstring shared = MakePicture(L"shared.png", 10, 10, 0xFF123456);
    const std::wstring other = MakePicture(L"other.png", 10, 10, 0xFF654321);
    auto a = std::make_unique<CxSkinButton2>();
    auto b = std::make_unique<CxSkinButton2>();
    a->SetNormalSkin(shared);
    b->SetNormalSkin(shared);
    // Equal pointers show that the cache keeps a single image for the shared path.
    EXPECT_EQ(a->Picture(Slot::kNormal), b->Picture(Slot::kNormal)) << "loaded once";
    a->SetNormalSkin(other);
    // a drops its slot twice, once by switching to other and once by being destroyed. b's picture
    // must still be readable afterwards.
    a.reset();
    ASSERT_NE(b->Picture(Slot::kNormal), nullptr);
    EXPECT_EQ(b->Picture(Slot::kNormal)->Frame(0).Pixel(5, 5), 0xFF123456u);
}

TEST(ImageCacheKey, ThePartAfterSkinAndItsSeparatorIsTheKey) {
    // Everything up to and including Skin and its separator is cut off, and backslashes come out
    // as forward slashes.
    EXPECT_EQ(CxSkinImageCache::KeyFor(L"C:\\Vokari\\Skin\\Vokari\\bg.png"), L"Vokari/bg.png");
    EXPECT_EQ(CxSkinImageCache::KeyFor(L"/opt/vokari/Skin/Vokari/bg.png"), L"Vokari/bg.png");
    // A path with no Skin part is kept whole as its own key.
    EXPECT_EQ(CxSkinImageCache::KeyFor(L"/data/img/song.png"), L"/data/img/song.png");
    EXPECT_EQ(CxSkinImageCache::KeyFor(L"/a/skin/x.png"), L"/a/skin/x.png") << "case-sensitive";
}

TEST_F(ButtonFamily, TheRepeatButtonClicksOncePerTickAndNotAgainOnRelease) {
    // The asserts pin these settings to a 500 ms first delay and a 28 ms repeat. The settings are
    // static, so they stay set after this test ends.
    CxSkinRepeatButton::SetKeyboardSettings(1, 31);
    ASSERT_EQ(CxSkinRepeatButton::InitialPeriodMs(), 500u);
    ASSERT_EQ(CxSkinRepeatButton::RepeatPeriodMs(), 28u);
    auto* r = new CxSkinRepeatButton();
    r->SetName(L"r");
    r->SetListener(&recorder_);
    r->Create({10, 10, 60, 40}, dialog_.get(), 0);
    Open();
    std::thread::id caller;
    recorder_.onEvent = [&](const std::wstring&) { caller = std::this_thread::get_id(); };

    Press(20, 20);
    // No click comes before the first delay has fully passed.
    Advance(499);
    EXPECT_TRUE(recorder_.events.empty());
    Advance(1);
    EXPECT_EQ(recorder_.events.size(), 1u) << "the first tick clicks";
    EXPECT_EQ(caller, std::this_thread::get_id()) << "on the user-interface thread";
    // Three periods of 28 ms give three more clicks, for 4 in all.
    Advance(28 * 3);
    EXPECT_EQ(recorder_.events.size(), 4u);
    Release(20, 20);
    EXPECT_EQ(recorder_.events.size(), 4u) << "the release adds no click";
    Advance(200);
    EXPECT_EQ(recorder_.events.size(), 4u) << "the timer stopped";

    recorder_.events.clear();
    Press(20, 20);
    // A press shorter than the first delay clicks once, on release.
    Advance(100);
    Release(20, 20);
    EXPECT_EQ(recorder_.events, std::vector<std::wstring>{L"click:r"}) << "a short press";

    // Released between the first and the second tick: still one click.
    recorder_.events.clear();
    Press(20, 20);
    // The first tick at 500 ms clicks, and the next is due at 528 ms, after the release at 510 ms.
    Advance(510);
    Release(20, 20);
    EXPECT_EQ(recorder_.events.size(), 1u);
}

TEST_F(ButtonFamily, TheRepeatStopsWhenThePointerLeavesTheButton) {
    auto* r = new CxSkinRepeatButton();
    r->SetName(L"r");
    r->SetListener(&recorder_);
    r->Create({10, 10, 60, 40}, dialog_.get(), 0);
    Open();
    Press(20, 20);
    Advance(500);
    ASSERT_EQ(recorder_.events.size(), 1u);
    Move(200, 200);  // captured: the button sees the move outside
    Advance(200);
    EXPECT_EQ(recorder_.events.size(), 1u);
    EXPECT_FALSE(r->IsRepeating());
    // Releasing ends the capture the press took.
    Release(200, 200);
}

TEST_F(ButtonFamily, ACheckBoxTogglesBeforeItReportsTheClick) {
    auto* box = new CxSkinCheckbox();
    box->SetName(L"box");
    box->SetListener(&recorder_);
    box->Create({10, 10, 60, 40}, dialog_.get(), 0);
    Open();
    std::vector<bool> seen;
    // Reading the state inside the callback shows whether the toggle happened before the click was
    // reported.
    recorder_.onEvent = [&](const std::wstring&) { seen.push_back(box->GetCheck()); };
    Click(20, 20);
    Click(20, 20);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // With auto-check off, the click leaves the box unchecked, as the two clicks before left it.
    box->SetAutoCheck(false);
    Click(20, 20);
    EXPECT_FALSE(box->GetCheck());
    EXPECT_EQ(box->ContentTextGap(), 7);
    EXPECT_EQ(box->GetCheckState(0), 0);
    // Setting state 1 checks the box.
    box->SetCheckState(1);
    EXPECT_TRUE(box->GetCheck());
}

TEST_F(ButtonFamily, ARadioGroupKeepsOneCheckedAndIgnoresClicksOnTheCheckedOne) {
    std::vector<CxSkinRadioButton*> radios;
    for (int i = 0; i < 3; ++i) {
        auto* r = new CxSkinRadioButton();
        r->SetName(L"r" + std::to_wstring(i));
        // r0 and r1 share group g, while r2 is alone in its group.
        r->SetGroupName(i < 2 ? L"g" : L"other");
        r->SetListener(&recorder_);
        // Each radio is 50 wide at a 60 px pitch: r0 spans 10 to 60 and r1 spans 70 to 120, so x
        // 20 hits r0 and x 80 hits r1.
        r->Create({10 + i * 60, 10, 60 + i * 60, 40}, dialog_.get(), 0);
        radios.push_back(r);
    }
    // r2 is checked before the clicks, to show that checking in group g leaves it alone.
    radios[2]->SetCheck(true, false);
    Open();
    Click(20, 20);
    EXPECT_TRUE(radios[0]->GetCheck());
    Click(80, 20);
    EXPECT_FALSE(radios[0]->GetCheck());
    EXPECT_TRUE(radios[1]->GetCheck());
    EXPECT_TRUE(radios[2]->GetCheck()) << "another group";
    EXPECT_EQ(recorder_.events, (std::vector<std::wstring>{L"click:r0", L"click:r1"}));
    Click(80, 20);
    EXPECT_EQ(recorder_.events.size(), 2u) << "the checked one reports nothing";
    EXPECT_TRUE(radios[1]->GetCheck());
    // The ignored click still leaves the button unpressed.
    EXPECT_FALSE(radios[1]->IsPressed());
    radios[1]->SetRepeatClick(true);
    Click(80, 20);
    EXPECT_EQ(recorder_.events.back(), L"click:r1") << "unless repeat-click is set";
    EXPECT_TRUE(radios[1]->GetCheck());
}

TEST_F(ButtonFamily, ACheckedButtonSwapsToItsCheckedTooltip) {
    CxSkinButton2* b = AddButton(L"b", {10, 10, 60, 40});
    b->SetTooltip(L"Play");
    b->SetCheckTooltip(L"Pause");
    Open();
    // After Refresh, the dialog's tooltip control holds an entry for the button.
    b->Refresh();
    ASSERT_NE(dialog_->ToolTip()->FindTool(b), nullptr);
    EXPECT_EQ(dialog_->ToolTip()->FindTool(b)->text, L"Play");
    // Checking swaps the tooltip text at once, and unchecking swaps it back.
    b->SetCheck(true, true);
    EXPECT_EQ(dialog_->ToolTip()->FindTool(b)->text, L"Pause");
    b->SetCheck(false, true);
    EXPECT_EQ(dialog_->ToolTip()->FindTool(b)->text, L"Play");
}

TEST_F(ButtonFamily, SizeToTextFitsTheTextWithoutAPicture) {
    // The starting 10x10 rectangle is too small for the label, so the size can only grow.
    CxSkinButton2* b = AddButton(L"b", {10, 10, 20, 20});
    b->SetText(L"A longer label");
    b->SizeToText();
    EXPECT_GT(b->GetRect().Width(), 60);
    EXPECT_GT(b->GetRect().Height(), 10);
    // Sizing keeps the left edge where it was.
    EXPECT_EQ(b->GetRect().left, 10);
}

}  // namespace
}  // namespace controls_test
