// The GTK backend on a real X server: a virtual one (Xvfb) that this test
// starts itself, with a compositor (xcompmgr) for the alpha tests and input
// injected through XTest with xdotool. The screen is read back as one image
// of the root window; xwd, which rebuilds its picture window by window from
// their own contents, shows what a window holds, alpha included.
#include "platform/gtk/GtkBackend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/Surface.h"
#include "platform/draw/TextLayout.h"
#include "platform/gtk/WindowIcon.h"
#include "platform/ui/UiBackends.h"
#include "platform/ui/UiLoop.h"
#include "support/LoopPump.h"
#include "support/WatchedProcess.h"
#include "support/XwdScreenshot.h"

namespace {

using namespace platform;

// Builds the scratch folder once, on the first call, because the static local is initialised only
// once. remove_all clears anything left from an earlier run that drew the same random suffix,
// before the folder is made again.
std::filesystem::path WorkDir() {
    static const std::filesystem::path dir = [] {
        // One folder per test program: ctest runs several side by side.
        auto d = std::filesystem::path(VOKARI_BINARY_DIR) / "tmp" /
                 ("UiGtkGui-" + std::to_string(std::random_device{}()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

using testing_support::Kill;
using testing_support::ReadFile;
using testing_support::Shell;

// Starts a background command whose files go in the scratch folder. The returned path is what Kill
// takes later to stop it.
std::filesystem::path Spawn(const std::string& name, const std::string& command) {
    return testing_support::Spawn(WorkDir(), name, command);
}

// One virtual X server for the whole program: GTK opens its display once.
class XServer : public ::testing::Environment {
  public:
    // Runs once before any test. It checks that the four tools exist, starts Xvfb on a 640x480
    // 24-bit screen, and waits up to 30 seconds for the display number. It then points DISPLAY at
    // that display and forces GDK onto X11 so that no Wayland session is used instead.
    void SetUp() override {
        ASSERT_EQ(Shell("command -v Xvfb >/dev/null && command -v xwd >/dev/null && "
                        "command -v xdotool >/dev/null && command -v xcompmgr >/dev/null"),
                  0)
            << "the display tests need xvfb, x11-apps, xdotool and xcompmgr";
        const auto displayFile = WorkDir() / "display";
        // -displayfd 3 makes Xvfb pick a free display number and write it to descriptor 3, which
        // the shell redirects into the display file. -wr gives a white root window, which is why
        // the uncomposited tests expect 0xFFFFFF where nothing covers the screen.
        pid_ = Spawn("xvfb", "Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -wr 3>'" +
                                 displayFile.string() + "'");
        const std::uint64_t deadline = MonotonicMs() + 30000;
        std::string display;
        while (MonotonicMs() < deadline) {
            display = ReadFile(displayFile);
            // Only a line that ends in a newline is complete, so a half-written number is never
            // used.
            if (!display.empty() && display.back() == '\n') {
                break;
            }
            SleepMs(50);
        }
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        // Drops the newline. For example "1\n" becomes "1", and DISPLAY becomes ":1".
        display.pop_back();
        ::setenv("DISPLAY", (":" + display).c_str(), 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        ::unsetenv("WAYLAND_DISPLAY");
    }
    // Stops Xvfb after the last test and removes the scratch folder. The error_code overload keeps
    // a failed removal from throwing during teardown.
    void TearDown() override {
        Kill(pid_);
        std::error_code ec;
        std::filesystem::remove_all(WorkDir(), ec);
    }

  private:
    std::filesystem::path pid_;
};

// Registering the environment at static initialisation makes gtest run its SetUp before the Gtk
// suite opens its backend, and that backend needs DISPLAY to be set already.
const auto* const kServer = ::testing::AddGlobalTestEnvironment(new XServer);

std::string Hex(std::uint32_t v) {
    std::ostringstream s;
    s << "0x" << std::hex << v;
    return s.str();
}

::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance) {
    // Compares the blue, green and red bytes one at a time and ignores the top byte, so alpha or
    // padding in a capture never counts. For example, 0xC04041 against 0xC04040 passes at
    // tolerance 2 and fails at 0.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            return ::testing::AssertionFailure()
                   << "screen " << Hex(actual) << ", expected " << Hex(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

// Keeps every message its window gets, in arrival order, and answers 0 to each one.
class Recorder : public WindowHandler {
  public:
    std::intptr_t OnMessage(const Message& m) override {
        messages.push_back(m);
        return 0;
    }
    std::vector<Message> messages;
};

class Gtk : public ::testing::Test {
  protected:
    // One backend and one loop serve the whole suite because GTK opens its display only once. If
    // Open fails, both stay null and every test stops in SetUp.
    static void SetUpTestSuite() {
        backend_ = GtkBackend::Open().release();
        loop_ = backend_ ? new UiLoop(*backend_, SystemClock()) : nullptr;
    }
    static void TearDownTestSuite() {
        delete loop_;
        delete backend_;
        loop_ = nullptr;
        backend_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(backend_, nullptr) << "no display"; }
    void TearDown() override {
        // Windows go before the handlers the test body owned.
        for (WindowId w : windows_) {
            loop_->DestroyWindow(w);
        }
        windows_.clear();
        // loop_ is null only when no display opened, and then windows_ is empty because SetUp
        // stopped the test. Pumping lets GTK finish the destruction before the next test captures
        // the screen.
        if (loop_) {
            Pump(100);
        }
    }

    // Runs the loop for a while so that GTK maps, draws and delivers.
    static void Pump(unsigned ms) { testing_support::PumpFor(*loop_, *backend_, ms); }
    // Returns what testing_support::PumpUntil reports, and the tests assert on it as whether done
    // came true within ms milliseconds.
    template <typename Done>
    static bool PumpUntil(Done done, unsigned ms = 10000) {
        return testing_support::PumpUntil(*loop_, *backend_, done, ms);
    }
    // Creates the window, records it for TearDown, shows it and presents the frame, pumping
    // between the steps. The first pause lets GTK map the window before it gets pixels, and the
    // second lets the picture reach the screen before a test captures it. alpha is the window's
    // constant alpha, and 255 is opaque.
    WindowId Show(Recorder& r, Rect rect, const Surface& frame, std::uint8_t alpha,
                  WindowKind kind = WindowKind::TopLevel, WindowId owner = 0) {
        WindowDesc desc;
        desc.rect = rect;
        desc.title = L"Vokari test";
        desc.kind = kind;
        desc.owner = owner;
        const WindowId w = loop_->CreateWindow(desc, &r);
        windows_.push_back(w);
        loop_->Show(w);
        Pump(300);
        loop_->Present(w, frame.Pixels(), frame.Width(), frame.Height(), frame.StrideBytes(),
                       alpha);
        Pump(500);
        return w;
    }

    std::vector<WindowId> windows_;
    static GtkBackend* backend_;
    static UiLoop* loop_;
};

GtkBackend* Gtk::backend_ = nullptr;
UiLoop* Gtk::loop_ = nullptr;

TEST_F(Gtk, WithoutACompositorTransparentPixelsShowWhatLiesBelow) {
    // The window is shaped rather than blended only when no compositor runs. The compositor test
    // stops its own compositor, so this check holds in later tests as well.
    ASSERT_FALSE(backend_->Composited());
    // Only the left half is painted. The test relies on the unpainted right half being
    // transparent, so that half is cut out of the window's shape.
    Surface frame(100, 100);
    Graphics(frame).FillRect({0, 0, 50, 100}, Brush::Solid(Color::Argb(0xFFFF0000)));
    Recorder r;
    Show(r, {50, 50, 150, 150}, frame, 255);
    const Frame screen = backend_->CaptureScreen({0, 0, 640, 480});
    ASSERT_EQ(screen.width, 640);
    // The window's corner is at (50,50). Screen point (60,60) is window point (10,10), in the red
    // half, and (130,60) is window point (80,10), in the unpainted half.
    EXPECT_TRUE(Near(screen.At(60, 60), 0xFF0000, 0)) << "the opaque half";
    EXPECT_TRUE(Near(screen.At(130, 60), 0xFFFFFF, 0))
        << "the transparent half is cut away: the white root shows, not black";
}

// A present of a region reworks the shape only there: a square made opaque
// inside the cut-away half shows, the rest stays cut.
TEST_F(Gtk, WithoutACompositorARegionPresentUpdatesTheShapeThere) {
    ASSERT_FALSE(backend_->Composited());
    Surface frame(100, 100);
    Graphics(frame).FillRect({0, 0, 50, 100}, Brush::Solid(Color::Argb(0xFF0000FF)));
    Recorder r;
    const WindowId w = Show(r, {50, 200, 150, 300}, frame, 255);
    // Transparent pixels in the first present gave the window a shape.
    EXPECT_TRUE(backend_->Shaped(w));
    Graphics(frame).FillRect({60, 10, 30, 30}, Brush::Solid(Color::Argb(0xFF00FF00)));
    // Dirty rectangles are given as left, top, right, bottom in window coordinates, while FillRect
    // took x, y, width and height. Both describe the same 30x30 square at (60,10).
    const Rect dirty[] = {{60, 10, 90, 40}};
    loop_->Present(w, frame.Pixels(), frame.Width(), frame.Height(), frame.StrideBytes(), 255,
                   dirty);
    Pump(400);
    const Frame screen = backend_->CaptureScreen({0, 0, 640, 480});
    EXPECT_TRUE(Near(screen.At(60, 220), 0x0000FF, 0)) << "the first opaque half";
    // The window's corner is at (50,200). Screen point (125,225) is window point (75,25), inside
    // the green square that spans 60..90 by 10..40. Screen point (145,280) is window point
    // (95,80), which is still transparent.
    EXPECT_TRUE(Near(screen.At(125, 225), 0x00FF00, 0)) << "the newly opaque square";
    EXPECT_TRUE(Near(screen.At(145, 280), 0xFFFFFF, 0)) << "still cut away";
}

// Only the dirty region reaches the screen: what the buffer holds outside
// it is not shown.
TEST_F(Gtk, ARegionPresentChangesOnlyThatRegionOnTheScreen) {
    Surface frame(100, 60);
    Graphics(frame).Clear(Color::Argb(0xFF000000));
    Recorder r;
    // The first present shows the whole window black.
    const WindowId w = Show(r, {300, 300, 400, 360}, frame, 255);
    {
        Graphics g(frame);
        g.Clear(Color::Argb(0xFFFF0000));
        g.FillRect({20, 20, 10, 10}, Brush::Solid(Color::Argb(0xFFFFFFFF)));
    }
    // Only the white 10x10 square lies inside the dirty rectangle. The red clear covers the rest
    // of the buffer, but it must not reach the screen.
    const Rect dirty[] = {{20, 20, 30, 30}};
    loop_->Present(w, frame.Pixels(), frame.Width(), frame.Height(), frame.StrideBytes(), 255,
                   dirty);
    Pump(400);
    const Frame screen = backend_->CaptureScreen({0, 0, 640, 480});
    EXPECT_TRUE(Near(screen.At(325, 325), 0xFFFFFF, 0)) << "the region";
    // Screen point (305,305) is window point (5,5). It is red in the buffer but outside the dirty
    // rectangle, so the screen keeps the black of the first present.
    EXPECT_TRUE(Near(screen.At(305, 305), 0x000000, 0)) << "outside it the old picture";
    EXPECT_TRUE(Near(screen.At(390, 350), 0x000000, 0));
}

// A pop-up opened from a window leaves the activation with it, takes the
// keys while it wants them, and closes on a press elsewhere.
TEST_F(Gtk, APopupKeepsItsOwnerActiveAndClosesOnAPressElsewhere) {
    Surface ownerFrame(200, 150);
    Graphics(ownerFrame).Clear(Color::Argb(0xFF204060));
    Surface popupFrame(80, 60);
    Graphics(popupFrame).Clear(Color::Argb(0xFFE0E0E0));
    Recorder owner, popup;
    const WindowId o = Show(owner, {20, 250, 220, 400}, ownerFrame, 255);
    ASSERT_EQ(loop_->ActiveWindow(), o);
    WindowDesc desc;
    desc.kind = WindowKind::Popup;
    desc.owner = o;
    desc.rect = {100, 300, 180, 360};
    // takesKeyboard sends keys to the pop-up while it is shown, and the pop-up still does not take
    // the activation.
    desc.takesKeyboard = true;
    const WindowId p = loop_->CreateWindow(desc, &popup);
    windows_.push_back(p);
    loop_->Show(p);
    // The pop-up is built here rather than through Show, because Show has no way to set
    // takesKeyboard.
    loop_->Present(p, popupFrame.Pixels(), 80, 60, popupFrame.StrideBytes(), 255);
    Pump(400);
    // Counts how many messages with the given id a recorder has seen. PumpUntil polls it until the
    // expected count arrives.
    const auto got = [](const Recorder& r, std::uint32_t id) {
        int n = 0;
        for (const Message& m : r.messages) {
            n += m.id == id;
        }
        return n;
    };

    // (140,330) lies inside the pop-up, which spans 100..180 by 300..360.
    ASSERT_EQ(Shell("xdotool mousemove 140 330 click 1"), 0);
    ASSERT_TRUE(PumpUntil([&] { return got(popup, msg::kLButtonUp) == 1; }));
    EXPECT_EQ(loop_->ActiveWindow(), o);
    EXPECT_EQ(got(popup, msg::kActivate), 0);
    EXPECT_TRUE(loop_->IsVisible(p));

    // The pointer moves onto the owner, outside the pop-up, before the key is pressed. The key
    // still reaching the pop-up shows that keys follow takesKeyboard and not the pointer.
    ASSERT_EQ(Shell("xdotool mousemove 60 270 key Down"), 0);
    EXPECT_TRUE(PumpUntil([&] { return got(popup, msg::kKeyDown) >= 1; }))
        << "the pop-up takes the keys";
    EXPECT_EQ(got(owner, msg::kKeyDown), 0);

    // The click lands at (60,270), where the pointer was left, which is in the owner and outside
    // the pop-up.
    ASSERT_EQ(Shell("xdotool click 1"), 0);
    ASSERT_TRUE(PumpUntil([&] { return got(owner, msg::kLButtonUp) == 1; }));
    EXPECT_FALSE(loop_->IsVisible(p)) << "a press in the owner closes it";
    EXPECT_EQ(got(popup, msg::kCancelMode), 1);
    EXPECT_EQ(loop_->ActiveWindow(), o);
    Pump(300);
    const Frame screen = backend_->CaptureScreen({0, 0, 640, 480});
    // (170,350) was covered by the pop-up. Once the pop-up is gone, the owner's colour must show
    // there.
    EXPECT_TRUE(Near(screen.At(170, 350), 0x204060, 0)) << "the owner shows where it was";
}

// While a pop-up is open it holds the pointer: a press outside every window
// of the program closes it, and our own windows still get their presses.
TEST_F(Gtk, APressOutsideTheProgramClosesAPopup) {
    Surface ownerFrame(200, 150);
    Graphics(ownerFrame).Clear(Color::Argb(0xFF204060));
    Surface popupFrame(80, 60);
    Graphics(popupFrame).Clear(Color::Argb(0xFFE0E0E0));
    Recorder owner, popup;
    const WindowId o = Show(owner, {20, 250, 220, 400}, ownerFrame, 255);
    // Built through Show, so takesKeyboard stays unset for this pop-up.
    const WindowId p = Show(popup, {100, 300, 180, 360}, popupFrame, 255, WindowKind::Popup, o);
    const auto got = [](const Recorder& r, std::uint32_t id) {
        int n = 0;
        for (const Message& m : r.messages) {
            n += m.id == id;
        }
        return n;
    };
    // (500,100) lies outside both windows, on the bare root window.
    ASSERT_EQ(Shell("xdotool mousemove 500 100 click 1"), 0);
    ASSERT_TRUE(PumpUntil([&] { return !loop_->IsVisible(p); })) << "closed by the press";
    EXPECT_EQ(got(popup, msg::kCancelMode), 1);
    EXPECT_EQ(got(popup, msg::kLButtonDown), 0) << "the outside press is no press on it";

    // A later press on the owner must arrive there, which would not happen if the pointer grab had
    // outlived the pop-up.
    ASSERT_EQ(Shell("xdotool mousemove 60 270 click 1"), 0);
    EXPECT_TRUE(PumpUntil([&] { return got(owner, msg::kLButtonUp) == 1; }))
        << "the grab ended with the pop-up";
}

TEST_F(Gtk, ChineseTextIsDrawnWithACjkFont) {
    Surface frame(300, 40);
    TextLayout text;
    text.SetText(L"\u6708\u4EAE\u4EE3\u8868\u6211\u7684\u5FC3 Karaoke");
    // The test expects the font system to resolve kChineseDefaultFace to Noto Sans CJK SC, so that
    // font must be installed where the test runs.
    text.SetFont(Font::FromSkin(kChineseDefaultFace, 20, Font::kUnitPixel, 0));
    text.SetBox(300, 40);
    {
        Graphics g(frame);
        g.Clear(Color::Argb(0xFF000000));
        text.Draw(g, {0, 0}, Brush::Solid(Color::Argb(0xFFFFFFFF)));
    }
    EXPECT_EQ(text.FontFamilyAt(0), L"Noto Sans CJK SC");
    EXPECT_EQ(text.MissingGlyphCount(), 0) << "no tofu";
    Recorder r;
    Show(r, {300, 100, 600, 140}, frame, 255);
    const Frame screen = backend_->CaptureScreen({300, 100, 600, 140});
    // Capture coordinates start at the corner of the captured rectangle, so (0,0) here is screen
    // point (300,100). Only the left 150 columns are counted, where the white Chinese glyphs sit
    // on black. Testing the blue byte alone is enough for white.
    int ink = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 150; ++x) {
            ink += (screen.At(x, y) & 0xFF) > 0x80;
        }
    }
    EXPECT_GT(ink, 200) << "the glyphs reach the screen";
}

TEST_F(Gtk, TheDisplayIsPickedAndReportsItsScreen) {
    EXPECT_EQ(OpenUiBackend()->Kind(), UiBackendKind::Gtk);
    EXPECT_EQ(OpenUiBackend(UiBackendChoice::Headless)->Kind(), UiBackendKind::Headless);
    // Xvfb runs no panel, so the work area is the whole 640x480 screen set up in SetUp.
    EXPECT_EQ(loop_->WorkArea(), (Rect{0, 0, 640, 480})) << "no panels on this screen";
    EXPECT_EQ(loop_->HorizontalDpi(), 96) << "no desktop setting here";
}

// Under a compositor the screen shows the frame blended over what lies
// below, per pixel and with the window's constant alpha; the window itself
// holds the premultiplied pixels the compositor blends.
TEST_F(Gtk, ACompositorBlendsPerPixelAndConstantAlpha) {
    const auto compositor = Spawn("xcompmgr", "xcompmgr -n");
    // Stops the compositor when the test ends, whether it passes or stops early, so that the tests
    // after it run uncomposited.
    struct Stop {
        std::filesystem::path pid;
        ~Stop() { Kill(pid); }
    } stop{compositor};
    // Composited turns true once a compositor manages the screen. Polling gives xcompmgr time to
    // start.
    ASSERT_TRUE(PumpUntil([] { return backend_->Composited(); })) << "xcompmgr did not start";
    Surface frame(100, 100);
    {
        Graphics g(frame);
        // Alpha 0x80 over red. The window is expected to hold it premultiplied as 0x80800000, as
        // in the first case below.
        g.FillRect({0, 0, 50, 100}, Brush::Solid(Color::Argb(0x80FF0000)));
        g.FillRect({50, 0, 50, 100}, Brush::Solid(Color::Argb(0xFFFFFFFF)));
    }
    Recorder a, b;
    const WindowId wa = Show(a, {50, 50, 150, 150}, frame, 255);
    // Transparency 30 gives constant alpha 178, from (100-30)*255/100 truncated. The compositor
    // scales the whole window by it: 0x80 red becomes 128*178/255 = 89 = 0x59, and white becomes
    // 178 = 0xB2.
    const WindowId wb = Show(b, {300, 50, 400, 150}, frame, ConstantAlphaForTransparency(30));
    Pump(300);

    const Frame screen = backend_->CaptureScreen({0, 0, 640, 480});
    ASSERT_EQ(screen.width, 640);
    // (250,300) lies outside both windows, where only the compositor's ground shows.
    const std::uint32_t ground = screen.At(250, 300) & 0xFFFFFF;
    ASSERT_EQ(ground, 0x808080u) << "the compositor's own ground";
    // Premultiplied source over the ground: s + g * (1 - a).
    const auto over = [&](std::uint32_t premultiplied) {
        const int a = static_cast<int>(premultiplied >> 24);
        std::uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int s = static_cast<int>((premultiplied >> shift) & 0xFF);
            const int g = static_cast<int>((ground >> shift) & 0xFF);
            // For example, half red 0x80800000 over grey 0x80 gives red 128 + 128*127/255 = 128 +
            // 63 = 191 (0xBF) and green and blue 0 + 63 (0x3F), so 0xBF3F3F. That is within 2 of
            // the 0xC04040 checked at the end.
            out |= static_cast<std::uint32_t>(s + g * (255 - a) / 255) << shift;
        }
        return out;
    };
    const struct {
        WindowId window;
        Point screenPoint;
        int x;
        std::uint32_t argb;  // what the window holds
    } cases[] = {
        {wa, {60, 90}, 10, 0x80800000},   // half red, premultiplied
        {wa, {120, 90}, 70, 0xFFFFFFFF},  // opaque white
        {wb, {310, 90}, 10, 0x59590000},  // half red at constant alpha 178
        {wb, {370, 90}, 70, 0xB2B2B2B2},  // white at constant alpha 178
    };
    // Each case checks two things: the blended pixel on the screen, and, through xwd on that one
    // window, the premultiplied value the window holds. x is the same point in window coordinates;
    // for example, screen x 60 is window x 10 for the window at x 50.
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(screen.At(c.screenPoint.x, c.screenPoint.y) & 0xFFFFFF, over(c.argb), 2))
            << "on the screen at " << c.screenPoint.x;
        testing_support::XwdScreenshot window;
        ASSERT_TRUE(window.Take(WorkDir(), backend_->NativeHandle(c.window)));
        // Compared as hex strings so that a failure prints readable values. This match must be
        // exact, alpha byte included.
        EXPECT_EQ(Hex(window.Argb(c.x, 40)), Hex(c.argb)) << "in the window at " << c.x;
    }
    // Pins the exact screen value of the half-red pixel, where Near above allowed a difference of
    // up to 2.
    EXPECT_EQ(Hex(screen.At(60, 90) & 0xFFFFFF), "0xc04040") << "half red over grey";
}

TEST_F(Gtk, AnInjectedClickArrivesAsTheButtonMessagesAtThePoint) {
    Surface frame(120, 80);
    Graphics(frame).Clear(Color::Argb(0xFF2040A0));
    Recorder r;
    const WindowId w = Show(r, {200, 150, 320, 230}, frame, 255);
    // (230,170) is window point (30,20) for the window whose corner is at (200,150).
    ASSERT_EQ(Shell("xdotool mousemove 230 170 click 1"), 0);
    ASSERT_TRUE(PumpUntil([&] {
        for (const Message& m : r.messages) {
            if (m.id == msg::kLButtonUp) {
                return true;
            }
        }
        return false;
    }));
    bool down = false;
    for (const Message& m : r.messages) {
        if (m.id == msg::kLButtonDown) {
            down = true;
            // lParam carries the point relative to the window, not to the screen.
            EXPECT_EQ(msg::PointParamX(m.lParam), 30);
            EXPECT_EQ(msg::PointParamY(m.lParam), 20);
            EXPECT_EQ(m.wParam & msg::kMkLButton, msg::kMkLButton);
        }
    }
    EXPECT_TRUE(down);
    // The injected click also made the window active.
    EXPECT_EQ(loop_->ActiveWindow(), w);
    EXPECT_EQ(loop_->HorizontalDpi() > 0, true);
    EXPECT_EQ(loop_->ScreenSize(), (Size{640, 480}));
}

// The default icon reaches the X window a top-level window gets, where the
// desktop's task bar reads it. GDK leaves out pictures that would make the
// property longer than one request to the server may be (on Xvfb that is
// the largest, 256 pixels); the smaller ones go first so that they stay.
TEST_F(Gtk, AWindowOpenedAfterTheIconIsSetCarriesIt) {
    // Loads the icon pictures from the build's icon folder. Every size in kWindowIconSizes must
    // appear in the report's loaded list.
    const auto report = SetDefaultWindowIcon(
        (std::filesystem::path(VOKARI_BINARY_DIR) / "bin" / "icons").wstring());
    ASSERT_EQ(report.loaded.size(), std::size(kWindowIconSizes));
    Surface frame(80, 60);
    Graphics(frame).Clear(Color::Argb(0xFF204060));
    Recorder r;
    const WindowId w = Show(r, {40, 40, 120, 100}, frame, 255);
    const auto out = WorkDir() / "icon.txt";
    // xprop prints each picture of _NET_WM_ICON with a line that names its size, and the loop
    // below searches for those lines.
    ASSERT_EQ(Shell("xprop -id " + std::to_string(backend_->NativeHandle(w)) + " _NET_WM_ICON >'" +
                    out.string() + "'"),
              0);
    const std::string icon = ReadFile(out);
    for (int size : {16, 24, 32, 48, 64, 128}) {
        const std::string s = std::to_string(size);
        EXPECT_NE(icon.find("Icon (" + s + " x " + s + ")"), std::string::npos) << size;
    }
}

}  // namespace
