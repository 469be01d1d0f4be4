// Callbacks that pull the ground from under the code that called them: a
// click that destroys its own button or the whole page, messages posted for
// elements that are gone, and modal loops opened from a click.
#include <gtest/gtest.h>

#include <thread>

#include "ControlsFixture.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CUIDialog.h"
#include "ui/controls/CxSkinRepeatButton.h"

namespace controls_test {
namespace {

using Reentrancy = Fixture;

TEST_F(Reentrancy, AClickThatDestroysItsOwnButtonTouchesNoFreedMemory) {
    CxSkinButton2* b = AddButton(L"self", {10, 10, 60, 40});
    b->SetTooltip(L"going");
    Open();
    recorder_.onEvent = [&](const std::wstring&) { CLayerWnd::DestroyElement(b); };
    Move(20, 20);
    Click(20, 20);
    EXPECT_EQ(recorder_.events, std::vector<std::wstring>{L"click:self"});
    EXPECT_TRUE(dialog_->Children().empty());
    EXPECT_EQ(dialog_->HoveredElement(), nullptr);
    EXPECT_EQ(dialog_->GetFocusElement(), nullptr);
    EXPECT_EQ(dialog_->GetCaptureElement(), nullptr);
    EXPECT_TRUE(dialog_->ToolTip()->Tools().empty());
    // The window goes on working.
    Move(25, 25);
    Click(25, 25);
    Advance(20);
}

TEST_F(Reentrancy, AClickThatReplacesTheWholePageKeepsRoutingSound) {
    Probe* page = AddProbe({0, 0, kWidth, kHeight}, nullptr, true);
    CxSkinButton2* b = AddButton(L"go", {10, 10, 60, 40}, page);
    AddButton(L"other", {100, 10, 160, 40}, page);
    Open();
    recorder_.onEvent = [&](const std::wstring&) {
        // Navigating: the page with the clicked button goes, a new one comes.
        CLayerWnd::DestroyElement(page);
        Probe* next = AddProbe({0, 0, kWidth, kHeight}, nullptr, true);
        AddButton(L"next", {10, 10, 60, 40}, next);
    };
    Move(20, 20);
    EXPECT_EQ(dialog_->HoveredElement(), b);
    Click(20, 20);
    recorder_.onEvent = nullptr;
    Click(20, 20);
    EXPECT_EQ(recorder_.events, (std::vector<std::wstring>{L"click:go", L"click:next"}));
}

TEST_F(Reentrancy, DestroyingTheHoveredElementFromAnotherElementsLeaveIsSafe) {
    CxSkinButton2* a = AddButton(L"a", {10, 10, 60, 40});
    CxSkinButton2* b = AddButton(L"b", {100, 10, 160, 40});
    Open();
    Move(20, 20);
    // Destroying both while the dialog handles one event.
    loop_.PostTask([&] {
        dialog_->BeginEvent();
        CLayerWnd::DestroyElement(a);
        CLayerWnd::DestroyElement(b);
        EXPECT_EQ(dialog_->HoveredElement(), nullptr);
        dialog_->EndEvent();
    });
    Pump();
    Move(110, 20);
    EXPECT_TRUE(dialog_->Children().empty());
}

TEST_F(Reentrancy, APostedMessageForAnElementThatIsGoneIsDropped) {
    CUIDialog ui(loop_, L"");
    ui.SetDialogSize(200, 100);
    ui.Create();
    ASSERT_TRUE(ui.Open());
    auto* probe = new Probe();
    probe->Create({10, 10, 50, 50}, &ui, 0);
    const auto handle = reinterpret_cast<std::uintptr_t>(static_cast<CLayerWnd*>(probe));
    // A worker posts, the user-interface thread destroys the element first.
    std::thread worker([&] {
        loop_.Post(ui.Window(), CUIDialog::kInvalidateElement, handle);
        loop_.Post(ui.Window(), CUIDialog::kElementMessage, handle, 3);
        loop_.Post(ui.Window(), 2500, handle, 4);
    });
    worker.join();
    CLayerWnd::DestroyElement(probe);
    Pump();  // ASan reports any use of the freed element
    auto* alive = new Probe();
    alive->Create({10, 10, 50, 50}, &ui, 0);
    loop_.Post(ui.Window(), CUIDialog::kElementMessage,
               reinterpret_cast<std::uintptr_t>(static_cast<CLayerWnd*>(alive)), 3);
    Pump();
    EXPECT_EQ(alive->log.back(), L"message 1135 3");
}

// A dialog whose button opens a nested modal dialog from its click.
TEST_F(Reentrancy, ANestedModalDialogBlocksItsOwnerAndStillPaintsAndRunsTimers) {
    CxSkinButton2* open = AddButton(L"open", {10, 10, 60, 40});
    auto* repeat = new CxSkinRepeatButton();
    repeat->SetName(L"repeat");
    repeat->Create({100, 10, 160, 40}, dialog_.get(), 0);
    Open();
    int result = 0;
    bool ownerBlocked = false;
    std::uint64_t ownerPaints = 0;
    recorder_.onEvent = [&](const std::wstring& e) {
        if (e != L"click:open") {
            return;
        }
        CxSkinDialog modal(loop_, dialog_->Window());
        modal.SetDialogSize(120, 80);
        modal.Create();
        CxSkinButton2* ok = new CxSkinButton2();
        Recorder okRecorder;
        okRecorder.onEvent = [&](const std::wstring&) { modal.EndDialog(CxSkinDialog::kIdOk); };
        ok->SetName(L"ok");
        ok->SetListener(&okRecorder);
        ok->Create({10, 10, 110, 70}, &modal, 0);
        loop_.PostTask([&] {
            ownerBlocked = !loop_.IsEnabled(dialog_->Window());
            // The owner gets no input, but its paints and timers go on.
            const std::uint64_t before = dialog_->PaintCount();
            open->Redraw();
            clock_.Advance(20);
            loop_.PostTask([&, before] {
                ownerPaints = dialog_->PaintCount() - before;
                const platform::Rect r = loop_.GetRect(modal.Window());
                backend_.Click({r.left + 50, r.top + 40});
            });
        });
        result = modal.DoModal();
    };
    Click(20, 20);
    EXPECT_EQ(result, CxSkinDialog::kIdOk);
    EXPECT_TRUE(ownerBlocked);
    EXPECT_EQ(ownerPaints, 1u);
    EXPECT_TRUE(loop_.IsEnabled(dialog_->Window())) << "enabled again after the modal loop";
}

TEST_F(Reentrancy, AClickOnTheBlockedOwnerDoesNotReachItsButtons) {
    AddButton(L"b", {10, 10, 60, 40});
    Open();
    CxSkinDialog modal(loop_, dialog_->Window());
    modal.SetDialogSize(50, 50);
    modal.Create();
    ASSERT_TRUE(modal.Open());
    modal.SetCornerRadius(0);
    loop_.PostTask([&] {
        const platform::Rect owner = loop_.GetRect(dialog_->Window());
        const platform::Rect mine = loop_.GetRect(modal.Window());
        // Somewhere on the owner that the modal dialog does not cover.
        const platform::Point at{owner.left + 20, owner.top + 20};
        ASSERT_FALSE(mine.Contains(at));
        backend_.Click(at);
        loop_.PostTask([&] { modal.EndDialog(7); });
    });
    EXPECT_EQ(modal.DoModal(), 7);
    EXPECT_TRUE(recorder_.events.empty());
}

}  // namespace
}  // namespace controls_test
