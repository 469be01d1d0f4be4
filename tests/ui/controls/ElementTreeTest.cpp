// The element tree inside a skinned dialog: which element a press, a move,
// a wheel turn or a key reaches, in which coordinates, and what hover,
// capture and focus do.
#include <gtest/gtest.h>

#include <algorithm>

#include "ControlsFixture.h"
#include "platform/ui/UiMessages.h"

namespace controls_test {
namespace {

using platform::Rect;
namespace msg = platform::msg;

using ElementTree = Fixture;

TEST_F(ElementTree, OverlappingChildrenTheOneAddedLaterGetsThePress) {
    // The second probe is added later, so it lies above where the two overlap, from 50 to 110.
    Probe* below = AddProbe({10, 10, 110, 110});
    Probe* above = AddProbe({50, 50, 150, 150});
    Open();
    Click(60, 60);
    EXPECT_TRUE(below->log.empty());
    ASSERT_GE(above->log.size(), 2u);
    // The last entry is the release, so the press is the one before it. (60, 60) in a probe at
    // (50, 50) becomes 10 10.
    EXPECT_EQ(above->log[above->log.size() - 2], L"down 10 10");
    Click(20, 20);
    EXPECT_EQ(below->log.back(), L"up 10 10") << "only the lower one lies there";
}

TEST_F(ElementTree, ContainersPassInputToTheirChildrenInTheChildsCoordinates) {
    Probe* panel = AddProbe({100, 80, 300, 280}, nullptr, true);
    // inner sits at (20, 30) in a panel at (100, 80), so its root offset is 120, 110 and the point
    // (125, 115) is (5, 5) inside it.
    Probe* inner = AddProbe({20, 30, 80, 90}, panel);
    Open();
    EXPECT_EQ(dialog_->ChildFromPoint({125, 115}), inner);
    EXPECT_EQ(dialog_->ChildFromPoint({105, 85}), panel)
        << "the container itself where no child is";
    EXPECT_EQ(dialog_->ChildFromPoint({5, 5}), nullptr);
    Click(125, 115);
    EXPECT_NE(std::find(inner->log.begin(), inner->log.end(), L"down 5 5"), inner->log.end());
    EXPECT_EQ(inner->OffsetInRoot(), (platform::Point{120, 110}));
}

TEST_F(ElementTree, AnElementIsEnabledOnlyWhenEveryAncestorIs) {
    Probe* panel = AddProbe({0, 0, 200, 200}, nullptr, true);
    Probe* middle = AddProbe({10, 10, 190, 190}, panel, true);
    // The button lies 10 px into middle, which lies 10 px into panel, so it spans 20 to 70 by 20
    // to 50 in the dialog and (30, 30) falls on it.
    CxSkinButton2* button = AddButton(L"b", {10, 10, 60, 40}, middle);
    Open();
    const struct {
        bool panel, middle, button, expected;
    } cases[] = {
        {true, true, true, true},   {false, true, true, false},   {true, false, true, false},
        {true, true, false, false}, {false, false, false, false},
    };
    for (const auto& c : cases) {
        panel->SetEnabledSelf(c.panel);
        middle->SetEnabledSelf(c.middle);
        button->SetEnabledSelf(c.button);
        recorder_.events.clear();
        // Disabling any one level is enough to refuse the click, whichever level it is.
        EXPECT_EQ(button->IsEnabledThroughAncestors(), c.expected);
        Click(30, 30);
        EXPECT_EQ(recorder_.events.size(), c.expected ? 1u : 0u) << c.panel << c.middle << c.button;
    }
}

TEST_F(ElementTree, ACapturedElementGetsTheMovesAndTheReleaseOutsideItAndThenLeaves) {
    Probe* probe = AddProbe({10, 10, 60, 60});
    Open();
    Press(20, 20);
    EXPECT_EQ(dialog_->GetCaptureElement(), probe);
    // Besides the element capture, the dialog's window takes the system capture.
    EXPECT_EQ(loop_.Capture(), dialog_->Window());
    Move(200, 150);
    // 200, 150 in the dialog is 190, 140 relative to the probe at (10, 10).
    EXPECT_EQ(probe->log.back(), L"move 190 140") << "moves outside still reach it";
    Release(200, 150);
    ASSERT_GE(probe->log.size(), 2u);
    EXPECT_EQ(probe->log[probe->log.size() - 2], L"up 190 140");
    EXPECT_EQ(probe->log.back(), L"leave") << "released outside it";
    EXPECT_EQ(dialog_->GetCaptureElement(), nullptr);
    // A capture value of 0 means no window holds the capture.
    EXPECT_EQ(loop_.Capture(), 0u);
}

TEST_F(ElementTree, AButtonPressedAndReleasedOutsideDoesNotClick) {
    CxSkinButton2* button = AddButton(L"b", {10, 10, 60, 40});
    Open();
    Press(20, 20);
    EXPECT_TRUE(button->IsPressed());
    Move(200, 200);
    // A release outside the pressed button clears its pressed state without a click.
    Release(200, 200);
    EXPECT_TRUE(recorder_.events.empty());
    EXPECT_FALSE(button->IsPressed());
    Press(20, 20);
    Move(200, 200);
    // Coming back inside before the release restores the click.
    Move(25, 25);
    Release(25, 25);
    EXPECT_EQ(recorder_.events, std::vector<std::wstring>{L"click:b"}) << "back inside";
}

TEST_F(ElementTree, HoverMovesFromElementToElementWithALeaveForTheOldOne) {
    CxSkinButton2* a = AddButton(L"a", {10, 10, 60, 40});
    CxSkinButton2* b = AddButton(L"b", {100, 10, 150, 40});
    Probe* panel = AddProbe({200, 100, 300, 200}, nullptr, true);
    Open();
    Move(20, 20);
    EXPECT_TRUE(a->IsOver());
    EXPECT_EQ(dialog_->HoveredElement(), a);
    Move(110, 20);
    EXPECT_FALSE(a->IsOver());
    EXPECT_TRUE(b->IsOver());
    Move(250, 150);
    EXPECT_FALSE(b->IsOver()) << "a container takes no hover";
    EXPECT_EQ(dialog_->HoveredElement(), nullptr);
    // The container gets no move entries at all while the pointer is over it.
    EXPECT_TRUE(panel->log.empty());
    Move(110, 20);
    // The pointer leaves the window.
    backend_.Move({5000, 5000});
    Pump();
    EXPECT_FALSE(b->IsOver());
}

TEST_F(ElementTree, FocusFollowsThePressAndKeysGoToTheFocusedElementOnly) {
    Probe* a = AddProbe({10, 10, 60, 60});
    Probe* b = AddProbe({100, 10, 150, 60});
    Open();
    Click(20, 20);
    EXPECT_EQ(dialog_->GetFocusElement(), a);
    Click(110, 20);
    EXPECT_EQ(dialog_->GetFocusElement(), b);
    // The element losing focus gets its kill-focus before any key arrives.
    EXPECT_EQ(a->log.back(), L"killfocus");
    backend_.Key('A');
    Pump();
    // 'A' arrives as key code 65.
    EXPECT_EQ(b->log.back(), L"key 65");
    EXPECT_NE(a->log.back(), L"key 65");
}

TEST_F(ElementTree, EnterAndEscapeReachTheFocusedElementAndNeverEndTheDialog) {
    Probe* a = AddProbe({10, 10, 60, 60});
    Open();
    Click(20, 20);
    int result = -1;
    // The task runs inside the modal loop. It sends both keys and posts EndDialog as a second
    // task, so the dialog ends only after the keys were handled.
    loop_.PostTask([&] {
        backend_.Key(platform::vk::kReturn);
        backend_.Key(platform::vk::kEscape);
        loop_.PostTask([&] { dialog_->EndDialog(5); });
    });
    result = dialog_->DoModal();
    EXPECT_EQ(result, 5) << "neither key ended the modal loop";
    const auto enter = std::find(a->log.begin(), a->log.end(), L"key 13");
    ASSERT_NE(enter, a->log.end());
    ASSERT_NE(enter + 1, a->log.end());
    // Enter (13) and Escape (27) reach the element in the order they were sent.
    EXPECT_EQ(*(enter + 1), L"key 27");
}

TEST_F(ElementTree, TheWheelGoesToTheTopElementUnderThePointerInItsCoordinates) {
    AddProbe({10, 10, 200, 200});
    Probe* top = AddProbe({50, 50, 150, 150});
    Open();
    Move(60, 70);
    backend_.Wheel(Screen(60, 70), -1);
    Pump();
    // One notch down arrives as -120, and (60, 70) becomes (10, 20) in the top probe.
    EXPECT_EQ(top->log.back(), L"wheel -120 10 20");
}

TEST_F(ElementTree, ACoordinateBeyond10000CountsAsLeavingForTheCapturedElement) {
    Probe* probe = AddProbe({10, 10, 60, 60});
    Open();
    Press(20, 20);
    probe->log.clear();
    // The message is sent straight to the window, and the left-button flag stands for the held
    // press.
    loop_.Send(dialog_->Window(), msg::kMouseMove, msg::kMkLButton, msg::MakePointParam(20001, 5));
    EXPECT_EQ(probe->log, std::vector<std::wstring>{L"leave"});
    loop_.Send(dialog_->Window(), msg::kMouseMove, msg::kMkLButton, msg::MakePointParam(9999, 5));
    // 9999 - 10 = 9989 and 5 - 10 = -5, relative to the probe.
    EXPECT_EQ(probe->log.back(), L"move 9989 -5") << "10000 and below is an ordinary move";
}

TEST_F(ElementTree, ADoubleClickGivesClickDoubleClickClickAsTheButtonMessagesCome) {
    AddButton(L"b", {10, 10, 60, 40});
    Open();
    Click(20, 20);
    clock_.Advance(100);
    // backend_.Click does not advance the clock, so a second click 100 ms later and 1 px away
    // pairs with the first.
    backend_.Click(Screen(21, 20));
    Pump();
    EXPECT_EQ(recorder_.events, (std::vector<std::wstring>{L"click:b", L"double:b", L"click:b"}));
    // Fixture::Click also adds more than the double-click window, so the next press cannot pair.
    clock_.Advance(1000);
    recorder_.events.clear();
    Click(20, 20);
    EXPECT_EQ(recorder_.events, std::vector<std::wstring>{L"click:b"}) << "too late for a double";
}

TEST_F(ElementTree, APressOnAnEmptySpotMovesTheWindowAndOneOnAControlNever) {
    AddButton(L"b", {10, 10, 60, 40});
    Open();
    Press(20, 20);
    // A press on a control never starts a window drag.
    EXPECT_FALSE(loop_.Dragging());
    Release(20, 20);
    const Rect before = loop_.GetRect(dialog_->Window());
    // (300, 200) has no element under it.
    Press(300, 200);
    EXPECT_TRUE(loop_.Dragging());
    backend_.Move(Screen(340, 230));
    Release(340, 230);
    const Rect after = loop_.GetRect(dialog_->Window());
    // The window moves by the pointer's offset during the drag, 40 and 30.
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 30);
    dialog_->SetDragEnabled(false);
    Press(300, 200);
    EXPECT_FALSE(loop_.Dragging());
}

TEST_F(ElementTree, RightClicksAndHiddenOrFrozenElements) {
    CxSkinButton2* button = AddButton(L"b", {10, 10, 60, 40});
    // The probe is added after the button, so it lies above it.
    Probe* below = AddProbe({0, 0, 100, 100});
    // The probe lies above the button; hide it and the button is reached.
    below->SetVisible(false);
    Open();
    RightClick(20, 20);
    EXPECT_EQ(recorder_.events, std::vector<std::wstring>{L"right:b"});
    button->SetFreeze(true);
    Click(20, 20);
    EXPECT_EQ(recorder_.events.size(), 1u) << "a frozen control takes no mouse";
}

TEST_F(ElementTree, MessagesAddressedToAnElementReachItsOnMessage) {
    Probe* probe = AddProbe({10, 10, 60, 60});
    Open();
    const auto result =
        loop_.Send(dialog_->Window(), 2100, reinterpret_cast<std::uintptr_t>(probe), 9);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(probe->log.back(), L"message 2100 9");
}

}  // namespace
}  // namespace controls_test
