// The real program with the real skin on a virtual X server (Xvfb) that
// this test starts itself on a free display, with input injected through
// XTest by xdotool: the main window comes up, its tabs switch, a second
// start brings it to the front, "/q", SIGTERM and the close button end it
// the ordinary way, and a catalogue service that refuses every request
// gets its notice. Every process started is ended when the test ends,
// however it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/draw/Image.h"
#include "platform/text/Utf.h"
#include "support/DemoService.h"
#include "support/GuiEnvironment.h"
#include "support/ProgramWindow.h"
#include "support/TestSupport.h"
#include "support/WatchedProcess.h"
#include "support/XwdScreenshot.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Capture;
using testing_support::Child;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::Shell;
using testing_support::TempDir;

using Geometry = testing_support::WindowGeometry;

const std::string kVokari = std::string(VOKARI_BIN_DIR) + "/Vokari";
// Where the main window's controls lie in it (the skin's MainWindow and
// SongList documents): the catalogue browser's tabs, the close button.
constexpr int kBrowserTop = 56;
constexpr int kTabY = kBrowserTop + 8 + 20;
constexpr int kNewestX = 24 + 30;
constexpr int kRankingX = 132 + 30;
constexpr int kCloseX = 976 + 14, kCloseY = 12 + 14;
constexpr int kSearchBoxX = 752 + 100;
// The message box's Yes and No buttons in its window.
constexpr int kYesX = 160 + 40, kYesY = 184 + 16;
constexpr int kNoX = 296 + 40, kNoY = 184 + 16;

// The notice panel of the main window, where a page's failure shows: its
// place in the window, and in it the notice's picture, title and text.
constexpr int kNoticeLeft = 24, kNoticeTop = 200;
constexpr int kNoticePictureX = 440, kNoticePictureY = 96;
struct Area {
    int x, y, width, height;
};
constexpr Area kNoticeTitle{88, 212, 800, 36};
constexpr Area kNoticeText{188, 258, 600, 80};

fs::path WorkDir() {
    static const fs::path dir = testing_support::GuiWorkDir("MainWindowGui");
    return dir;
}

const fs::path kSkinPictures = fs::path(VOKARI_BIN_DIR) / "Skin" / "Vokari" / "Main";

std::shared_ptr<platform::Image> SkinPicture(const std::string& name) {
    return platform::Image::Load(platform::FromUtf8((kSkinPictures / name).string()));
}

// A window pixel as straight RGB (the window's pixels may carry alpha).
std::uint32_t Rgb(const testing_support::XwdScreenshot& shot, int x, int y) {
    const std::uint32_t argb = shot.Argb(x, y);
    const std::uint32_t a = argb >> 24;
    if (a == 0 || a == 255) {
        return argb & 0xFFFFFF;
    }
    std::uint32_t rgb = 0;
    for (int shift : {16, 8, 0}) {
        rgb |= std::min<std::uint32_t>(255, ((argb >> shift) & 0xFF) * 255 / a) << shift;
    }
    return rgb;
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
            return false;
        }
    }
    return true;
}

// The share of the picture's opaque pixels, in area of it, that the window
// shows at (left, top) + the area's place.
double ShareShown(const testing_support::XwdScreenshot& shot, const platform::Image& picture,
                  int left, int top, Area area) {
    const platform::Surface& frame = picture.Frame(0);
    int opaque = 0, shown = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const std::uint32_t p = frame.Pixel(x, y);
            if ((p >> 24) != 0xFF) {
                continue;
            }
            ++opaque;
            shown += Near(Rgb(shot, left + x, top + y), p & 0xFFFFFF, 12) ? 1 : 0;
        }
    }
    return opaque == 0 ? 0.0 : static_cast<double>(shown) / opaque;
}

const auto* const kGui =
    ::testing::AddGlobalTestEnvironment(new testing_support::GuiEnvironment(WorkDir(), {}));

