// The main window on the headless backend: its commands, the version timer,
// the activation from a later start and the one exit path that closes the
// open dialogs first, whatever asked for the exit.
#include "app/CMainDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/MainApp.h"
#include "app/RecordingSeams.h"
#include "pages/IMainHandler.h"
#include "platform/clock/Clock.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UiLoop.h"
#include "support/TestSupport.h"
#include "ui/controls/IxSkinDialogHandler.h"
#include "ui/controls/IxUIDialogEnvironment.h"

namespace {

namespace msg = platform::msg;
using testing_support::ScopedEnv;
using testing_support::TempDir;

class MainHandler : public IxSkinDialogHandler, public IMainHandler {
  public:
    void OnLoaded(CxSkinDialog&) override { ++loaded; }
    void OnWindowDestroyed(CxSkinDialog&) override {}
    void Restore() override { ++restored; }
    void Minimize() override {}
    void Close() override {}
    void ShowException(int, int, const std::wstring&, int) override {}
    int loaded = 0;
    int restored = 0;
};

// Builds every document as a plain 300 x 200 window (the main window's
// with the handler above) and lists open dialogs with the main window.
class Environment : public IxUIDialogEnvironment {
  public:
    bool LoadWindow(CUIDialog& dialog, const std::wstring& name) override {
        // Returning false for the main document only when buildMain is cleared lets a test run the
        // window without its document; every other name always loads.
        if (name == CMainDlg::kDocument && !buildMain) {
            return false;
        }
        // Every document gets the same 300 x 200 size, so on the 1280 x 800 screen a centred
        // window lies at (1280 - 300) / 2 = 490 and (800 - 200) / 2 = 300, giving the rect 490,
        // 300, 790, 500 that the first test checks.
        dialog.SetDialogSize(300, 200);
        dialog.Create();
        // Only the main document gets mainHandler, so its loaded and restored counts report on the
        // main window alone; the dialogs share otherHandler.
        dialog.SetPageHandler(name == CMainDlg::kDocument ? &mainHandler : &otherHandler);
        return true;
    }
    // Registration reaches the main window only after main is set, which MakeWindow does. The
    // count of OpenDialogs and the newest-first close order in the exit tests depend on this
    // forwarding.
    void RegisterDialog(CUIDialog& dialog) override {
        if (main) {
            main->RegisterDialog(dialog);
        }
    }
    void UnregisterDialog(CUIDialog& dialog) override {
        if (main) {
            main->UnregisterDialog(dialog);
        }
    }
    // Records each id in the order it was asked for, so a test can compare the whole list.
    void ShowMessage(std::intptr_t id) override { messages.push_back(id); }

    bool buildMain = true;
    CMainDlg* main = nullptr;
    MainHandler mainHandler;
    MainHandler otherHandler;
    std::vector<std::intptr_t> messages;
};

// A markup dialog that writes its name to a log when it is told to cancel.
class LoggingDialog : public CUIDialog {
  public:
    LoggingDialog(platform::UiLoop& loop, std::wstring name, std::vector<std::wstring>& log)
        : CUIDialog(loop, name), name_(std::move(name)), log_(log) {}

  protected:
    // The name is logged before the base class handles the cancel, so the log gives the order in
    // which the dialogs were told to cancel. Passing the message on still lets the dialog close as
    // usual.
    bool OnWindowMessage(const platform::Message& m, std::intptr_t& result) override {
        if (m.id == msg::kCommand && m.wParam == kIdCancel) {
            log_.push_back(name_);
        }
        return CUIDialog::OnWindowMessage(m, result);
    }

  private:
    std::wstring name_;
    std::vector<std::wstring>& log_;
};

class MainDlgTest : public ::testing::Test {
  protected:
    // The environment is process-wide state, so the destructor clears it; otherwise a later test
    // could reach this fixture's destroyed environment.
    MainDlgTest() {
        CUIDialog::SetEnvironment(&environment_);
        backend_.SetScreen({1280, 800}, 96);
    }
    ~MainDlgTest() override { CUIDialog::SetEnvironment(nullptr); }

