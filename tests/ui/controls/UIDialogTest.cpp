// The markup-loaded dialog: building through the program's environment,
// closing when that fails, registering with the main window, placing.
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "ui/controls/CUIDialog.h"
#include "ui/controls/IxSkinDialogHandler.h"
#include "ui/controls/IxUIDialogEnvironment.h"

namespace controls_test {
namespace {

// The environment records every name it is asked to load and counts registrations. When build is
// false, LoadWindow fails before it sizes or creates the dialog.
class Environment : public IxUIDialogEnvironment {
  public:
    bool LoadWindow(CUIDialog& dialog, const std::wstring& name) override {
        loaded.push_back(name);
        if (!build) {
            return false;
        }
        // The 200 x 120 size is what later tests check: width 200, rect (30, 40, 230, 160), and a
        // centred left edge of (1920 - 200) / 2.
        dialog.SetDialogSize(200, 120);
        dialog.Create();
        return true;
    }
    void RegisterDialog(CUIDialog&) override { ++registered; }
    void UnregisterDialog(CUIDialog&) override { --registered; }
    void ShowMessage(std::intptr_t id) override { messages.push_back(id); }
    bool build = true;
    int registered = 0;
    std::vector<std::wstring> loaded;
    std::vector<std::intptr_t> messages;
};

class Handler : public IxSkinDialogHandler {
  public:
    void OnLoaded(CxSkinDialog&) override { ++loaded; }
    void OnWindowDestroyed(CxSkinDialog&) override { ++destroyed; }
    int loaded = 0, destroyed = 0;
};

// The environment is static for all CUIDialog instances. It is installed before each test and
// reset to null after, so no later test keeps a pointer to this fixture's member.
class UIDialog : public Fixture {
  protected:
    UIDialog() { CUIDialog::SetEnvironment(&environment_); }
    ~UIDialog() override { CUIDialog::SetEnvironment(nullptr); }
    Environment environment_;
    Handler handler_;
};

TEST_F(UIDialog, ABuiltDialogTellsItsHandlerAndIsRegisteredWhileItLives) {
    {
        CUIDialog d(loop_, L"DialogSettings");
        d.SetPageHandler(&handler_);
        // The posted task runs inside DoModal's loop and ends the dialog with kIdOk, which DoModal
        // then returns.
        loop_.PostTask([&] { d.EndDialog(CxSkinDialog::kIdOk); });
        EXPECT_EQ(d.DoModal(), CxSkinDialog::kIdOk);
        EXPECT_EQ(environment_.loaded, std::vector<std::wstring>{L"DialogSettings"});
        EXPECT_EQ(handler_.loaded, 1);
        EXPECT_EQ(environment_.registered, 1);
        EXPECT_EQ(loop_.GetRect(d.Window()).Width(), 200);
    }
    EXPECT_EQ(environment_.registered, 0);
    EXPECT_EQ(handler_.destroyed, 1);
}

// A failed markup load and a missing page handler both end DoModal with kIdCancel, and OnLoaded is
// never called in either case.
TEST_F(UIDialog, ADialogWhoseMarkupFailsOrThatHasNoHandlerClosesAtOnce) {
    environment_.build = false;
    CUIDialog failing(loop_, L"Broken");
    failing.SetPageHandler(&handler_);
    EXPECT_EQ(failing.DoModal(), CxSkinDialog::kIdCancel);
    environment_.build = true;
    CUIDialog orphan(loop_, L"NoHandler");
    EXPECT_EQ(orphan.DoModal(), CxSkinDialog::kIdCancel);
    EXPECT_EQ(handler_.loaded, 0);
}

TEST_F(UIDialog, AnExplicitPositionMovesTheDialogThereOtherwiseItIsCentred) {
    CUIDialog placed(loop_, L"Placed");
    placed.SetPageHandler(&handler_);
    placed.SetPosition(30, 40);
    ASSERT_TRUE(placed.Open());
    EXPECT_EQ(loop_.GetRect(placed.Window()), (platform::Rect{30, 40, 230, 160}));
    CUIDialog centred(loop_, L"Centred");
    centred.SetPageHandler(&handler_);
    ASSERT_TRUE(centred.Open());
    const platform::Rect r = loop_.GetRect(centred.Window());
    // Centring uses a 1920-pixel-wide screen here: (1920 - 200) / 2 = 860.
    EXPECT_EQ(r.left, (1920 - 200) / 2);
}

TEST_F(UIDialog, AMessageWithoutAnElementShowsTheMessageForItsNumber) {
    CUIDialog d(loop_, L"");
    ASSERT_TRUE(d.Open());
    // With the value 0 in the element slot, the number 42 goes to ShowMessage.
    loop_.Post(d.Window(), CUIDialog::kElementMessage, 0, 42);
    Pump();
    EXPECT_EQ(environment_.messages, std::vector<std::intptr_t>{42});
}

}  // namespace
}  // namespace controls_test