class MainWindowGui : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Exists(std::string(VOKARI_BIN_DIR) + "/Skin/Vokari/MainWindow.cml")) {
            GTEST_SKIP() << "the skin has no main window document yet";
        }
    }
    std::vector<std::string> Env() const {
        return {std::string("DISPLAY=") + std::getenv("DISPLAY"),
                "GDK_BACKEND=x11",
                "VOKARI_UI_BACKEND=",
                "XDG_DATA_HOME=" + data_.Path().string(),
                "XDG_RUNTIME_DIR=" + runtime_.Path().string(),
                "XDG_CONFIG_HOME=" + config_.Path().string(),
                "LC_ALL=C.UTF-8"};
    }
    std::string SettingsFile() const { return data_.Path().string() + "/Vokari/setting.ini"; }
    void WriteCulture(const std::string& culture) {
        fs::create_directories(data_.Path() / "Vokari");
        testing_support::WriteBytes(SettingsFile(),
                                    "[Setting]\r\nMultiLanguage=" + culture + "\r\n");
    }

    std::unique_ptr<Child> Start(std::vector<std::string> args = {}) {
        args.insert(args.begin(), kVokari);
        return std::make_unique<Child>(args, Env());
    }

    static std::vector<Geometry> Windows(const Child& program) {
        return testing_support::WindowsOf(program.Pid());
    }
    static std::optional<Geometry> WaitForWindow(const Child& program, int width, int height,
                                                 int timeoutMs = 30000) {
        return testing_support::WaitForWindowOf(program.Pid(), width, height, timeoutMs);
    }
    // The first start on a machine may build the font caches first.
    // The start-up page loads under the waiting dialog, which holds the
    // main window's input: the window is ready once it is the only one.
    // The main window, once it has been the program's only window for a
    // while: a waiting dialog that opens over it just after it shows (the
    // first page loading) would take the first clicks, as it would a
    // person's.
    static std::optional<Geometry> WaitForMainWindow(const Child& program) {
        auto window = WaitForWindow(program, 1024, 680, 60000);
        if (!window) {
            std::printf("no main window of %d; the screen's windows:\n%s\n", program.Pid(),
                        Capture("xwininfo -root -children").c_str());
            return window;
        }
        constexpr std::uint64_t kAloneMs = 1500;
        std::uint64_t aloneSince = 0;
        testing_support::WaitFor(
            [&] {
                if (Windows(program).size() != 1) {
                    aloneSince = 0;
                    return false;
                }
                const std::uint64_t now = platform::MonotonicMs();
                aloneSince = aloneSince == 0 ? now : aloneSince;
                return now - aloneSince >= kAloneMs;
            },
            30000);
        return window;
    }
    static void Click(const Geometry& window, int x, int y) {
        testing_support::ClickAt(window, x, y, 1, true);
    }
    // Ends a program that is still running, the ordinary way first.
    static void End(Child& program) {
        if (!program.Wait(0)) {
            program.Kill(SIGTERM);
            program.Wait(30000);
        }
    }

    TempDir data_;
    TempDir runtime_;
    TempDir config_;
};

// How long the window takes to show is printed (and recorded as a property);
// it is measured here, on the real program, not held to a limit.
TEST_F(MainWindowGui, MainWindowShowsAndEndsOnAQuietRun) {
    auto vokari = Start();
    ASSERT_TRUE(vokari->Started());
    const auto started = platform::MonotonicMs();
    const auto window = WaitForWindow(*vokari, 1024, 680, 60000);
    const auto shownAfter = platform::MonotonicMs() - started;
    ASSERT_TRUE(window) << vokari->Err();
    std::printf("main window shown %llu ms after the start\n",
                static_cast<unsigned long long>(shownAfter));
    RecordProperty("MainWindowShownMs", static_cast<int>(shownAfter));

    Child quiet({kVokari, "/q"}, Env());
    ASSERT_EQ(quiet.Wait(), 0);
    ASSERT_EQ(vokari->Wait(), 0) << vokari->Err();
    EXPECT_TRUE(Exists(SettingsFile()));
}