    // Each hook only counts its calls, so tests can check how many times the window asked for a
    // version check, an install or the release.
    std::unique_ptr<CMainDlg> MakeWindow() {
        CMainDlg::Hooks hooks;
        hooks.checkVersion = [this] { ++versionChecks_; };
        hooks.install = [this] { ++installs_; };
        hooks.releaseDownloadManager = [this] { ++releases_; };
        auto window = std::make_unique<CMainDlg>(loop_, app_, std::move(hooks));
        // The environment forwards dialog registration to this window from now on, so dialogs
        // opened afterwards are listed as its open dialogs.
        environment_.main = window.get();
        return window;
    }
    void Post(CMainDlg& w, std::uint32_t id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
        loop_.Post(w.Window(), id, wParam, lParam);
    }
    // Runs posted work until none is left at the fake clock's current time, so a timer fires only
    // after clock_ has been advanced past its due time.
    void Pump() {
        while (loop_.RunPending()) {
        }
    }
    // A window counts as visible only if the backend knows it, it is shown and it is not
    // minimised; a missing state gives false rather than a null dereference.
    bool Visible(const CMainDlg& w) const {
        const platform::WindowState* state = backend_.State(w.Window());
        return state && state->visible && !state->minimized;
    }

    // Members are built in declaration order, so XDG_RUNTIME_DIR points at the temporary directory
    // before app_ is built, and loop_ comes after the backend and clock it uses. Destruction runs
    // in reverse order.
    TempDir runtime_;
    ScopedEnv run_{"XDG_RUNTIME_DIR", runtime_.Path()};
    platform::HeadlessBackend backend_;
    platform::FakeClock clock_{1000};
    platform::UiLoop loop_{backend_, clock_};
    Environment environment_;
    RecordingSeams seams_;
    CMainApp app_{seams_};
    int versionChecks_ = 0;
    int installs_ = 0;
    int releases_ = 0;
};

TEST_F(MainDlgTest, OpensWithItsDocumentAndChecksTheVersionOnceAfterThreeSeconds) {
    auto window = MakeWindow();
    ASSERT_TRUE(window->Open());
    EXPECT_EQ(environment_.mainHandler.loaded, 1);
    EXPECT_EQ(app_.mainWindowReady, 1);
    // Centred on the screen.
    EXPECT_EQ(loop_.GetRect(window->Window()), (platform::Rect{490, 300, 790, 500}));

    // One millisecond short of the period, nothing fires; the next millisecond fires it exactly
    // once.
    clock_.Advance(CMainDlg::kVersionTimerMs - 1);
    Pump();
    EXPECT_EQ(versionChecks_, 0);
    clock_.Advance(1);
    Pump();
    EXPECT_EQ(versionChecks_, 1);
    // Ten further periods with no second check show the timer is one-shot.
    clock_.Advance(10 * CMainDlg::kVersionTimerMs);
    Pump();
    EXPECT_EQ(versionChecks_, 1) << "the timer is killed when it fires";

    // The install message can arrive after the timer has gone and still reaches its hook.
    Post(*window, CMainDlg::kInstallMessage);
    Pump();
    EXPECT_EQ(installs_, 1);
}

TEST_F(MainDlgTest, WindowCommandsHideMinimiseAndRestore) {
    auto window = MakeWindow();
    ASSERT_TRUE(window->Open());
    window->ShowDialog(true);
    ASSERT_TRUE(Visible(*window));

    Post(*window, msg::kCommand, CMainDlg::kCmdHide);
    Pump();
    EXPECT_FALSE(backend_.State(window->Window())->visible);

    Post(*window, msg::kCommand, CMainDlg::kCmdRestore);
    Pump();
    EXPECT_TRUE(Visible(*window));
    EXPECT_EQ(environment_.mainHandler.restored, 1);
    // Restoring also makes the window the active one and calls the page handler's Restore once.
    EXPECT_EQ(loop_.ActiveWindow(), window->Window());

    Post(*window, msg::kCommand, CMainDlg::kCmdMinimize);
    Pump();
    EXPECT_TRUE(loop_.IsMinimized(window->Window()));
    Post(*window, msg::kCommand, CMainDlg::kCmdRestore);
    Pump();
    EXPECT_TRUE(Visible(*window));

    // Not while a dialog of the program is open.
    std::vector<std::wstring> log;
    // Opening registers this dialog with the main window through the environment, and while it is
    // open the minimise command is ignored.
    LoggingDialog dialog(loop_, L"Open", log);
    ASSERT_TRUE(dialog.Open());
    Post(*window, msg::kCommand, CMainDlg::kCmdMinimize);
    Pump();
    EXPECT_FALSE(loop_.IsMinimized(window->Window()));
}

TEST_F(MainDlgTest, ActivationFromALaterStartBringsTheWindowToTheFrontOrEndsIt) {
    auto window = MakeWindow();
    ASSERT_TRUE(window->Open());
    window->ShowDialog(true);
    // Another window of the desktop over it, then the main window hidden.
    CxSkinDialog other(loop_);
    other.SetDialogSize(300, 200);
    other.Create();
    ASSERT_TRUE(other.Open());
    other.ShowDialog(true);
    Post(*window, msg::kCommand, CMainDlg::kCmdHide);
    Pump();
    // Both windows are the same size and centred, so the main window's centre point shows which of
    // the two lies on top.
    const platform::Rect r = loop_.GetRect(window->Window());
    const platform::Point centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ASSERT_EQ(backend_.WindowAt(centre), other.Window());

    // An activation with wParam 0 raises the hidden window above the other one and restores it
    // without ending the program; the quiet flag below ends it instead.
    Post(*window, CMainDlg::kSelfActivated, 0);
    Pump();
    EXPECT_TRUE(Visible(*window));
    EXPECT_EQ(backend_.WindowAt(centre), window->Window());
    EXPECT_EQ(loop_.ActiveWindow(), window->Window());
    EXPECT_FALSE(backend_.State(window->Window())->desc.topmost) << "not left on top";
    EXPECT_EQ(environment_.mainHandler.restored, 1);
    EXPECT_EQ(releases_, 0);

    // The quiet flag ends the program.
    Post(*window, CMainDlg::kSelfActivated, kQuietRun);
    // Run handles the activation already posted, so it returns the cancel code, takes the exit
    // step once and releases the download manager.
    EXPECT_EQ(window->Run(), CxSkinDialog::kIdCancel);
    EXPECT_EQ(app_.exiting, 1);
    EXPECT_EQ(releases_, 1);
}

TEST_F(MainDlgTest, EveryExitRequestClosesOpenDialogsNewestFirstAndEndsOnce) {
    struct Case {
        const char* name;
        std::uint32_t message;
        std::uintptr_t wParam;
    };
    const Case cases[] = {
        {"exit command", msg::kCommand, CMainDlg::kCmdExit},
        {"desktop close", msg::kSysCommand, msg::kScClose},
        {"cancel", msg::kCommand, CxSkinDialog::kIdCancel},
        {"activation with the quiet flag", CMainDlg::kSelfActivated, kQuietRun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture and its counters outlive each case, so the counts are reset here and each
        // case gets a fresh window.
        app_.exiting = 0;
        releases_ = 0;
        auto window = MakeWindow();
        ASSERT_TRUE(window->Open());
        std::vector<std::wstring> log;
        LoggingDialog older(loop_, L"older", log);
        LoggingDialog newer(loop_, L"newer", log);
        ASSERT_TRUE(older.Open());
        ASSERT_TRUE(newer.Open());
        ASSERT_EQ(window->OpenDialogs().size(), 2u);

        Post(*window, c.message, c.wParam);
        // A second request while the first is under way changes nothing.
        Post(*window, msg::kCommand, CMainDlg::kCmdExit);
        EXPECT_EQ(window->Run(), CxSkinDialog::kIdCancel);
        // The dialogs are cancelled newest first, the reverse of the order in which they opened.
        EXPECT_EQ(log, (std::vector<std::wstring>{L"newer", L"older"}));
        EXPECT_EQ(app_.exiting, 1);
        // The release is counted only after the work left over after Run has been pumped, and a
        // later kCmdExitNow does not release a second time.
        Pump();
        EXPECT_EQ(releases_, 1);
        Post(*window, msg::kCommand, CMainDlg::kCmdExitNow);
        Pump();
        EXPECT_EQ(releases_, 1);
    }
}

TEST_F(MainDlgTest, ExitWhileAModalDialogRunsEndsTheDialogAndThenTheWindow) {
    auto window = MakeWindow();
    std::vector<std::wstring> log;
    LoggingDialog question(loop_, L"question", log);
    int answer = -1;
    bool exitingAfterAnswer = false;
    // The task runs inside Run's loop. It posts the exit first, so the exit arrives while DoModal
    // is running, cancels the question, and DoModal returns before exiting is set.
    loop_.PostTask([&] {
        Post(*window, msg::kCommand, CMainDlg::kCmdExit);
        answer = question.DoModal();
        exitingAfterAnswer = app_.exiting == 1;
    });
    EXPECT_EQ(window->Run(), CxSkinDialog::kIdCancel);
    EXPECT_EQ(answer, CxSkinDialog::kIdCancel);
    EXPECT_EQ(log, std::vector<std::wstring>{L"question"});
    EXPECT_FALSE(exitingAfterAnswer) << "the dialog returns before the final exit command";
    EXPECT_EQ(releases_, 1);
}

TEST_F(MainDlgTest, ALoopEndedFromOutsideStillTakesTheFinalExitStepOnce) {
    auto window = MakeWindow();
    // Quitting the loop directly skips the exit commands, yet Run still takes the exit step and
    // the release once.
    loop_.PostTask([this] { loop_.Quit(); });
    window->Run();
    EXPECT_EQ(app_.exiting, 1);
    EXPECT_EQ(releases_, 1);
}

TEST_F(MainDlgTest, WithoutItsDocumentTheWindowEndsAtOnceUnseen) {
    // With no document the window is never presented, mainWindowReady stays 0 and the version
    // timer never starts, yet Run still takes the exit step once.
    environment_.buildMain = false;
    auto window = MakeWindow();
    EXPECT_EQ(window->Run(), CxSkinDialog::kIdCancel);
    EXPECT_EQ(app_.exiting, 1);
    EXPECT_EQ(app_.mainWindowReady, 0);
    EXPECT_EQ(releases_, 1);
    EXPECT_EQ(backend_.PresentCount(window->Window()), 0);
    clock_.Advance(2 * CMainDlg::kVersionTimerMs);
    Pump();
    EXPECT_EQ(versionChecks_, 0);
}

TEST_F(MainDlgTest, StartedHiddenTheWindowRunsUnseenUntilRestored) {
    TempDir home;
    ScopedEnv data("XDG_DATA_HOME", home.Path());
    CMainApp::Options options;
    options.extraStartFlags = kStartHidden;
    CMainApp hiddenApp(seams_, options);
    // The quiet run only sets the start flags here; the hidden flag must survive it for the window
    // below to start unseen.
    hiddenApp.InitInstance({L"/q"});  // sets the flags, then the quiet run ends
    ASSERT_NE(hiddenApp.StartFlags() & kStartHidden, 0u);
    CMainDlg window(loop_, hiddenApp, {});
    // MakeWindow is not used here, so the environment is pointed at this window by hand.
    environment_.main = &window;
    bool shownWhileRunning = true;
    // The outer task sees the window while it runs hidden and asks for a restore. The inner task,
    // queued behind that restore, checks that the window is shown and then exits.
    loop_.PostTask([&] {
        shownWhileRunning = backend_.State(window.Window())->visible;
        loop_.Post(window.Window(), msg::kCommand, CMainDlg::kCmdRestore);
        loop_.PostTask([&] {
            EXPECT_TRUE(backend_.State(window.Window())->visible);
            loop_.Post(window.Window(), msg::kCommand, CMainDlg::kCmdExit);
        });
    });
    window.Run();
    EXPECT_FALSE(shownWhileRunning);
    hiddenApp.ExitInstance();
}

TEST_F(MainDlgTest, ElementMessageWithoutAnElementShowsTheMessageOfItsNumber) {
    auto window = MakeWindow();
    ASSERT_TRUE(window->Open());
    // An element message with wParam 0 and lParam 2 passes the number 2 to the environment's
    // ShowMessage.
    Post(*window, CUIDialog::kElementMessage, 0, 2);
    Pump();
    EXPECT_EQ(environment_.messages, std::vector<std::intptr_t>{2});
}

}  // namespace
