// Skinned dialogs on a real X server: a virtual one (Xvfb) that this test
// starts itself on a free display, with input injected through XTest by
// xdotool. Everything started is ended when the program ends, however.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "ControlsFixture.h"
#include "platform/clock/Clock.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/ui/UiBackends.h"
#include "platform/ui/UiLoop.h"
#include "support/LoopPump.h"
#include "support/WatchedProcess.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/CxSkinStatic2.h"
#include "ui/controls/CxSkinToolTip.h"

namespace controls_test {
namespace {

// Runs skinned dialogs against a real X server and drives them with injected pointer input. A
// global gtest environment, XServer, checks for Xvfb and xdotool, starts Xvfb on a display it
// picks itself and waits for that display number. It then points DISPLAY and the GTK backend at
// that server before any suite runs, and its TearDown kills the server and removes the shared work
// directory. The SkinGui fixture opens one UI backend and loop for the whole suite and builds
// dialogs and buttons per test. It pumps the loop while xdotool moves and clicks at screen points
// derived from each dialog's window rectangle.
std::filesystem::path WorkDir() {
    // A function-local static is built once, so every call in the process returns the same
    // directory; the random_device suffix keeps concurrent runs from sharing it.
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::path(VOKARI_BINARY_DIR) / "tmp" /
                 ("SkinControlsGui-" + std::to_string(std::random_device{}()));
        // Clears anything left under the same name by an earlier run before the directory is
        // recreated empty.
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

using testing_support::Kill;
using testing_support::ReadFile;
using testing_support::Shell;

// Keeps each spawned process's files under the shared work directory; the returned path is what
// Kill takes later.
std::filesystem::path Spawn(const std::string& name, const std::string& command) {
    return testing_support::Spawn(WorkDir(), name, command);
}

// Global environment: gtest calls SetUp once before any suite and TearDown once after all of them,
// so every GUI test in the program shares one server.
class XServer : public ::testing::Environment {
  public:
    void SetUp() override {
        // Shell returns the shell's exit status; if either program is not on PATH the environment
        // fails and no display test runs against a missing server.
        ASSERT_EQ(Shell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null"), 0)
            << "the display tests need xvfb and xdotool";
        const auto displayFile = WorkDir() / "display";
        // With -displayfd 3, Xvfb chooses a free display and writes its number and a newline to
        // descriptor 3, which the shell redirects into displayFile. -wr gives the root window a
        // white background, which the no-compositor test relies on.
        pid_ = Spawn("xvfb", "Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -wr 3>'" +
                                 displayFile.string() + "'");
        // Polls the file every 50 ms for up to 30 s. Only text ending in a newline counts, so a
        // number still being written is never used.
        const std::uint64_t deadline = platform::MonotonicMs() + 30000;
        std::string display;
        while (platform::MonotonicMs() < deadline) {
            display = ReadFile(displayFile);
            if (!display.empty() && display.back() == '\n') {
                break;
            }
            platform::SleepMs(50);
        }
        // Empty after the deadline means the server never reported a display.
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        // Drops the newline, so "1\n" becomes display ":1". The environment is then pointed at
        // that server over X11, and inherited Wayland and backend overrides are removed, so the
        // backend opened later connects here.
        display.pop_back();
        ::setenv("DISPLAY", (":" + display).c_str(), 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("VOKARI_UI_BACKEND");
    }
    // Runs after every suite has torn down its backend and loop.
    void TearDown() override {
        Kill(pid_);
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during shutdown.
        std::filesystem::remove_all(WorkDir(), ec);
    }

  private:
    std::filesystem::path pid_;
};

// Registering at static initialisation puts the environment in place before RUN_ALL_TESTS; gtest
// takes ownership of the new object.
const auto* const kServer = ::testing::AddGlobalTestEnvironment(new XServer);

class SkinGui : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // One backend and one loop serve every test of the suite; release() hands the backend to
        // this raw pointer, which TearDownTestSuite deletes.
        backend_ = platform::OpenUiBackend().release();
        loop_ = new platform::UiLoop(*backend_, platform::SystemClock());
    }
    static void TearDownTestSuite() {
        // The loop goes first because it was built on a reference to the backend.
        delete loop_;
        delete backend_;
        loop_ = nullptr;
        backend_ = nullptr;
    }
    void SetUp() override {
        // Fails each test at once if the backend that opened is not GTK, for example when no
        // display was reachable.
        ASSERT_EQ(backend_->Kind(), platform::UiBackendKind::Gtk) << "no display";
    }

    static void Pump(unsigned ms) { testing_support::PumpFor(*loop_, *backend_, ms); }
    template <typename Done>
    static bool PumpUntil(Done done, unsigned ms = 10000) {
        // The default limit is 10 s; the tests assert on the returned bool.
        return testing_support::PumpUntil(*loop_, *backend_, done, ms);
    }
    // A shown 300 x 200 dialog, centred on the screen.
    std::unique_ptr<CxSkinDialog> MakeDialog(platform::WindowId owner = 0, int w = 300,
                                             int h = 200) {
        auto d = std::make_unique<CxSkinDialog>(*loop_, owner);
        d->SetDialogSize(w, h);
        d->Create();
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(d->Open());
        return d;
    }
    // The name doubles as the label, and every button reports to recorder_, so a click on the
    // button named "b" is recorded as "click:b".
    CxSkinButton2* Button(CxSkinDialog& d, const std::wstring& name, platform::Rect r) {
        auto* b = new CxSkinButton2();
        b->SetName(name);
        b->SetText(name);
        b->SetBackgroundColor(0xFF3050A0);
        b->SetListener(&recorder_);
        b->Create(r, &d, 0);
        return b;
    }
    // Turns a point inside the dialog into the screen coordinates "x y" that xdotool expects. A
    // 300 x 200 dialog centred on the 640 x 480 screen sits at (170, 140), so (60, 40) becomes
    // "230 180".
    static std::string At(const CxSkinDialog& d, int x, int y) {
        const platform::Rect r = loop_->GetRect(d.Window());
        return std::to_string(r.left + x) + " " + std::to_string(r.top + y);
    }

    Recorder recorder_;
    static platform::UiBackend* backend_;
    static platform::UiLoop* loop_;
};

platform::UiBackend* SkinGui::backend_ = nullptr;
platform::UiLoop* SkinGui::loop_ = nullptr;

TEST_F(SkinGui, ClicksAndHoversFromTheServerReachTheRightButtons) {
    auto d = MakeDialog();
    CxSkinButton2* a = Button(*d, L"a", {20, 20, 120, 60});
    CxSkinButton2* b = Button(*d, L"b", {160, 20, 260, 60});
    d->ShowDialog(true);
    // Gives the server time to map and draw the window before the pointer moves.
    Pump(400);
    ASSERT_EQ(Shell("xdotool mousemove " + At(*d, 60, 40)), 0);
    ASSERT_TRUE(PumpUntil([&] { return a->IsOver(); })) << "hover reached a";
    EXPECT_FALSE(b->IsOver());
    // Moving onto b and clicking in one command also takes the pointer off a, which the later
    // check on a relies on.
    ASSERT_EQ(Shell("xdotool mousemove " + At(*d, 200, 40) + " click 1"), 0);
    ASSERT_TRUE(PumpUntil([&] { return !recorder_.events.empty(); }));
    // A short extra pump after the first event lets any second, unwanted event arrive before the
    // list is compared.
    Pump(100);
    EXPECT_EQ(recorder_.events, std::vector<std::wstring>{L"click:b"});
    EXPECT_FALSE(a->IsOver()) << "a was left";
    // Once the button is released, b may still be hovered, but it must not be left pressed.
    EXPECT_TRUE(b->IsOver() || !b->IsPressed());
}

TEST_F(SkinGui, ATooltipAppearsAfterItsDelay) {
    auto d = MakeDialog();
    CxSkinButton2* a = Button(*d, L"tip", {20, 20, 120, 60});
    a->SetTooltip(L"A tooltip");
    a->Refresh();  // a tooltip set after Create is registered by Refresh
    d->ShowDialog(true);
    Pump(400);
    // Parks the pointer away from the button first, so that the next move is a fresh entry and the
    // delay is timed from it.
    ASSERT_EQ(Shell("xdotool mousemove " + At(*d, 200, 150)), 0);
    Pump(100);
    const std::uint64_t start = platform::MonotonicMs();
    ASSERT_EQ(Shell("xdotool mousemove " + At(*d, 60, 40)), 0);
    CxSkinToolTip* tip = d->ToolTip();
    ASSERT_TRUE(PumpUntil([&] { return tip->Showing(); }, 5000));
    // Allows 50 ms of slack for timer and pump granularity.
    EXPECT_GE(platform::MonotonicMs() - start, CxSkinToolTip::kInitialDelayMs - 50);
    EXPECT_EQ(tip->ShownText(), L"A tooltip");
    EXPECT_EQ(loop_->ActiveWindow(), d->Window()) << "the owner keeps the activation";
    // Any click is expected to hide a showing tooltip.
    ASSERT_EQ(Shell("xdotool click 1"), 0);
    EXPECT_TRUE(PumpUntil([&] { return !tip->Showing(); }));
}

TEST_F(SkinGui, ANestedModalDialogBlocksItsOwnerAndReturnsItsResult) {
    auto d = MakeDialog(0, 400, 300);
    Button(*d, L"open", {20, 20, 120, 60});
    Button(*d, L"other", {20, 200, 120, 260});
    d->ShowDialog(true);
    Pump(400);
    int result = 0;
    std::vector<std::wstring> seenWhileModal;
    // The handler runs inside the owner's click dispatch, so the modal dialog's loop runs nested
    // within that click.
    recorder_.onEvent = [&](const std::wstring& e) {
        if (e != L"click:open") {
            return;
        }
        // Owned by the outer dialog's window, which is what lets it block clicks on that owner.
        CxSkinDialog modal(*loop_, d->Window());
        modal.SetDialogSize(160, 100);
        modal.Create();
        Recorder okRecorder;
        okRecorder.onEvent = [&](const std::wstring&) { modal.EndDialog(CxSkinDialog::kIdOk); };
        ASSERT_TRUE(modal.Open());
        auto* ok = new CxSkinButton2();
        ok->SetName(L"ok");
        ok->SetBackgroundColor(0xFF30A050);
        ok->SetListener(&okRecorder);
        ok->Create({20, 20, 140, 80}, &modal, 0);
        // Posted as a task so the scripted clicks run from inside DoModal's loop once it is
        // running, rather than before it starts.
        loop_->PostTask([&] {
            Pump(300);
            // The owner's other button lies outside the modal dialog.
            Shell("xdotool mousemove " + At(*d, 60, 230) + " click 1");
            Pump(300);
            // Snapshot taken after the click on the owner's other button; it must still hold only
            // the click that opened the modal dialog.
            seenWhileModal = recorder_.events;
            // The ok click fires okRecorder, whose EndDialog(kIdOk) makes DoModal return.
            Shell("xdotool mousemove " + At(modal, 80, 50) + " click 1");
        });
        // Blocks until EndDialog; result stays 0 until then, which is what the outer PumpUntil
        // waits on.
        result = modal.DoModal();
    };
    ASSERT_EQ(Shell("xdotool mousemove " + At(*d, 60, 40) + " click 1"), 0);
    ASSERT_TRUE(PumpUntil([&] { return result != 0; }, 15000));
    EXPECT_EQ(result, CxSkinDialog::kIdOk);
    EXPECT_EQ(seenWhileModal, std::vector<std::wstring>{L"click:open"})
        << "the owner took no click while the modal dialog ran";
    // Cleared so that the next click on the owner does not open a second modal dialog.
    recorder_.onEvent = nullptr;
    ASSERT_EQ(Shell("xdotool mousemove " + At(*d, 60, 230) + " click 1"), 0);
    EXPECT_TRUE(PumpUntil([&] { return recorder_.events.back() == L"click:other"; }))
        << "the owner takes input again";
}

// A dialog whose background is fully transparent, holding a red control at
// 50 % transparency on its left half.
class SeeThrough {
  public:
    // The fully transparent background image leaves only the red control opaque enough to show;
    // Open comes after the control so it is part of the first layout.
    explicit SeeThrough(platform::UiLoop& loop) : dialog(loop) {
        dialog.SetBackgroundImage(MakePicture(L"clear.png", 200, 100, 0x00000000));
        dialog.SetDialogSize(200, 100);
        dialog.Create();
        auto* red = new CxSkinStatic2();
        red->SetBackgroundColor(0xFFFF0000);
        red->SetTransparency(50);
        red->Create({0, 0, 100, 100}, &dialog, 0);
        dialog.Open();
    }
    CxSkinDialog dialog;
};

platform::GtkBackend& Gtk(platform::UiBackend* backend) {
    // A reference dynamic_cast throws std::bad_cast unless the backend really is the GTK one,
    // which SetUp has already asserted.
    return dynamic_cast<platform::GtkBackend&>(*backend);
}

TEST_F(SkinGui, WithoutACompositorTheWindowIsCutToItsVisiblePixels) {
    // The server starts without a compositor; the other test stops its compositor before
    // returning.
    ASSERT_FALSE(Gtk(backend_).Composited());
    SeeThrough w(*loop_);
    w.dialog.ShowDialog(true);
    Pump(500);
    const platform::Rect r = loop_->GetRect(w.dialog.Window());
    const platform::Frame screen = Gtk(backend_).CaptureScreen({0, 0, 640, 480});
    // Alpha is masked off. The pixel in the transparent half must be the root window's white, from
    // -wr, because the window does not cover those pixels.
    EXPECT_EQ(screen.At(r.left + 150, r.top + 50) & 0xFFFFFF, 0xFFFFFFu)
        << "the transparent half shows the white root, not black";
    EXPECT_NE(screen.At(r.left + 50, r.top + 50) & 0xFFFFFF, 0xFFFFFFu) << "the control is there";
}

TEST_F(SkinGui, UnderACompositorAHalfTransparentControlBlendsWithWhatLiesBelow) {
    // xcompmgr -n composites without shadows, so nothing darkens the pixels measured below.
    const auto compositor = Spawn("xcompmgr", "xcompmgr -n");
    struct Stop {
        std::filesystem::path pid;
        // Kills the compositor on every exit from the test, including a failed ASSERT, so later
        // tests run uncomposited again.
        ~Stop() { Kill(pid); }
    } stop{compositor};
    // Waits until the backend itself reports compositing, not merely until the process exists.
    ASSERT_TRUE(PumpUntil([&] { return Gtk(backend_).Composited(); })) << "xcompmgr did not start";
    SeeThrough w(*loop_);
    w.dialog.ShowDialog(true);
    Pump(800);
    const platform::Rect r = loop_->GetRect(w.dialog.Window());
    const platform::Frame screen = Gtk(backend_).CaptureScreen({0, 0, 640, 480});
    // (5, 5) lies outside the centred dialog, so it shows the compositor's own background.
    const std::uint32_t ground = screen.At(5, 5) & 0xFFFFFF;
    ASSERT_EQ(ground, 0x808080u) << "the compositor's own ground";
    const std::uint32_t blended = screen.At(r.left + 50, r.top + 50) & 0xFFFFFF;
    // Half red over grey: 0x80 + 0x80 / 2 in red, half the grey elsewhere.
    EXPECT_NEAR(static_cast<int>(blended >> 16), 0xC0, 3);
    // Green and blue come only from the grey: 0x80 / 2 = 0x40.
    EXPECT_NEAR(static_cast<int>((blended >> 8) & 0xFF), 0x40, 3);
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 0x40, 3);
    // The transparent half shows exactly the compositor background.
    EXPECT_EQ(screen.At(r.left + 150, r.top + 50) & 0xFFFFFF, ground) << "the clear half";
}

}  // namespace
}  // namespace controls_test