TEST_F(MainWindowGui, TabsSwitchThePagesOnClicks) {
    auto vokari = Start();
    const auto window = WaitForMainWindow(*vokari);
    ASSERT_TRUE(window) << vokari->Err();
    // The tab row as the window shows it.
    const auto tabRow = [&] {
        testing_support::XwdScreenshot shot;
        EXPECT_TRUE(shot.Take(WorkDir(), window->id));
        std::vector<std::uint32_t> row;
        for (int x = 20; x < 740; ++x) {
            row.push_back(shot.Argb(x, kTabY) & 0xFFFFFF);
        }
        return row;
    };
    // The pointer away from the window, so that no tab shows its hover look.
    const auto moveAway = [] { Shell("xdotool mousemove 1 1"); };
    moveAway();
    platform::SleepMs(300);
    const auto newest = tabRow();
    Click(*window, kRankingX, kTabY);
    moveAway();
    std::vector<std::uint32_t> ranking;
    EXPECT_TRUE(testing_support::WaitFor([&] { return (ranking = tabRow()) != newest; }, 10000))
        << "the checked tab moves to Ranking";
    Click(*window, kNewestX, kTabY);
    moveAway();
    EXPECT_TRUE(testing_support::WaitFor([&] { return tabRow() == newest; }, 10000))
        << "and back to Newest";
    End(*vokari);
    EXPECT_EQ(vokari->Wait(), 0);
}

TEST_F(MainWindowGui, RightClickInTheSearchBoxOpensTheTextBoxMenu) {
    auto vokari = Start();
    const auto window = WaitForMainWindow(*vokari);
    ASSERT_TRUE(window) << vokari->Err();
    Shell("xdotool mousemove " + std::to_string(window->x + kSearchBoxX) + " " +
          std::to_string(window->y + kTabY) + " click 3");
    EXPECT_TRUE(testing_support::WaitFor([&] { return Windows(*vokari).size() == 2; }, 10000))
        << "the menu shows beside the main window";
    Shell("xdotool key Escape");
    EXPECT_TRUE(testing_support::WaitFor([&] { return Windows(*vokari).size() == 1; }, 10000))
        << "Escape closes it";
    End(*vokari);
    EXPECT_EQ(vokari->Wait(), 0);
}

TEST_F(MainWindowGui, SecondStartBringsTheFirstToTheFrontAndEndsWithZero) {
    auto first = Start();
    const auto window = WaitForMainWindow(*first);
    ASSERT_TRUE(window) << first->Err();
    // Another program's window over the whole screen.
    Child cover({"/usr/bin/xmessage", "-geometry", "1280x800+0+0", "cover"}, Env());
    std::ostringstream id;
    id << "0x" << std::hex << window->id << " ";
    // xwininfo lists the root's children top to bottom: whether the main
    // window lies above the cover.
    const auto mainAbove = [&] {
        std::istringstream tree(Capture("xwininfo -root -children"));
        std::string line;
        int index = 0, main = -1, covering = -1;
        while (std::getline(tree, line)) {
            ++index;
            main = line.find(id.str()) != std::string::npos ? index : main;
            covering = line.find("\"xmessage\"") != std::string::npos ? index : covering;
        }
        return covering < 0 ? std::optional<bool>()
                            : std::optional<bool>(main >= 0 && main < covering);
    };
    ASSERT_TRUE(testing_support::WaitFor([&] { return mainAbove() == false; }, 10000))
        << Capture("xwininfo -root -children");

    Child second({kVokari}, Env());
    ASSERT_EQ(second.Wait(), 0) << second.Err();
    EXPECT_TRUE(testing_support::WaitFor([&] { return mainAbove() == true; }, 10000))
        << "the main window " << id.str() << " comes above the cover\n"
        << Capture("xwininfo -root -children");
    EXPECT_EQ(Windows(*first).size(), 1u) << "one main window, no second one";
    End(*first);
}

TEST_F(MainWindowGui, CloseButtonAsksAndEndsOnYesWithTheSettingsWritten) {
    auto vokari = Start();
    const auto window = WaitForMainWindow(*vokari);
    ASSERT_TRUE(window) << vokari->Err();
    // Answered with no, the program goes on.
    Click(*window, kCloseX, kCloseY);
    auto question = WaitForWindow(*vokari, 440, 240, 10000);
    ASSERT_TRUE(question) << "the exit question shows";
    Click(*question, kNoX, kNoY);
    ASSERT_TRUE(testing_support::WaitFor([&] { return Windows(*vokari).size() == 1; }, 10000));
    EXPECT_FALSE(vokari->Wait(500).has_value());
    EXPECT_FALSE(Exists(SettingsFile()));
    // With yes it ends.
    Click(*window, kCloseX, kCloseY);
    question = WaitForWindow(*vokari, 440, 240, 10000);
    ASSERT_TRUE(question) << "the exit question shows again";
    Click(*question, kYesX, kYesY);
    ASSERT_EQ(vokari->Wait(30000), 0) << vokari->Err();
    const std::string settings = testing_support::ReadBytes(SettingsFile());
    EXPECT_NE(settings.find("MultiLanguage="), std::string::npos) << settings;
}

TEST_F(MainWindowGui, TerminationSignalEndsTheProgramTheSameWay) {
    for (const bool questionOpen : {false, true}) {
        SCOPED_TRACE(questionOpen ? "with the exit question open" : "from the main window");
        std::filesystem::remove(SettingsFile());
        auto vokari = Start();
        const auto window = WaitForMainWindow(*vokari);
        ASSERT_TRUE(window) << vokari->Err();
        if (questionOpen) {
            Click(*window, kCloseX, kCloseY);
            ASSERT_TRUE(WaitForWindow(*vokari, 440, 240, 10000));
        }
        vokari->Kill(SIGTERM);
        ASSERT_EQ(vokari->Wait(30000), 0) << vokari->Err();
        EXPECT_NE(testing_support::ReadBytes(SettingsFile()).find("LastWebSyncTime="),
                  std::string::npos);
    }
}

TEST_F(MainWindowGui, LosingTheDisplayEndsTheProgramWithTheSettingsWritten) {
    // A display of this test's own, ended under the running program.
    const fs::path displayFile = WorkDir() / "lost-display";
    const fs::path xvfb = testing_support::Spawn(
        WorkDir(), "lost-xvfb",
        "Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>'" +
            displayFile.string() + "'");
    ASSERT_TRUE(testing_support::WaitFor([&] {
        const std::string d = ReadFile(displayFile);
        return !d.empty() && d.back() == '\n';
    }));
    std::string display = ReadFile(displayFile);
    display.pop_back();
    std::vector<std::string> env = Env();
    env.front() = "DISPLAY=:" + display;
    Child vokari({kVokari}, env);
    ASSERT_TRUE(testing_support::WaitFor(
        [&] {
            return Capture("DISPLAY=:" + display + " xdotool search --onlyvisible --pid " +
                           std::to_string(vokari.Pid()))
                       .size() > 0;
        },
        60000))
        << vokari.Err();
    EXPECT_FALSE(Exists(SettingsFile()));
    testing_support::Kill(xvfb);
    ASSERT_EQ(vokari.Wait(30000), 0) << vokari.Err();
    EXPECT_NE(testing_support::ReadBytes(SettingsFile()).find("LastWebSyncTime="),
              std::string::npos);
}

// A catalogue service that refuses every request (403, and 403 again with
// the marker cookie) makes the start page's request fail as refused: the
// main window shows the network notice with the unknown-error title and no
// second text; the busy notice (a transfer that failed) stays hidden.
TEST_F(MainWindowGui, RefusingCatalogueShowsTheNetworkNoticeWithTheUnknownErrorTitle) {
    testing_support::DemoService catalogue(WorkDir());
    ASSERT_TRUE(catalogue.Running()) << catalogue.Log();
    catalogue.WriteCatalogueIni(data_.Path() / "Vokari");
    ASSERT_TRUE(catalogue.SetFailure("refuse"));
    const auto network = SkinPicture("NoticeNetwork.png");
    const auto busy = SkinPicture("NoticeServer.png");
    const auto panel = SkinPicture("Exception.png");
    ASSERT_TRUE(network && busy && panel);

    auto vokari = Start();
    const auto window = WaitForMainWindow(*vokari);
    ASSERT_TRUE(window) << vokari->Err();
    // State: the newest songs were asked for, once more with the marker
    // cookie, and nothing came into the list folder.
    const auto asked = [&] {
        const std::string log = Capture("curl -s '" + catalogue.Address(0) + "/_control/log'");
        int n = 0;
        for (auto at = log.find("/api/v3/GetSongList?"); at != std::string::npos;
             at = log.find("/api/v3/GetSongList?", at + 1)) {
            ++n;
        }
        return n;
    };
    ASSERT_TRUE(testing_support::WaitFor([&] { return asked() >= 2; }, 30000)) << asked();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(data_.Path() / "Vokari" / "list", ec)) {
        EXPECT_EQ(entry.path().filename().string().rfind("songlist_", 0), std::string::npos)
            << entry.path();
    }

    // Pixels: the network notice's picture where the notices show.
    const Area picture{0, 0, 96, 96};
    const int pictureLeft = kNoticeLeft + kNoticePictureX,
              pictureTop = kNoticeTop + kNoticePictureY;
    testing_support::XwdScreenshot shot;
    const bool shown = testing_support::WaitFor(
        [&] {
            return shot.Take(WorkDir(), window->id) &&
                   ShareShown(shot, *network, pictureLeft, pictureTop, picture) > 0.9;
        },
        30000);
    const double networkShare = ShareShown(shot, *network, pictureLeft, pictureTop, picture);
    const double busyShare = ShareShown(shot, *busy, pictureLeft, pictureTop, picture);
    std::printf("notice picture matched: network %.3f, busy %.3f\n", networkShare, busyShare);
    EXPECT_TRUE(shown) << "network notice " << networkShare << ", busy notice " << busyShare;
    EXPECT_LT(busyShare, networkShare) << "not the busy notice";
    // A title is written over the panel; the text under it stays empty, as
    // a refusal's message has no second text.
    EXPECT_LT(ShareShown(shot, *panel, kNoticeLeft, kNoticeTop, kNoticeTitle), 0.99)
        << "the title's letters cover some of the panel";
    EXPECT_GT(ShareShown(shot, *panel, kNoticeLeft, kNoticeTop, kNoticeText), 0.999)
        << "nothing written where the second text goes";
    const fs::path file = fs::path(VOKARI_BINARY_DIR) / "screens" / "main-window-refused-en-US.png";
    fs::create_directories(file.parent_path());
    EXPECT_TRUE(shot.SavePng(file));
    End(*vokari);
    EXPECT_EQ(vokari->Wait(), 0);
}

// One picture of the main window per culture, for docs/screens.
TEST_F(MainWindowGui, ScreenshotInEachCulture) {
    for (const char* culture : {"en-US", "zh-CN", "zh-TW"}) {
        SCOPED_TRACE(culture);
        WriteCulture(culture);
        auto vokari = Start();
        const auto window = WaitForMainWindow(*vokari);
        ASSERT_TRUE(window) << vokari->Err();
        platform::SleepMs(500);  // pictures and pages drawn
        testing_support::XwdScreenshot shot;
        ASSERT_TRUE(shot.Take(WorkDir(), window->id));
        const fs::path file = fs::path(VOKARI_BINARY_DIR) / "screens" /
                              ("main-window-" + std::string(culture) + ".png");
        fs::create_directories(file.parent_path());
        EXPECT_TRUE(shot.SavePng(file));
        std::printf("%s\n", file.string().c_str());
        End(*vokari);
        EXPECT_EQ(vokari->Wait(), 0);
    }
}

}  // namespace
