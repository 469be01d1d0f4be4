// The song pages in the real program with the real skin, on a virtual X
// server this test starts on a free display, against the demo catalogue
// service on free loopback ports (named in catalogue.ini of a temporary
// data folder). Each step is judged by what the program leaves in its data
// folder (the list answers it fetched, the songs it downloaded and
// "downloaditem.jsn"), and by the window's pixels only where nothing else
// shows it. Every process started ends with the test, however it ends.
//
// With VOKARI_SCREENS_DIR set, the pages are saved there as PNG pictures
// (docs/screens keeps them).
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "support/SongFolders.h"
#include "support/TestSupport.h"
#include "support/WatchedProcess.h"
#include "support/XwdScreenshot.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Child;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::Shell;
using testing_support::TempDir;

const std::string kVokari = std::string(VOKARI_BIN_DIR) + "/Vokari";
const std::string kCatalogue = std::string(VOKARI_BIN_DIR) + "/vokari-demo-catalogue";

// Where the controls lie in the main window (the skin's MainWindow, SongList
// and song page documents): the tabs, and the rows of "ResourceList".
constexpr int kTabY = 56 + 8 + 20;
constexpr int kNewestX = 24 + 30;
constexpr int kMyDownloadX = 336 + 30;
constexpr int kMyKTVX = 480 + 30;
constexpr int kChartsX = 132 + 30;
constexpr int kSingersX = 232 + 30;
constexpr int kSearchBoxX = 752 + 100;
// The back button of a page that replaced the catalogue browser.
constexpr int kBackX = 50, kBackY = 56 + 4 + 18;
// The male singers' tile of the Singer page.
constexpr int kMaleX = 24 + 100, kMaleY = 56 + 64 + 168 + 60;
constexpr int kListX = 24, kListY = 56 + 64 + 80;
constexpr int kRowPitch = 64 + 4;
// The second button of a row (download on catalogue rows, delete on
// downloaded ones), its middle.
constexpr int kRowButtonX = kListX + 836 + 50;
constexpr int kRowButtonY = 14 + 18;
// The message box's Yes button in its window.
constexpr int kYesX = 160 + 40, kYesY = 184 + 16;
// The message box's OK button, and its size.
constexpr int kOkX = 296 + 60, kOkY = 184 + 20;
constexpr int kMessageWidth = 440;
// My downloads' import button, its middle.
constexpr int kImportX = kListX + 620 + 50, kImportY = 56 + 64 + 4 + 18;
// The song texts of the import tests.
const fs::path kSongTexts = SONGIMPORT_SONGS;

fs::path WorkDir() {
    static const fs::path dir = [] {
        auto d = fs::path(VOKARI_BINARY_DIR) / "tmp" /
                 ("SongPagesGui-" + std::to_string(std::random_device{}()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::string Capture(const std::string& command) {
    const fs::path out = WorkDir() / "capture.txt";
    Shell(command + " >'" + out.string() + "' 2>/dev/null");
    return ReadFile(out);
}

class XServer : public ::testing::Environment {
  public:
    void SetUp() override {
        ASSERT_EQ(Shell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && "
                        "command -v xwd >/dev/null"),
                  0)
            << "the display tests need xvfb, xdotool and x11-apps";
        const fs::path displayFile = WorkDir() / "display";
        pid_ = testing_support::Spawn(
            WorkDir(), "xvfb",
            "Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>'" +
                displayFile.string() + "'");
        std::string display;
        testing_support::WaitFor(
            [&] {
                display = ReadFile(displayFile);
                return !display.empty() && display.back() == '\n';
            },
            30000);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        display.pop_back();
        ::setenv("DISPLAY", (":" + display).c_str(), 1);
    }
    void TearDown() override {
        testing_support::Kill(pid_);
        std::error_code ec;
        fs::remove_all(WorkDir(), ec);
    }

  private:
    fs::path pid_;
};

const auto* const kServer = ::testing::AddGlobalTestEnvironment(new XServer);

struct Window {
    std::uint64_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

class SongPagesGui : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Exists(std::string(VOKARI_BIN_DIR) + "/Skin/Vokari/Newest.cml")) {
            GTEST_SKIP() << "the skin has no song pages";
        }
        const fs::path ports = WorkDir() / ("ports-" + std::to_string(++started_));
        catalogue_ = std::make_unique<Child>(
            std::vector<std::string>{kCatalogue, "--port", "0", "--port-file", ports.string(),
                                     "--songs", "40"},
            std::vector<std::string>{});
        ASSERT_TRUE(testing_support::WaitFor([&] { return !ReadFile(ports).empty(); }, 20000))
            << "the demo catalogue did not start";
        std::istringstream numbers(ReadFile(ports));
        numbers >> port_[0] >> port_[1] >> port_[2];
        ASSERT_GT(port_[2], 0);
        fs::create_directories(Folder());
        testing_support::WriteBytes((Folder() / "catalogue.ini").string(),
                                    "[Servers]\r\nCatalogue=" + Address(0) + "\r\nFile=" +
                                        Address(1) + "\r\nMusic=" + Address(2) + "\r\n");
    }
    void TearDown() override {
        if (vokari_) {
            End(*vokari_);
        }
        if (catalogue_) {
            catalogue_->Kill(SIGTERM);
            catalogue_->Wait(10000);
        }
    }

    std::string Address(int server) const {
        return "http://127.0.0.1:" + std::to_string(port_[server]);
    }
    fs::path Folder() const { return data_.Path() / "Vokari"; }
    void WriteSettings(const std::string& culture) {
        testing_support::WriteBytes((Folder() / "setting.ini").string(),
                                    "[Setting]\r\nMultiLanguage=" + culture + "\r\n");
    }
    std::vector<std::string> Env() const {
        return {std::string("DISPLAY=") + std::getenv("DISPLAY"),
                "GDK_BACKEND=x11",
                "XDG_DATA_HOME=" + data_.Path().string(),
                "XDG_RUNTIME_DIR=" + runtime_.Path().string(),
                "XDG_CONFIG_HOME=" + config_.Path().string(),
                "LC_ALL=C.UTF-8"};
    }
    // Starts the program and waits for its main window.
    Window StartProgram() {
        vokari_ = std::make_unique<Child>(std::vector<std::string>{kVokari}, Env());
        std::optional<Window> found;
        testing_support::WaitFor(
            [&] {
                vokari_->Wait(0);  // keeps its output flowing
                found = MainWindow();
                return found.has_value();
            },
            60000);
        EXPECT_TRUE(found) << vokari_->Err();
        return found.value_or(Window{});
    }
    std::optional<Window> MainWindow() {
        std::istringstream ids(
            Capture("xdotool search --onlyvisible --pid " + std::to_string(vokari_->Pid())));
        std::uint64_t id = 0;
        while (ids >> id) {
            Window w = Geometry(id);
            if (w.width == 1024 && w.height == 680) {
                return w;
            }
        }
        return std::nullopt;
    }
    static Window Geometry(std::uint64_t id) {
        Window w;
        w.id = id;
        std::istringstream shell(
            Capture("xdotool getwindowgeometry --shell " + std::to_string(id)));
        std::string line;
        while (std::getline(shell, line)) {
            const auto eq = line.find('=');
            const int value = eq == std::string::npos ? 0 : std::atoi(line.c_str() + eq + 1);
            const std::string key = line.substr(0, eq);
            if (key == "X") {
                w.x = value;
            } else if (key == "Y") {
                w.y = value;
            } else if (key == "WIDTH") {
                w.width = value;
            } else if (key == "HEIGHT") {
                w.height = value;
            }
        }
        return w;
    }
    // The program's windows other than the main window (message boxes).
    std::optional<Window> OtherWindow(const Window& main) {
        std::istringstream ids(
            Capture("xdotool search --onlyvisible --pid " + std::to_string(vokari_->Pid())));
        std::uint64_t id = 0;
        while (ids >> id) {
            if (id != main.id) {
                return Geometry(id);
            }
        }
        return std::nullopt;
    }
    // Waits until no dialog of the program is open (the waiting dialog of a
    // page that loads holds the main window's input).
    void Settle(const Window& main) {
        platform::SleepMs(300);
        EXPECT_TRUE(Until([&] { return !OtherWindow(main); }, 30000));
        platform::SleepMs(300);
    }
    static void Click(const Window& w, int x, int y) {
        Shell("xdotool mousemove " + std::to_string(w.x + x) + " " + std::to_string(w.y + y) +
              " click 1 mousemove 1 1");
    }
    static void Wheel(const Window& w, int x, int y, int notches) {
        Shell("xdotool mousemove " + std::to_string(w.x + x) + " " + std::to_string(w.y + y) +
              " click --repeat " + std::to_string(notches) + " --delay 30 5");
    }
    // Waits for condition while the program runs and its output flows.
    bool Until(const std::function<bool()>& condition, int timeoutMs = 30000) {
        return testing_support::WaitFor(
            [&] {
                vokari_->Wait(0);
                return condition();
            },
            timeoutMs);
    }
    bool ListFile(const std::string& name) const {
        return Exists((Folder() / "list" / name).string());
    }
    std::string DownloadList() const {
        return ReadFile(Folder() / "download" / "downloaditem.jsn");
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }
    void SaveScreen(const Window& w, const std::string& name) {
        const char* dir = std::getenv("VOKARI_SCREENS_DIR");
        if (!dir || !*dir) {
            return;
        }
        testing_support::XwdScreenshot shot;
        ASSERT_TRUE(shot.Take(WorkDir(), w.id));
        EXPECT_TRUE(shot.SavePng(fs::path(dir) / name));
    }
    static void End(Child& program) {
        if (!program.Wait(0)) {
            program.Kill(SIGTERM);
            if (!program.Wait(30000)) {
                program.Kill(SIGKILL);
                program.Wait(10000);
            }
        }
    }
    // Whether a file of the list folder begins with prefix.
    bool ListFileLike(const std::string& prefix) const {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(Folder() / "list", ec)) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    }
    static int RowY(int row) { return kListY + row * kRowPitch + kRowButtonY; }

    TempDir data_, runtime_, config_;
    std::unique_ptr<Child> catalogue_;
    std::unique_ptr<Child> vokari_;
    int port_[3] = {0, 0, 0};
    static inline int started_ = 0;
};

TEST_F(SongPagesGui, BrowseDownloadRestartAndDelete) {
    WriteSettings("en-US");
    Window window = StartProgram();
    ASSERT_NE(window.id, 0u);

    // Newest: the first page of 20 songs, then the second when scrolled to
    // the end.
    ASSERT_TRUE(Until([&] { return ListFile("songlist_5_1_20.jsn"); })) << vokari_->Err();
    Settle(window);
    SaveScreen(window, "page-newest-en-US.png");
    Wheel(window, kListX + 400, kListY + 200, 40);
    EXPECT_TRUE(Until([&] { return ListFile("songlist_5_2_20.jsn"); }))
        << "scrolling to the end loads the next page";

    // Back to the top, then three downloads at once.
    Settle(window);
    Click(window, kNewestX, kTabY);
    ASSERT_TRUE(Until([&] { return ListFile("songlist_5_1_20.jsn"); }));
    Settle(window);
    for (int row = 0; row < 3; ++row) {
        Click(window, kRowButtonX, RowY(row));
    }
    EXPECT_TRUE(Until([&] { return Count(DownloadList(), "\"a1\"") >= 3; }, 60000))
        << "three songs downloaded: " << DownloadList();
    SaveScreen(window, "page-newest-downloaded-en-US.png");

    // After a restart the songs are under My downloads.
    End(*vokari_);
    vokari_.reset();
    window = StartProgram();
    Settle(window);
    Click(window, kMyDownloadX, kTabY);
    Settle(window);
    SaveScreen(window, "page-mydownload-en-US.png");
    const int before = Count(DownloadList(), "\"a1\"");
    ASSERT_GE(before, 3);
    Click(window, kRowButtonX + 0, RowY(0));
    std::optional<Window> question;
    ASSERT_TRUE(Until([&] { return (question = OtherWindow(window)).has_value(); }, 10000))
        << "the delete question";
    Click(*question, kYesX, kYesY);
    EXPECT_TRUE(Until([&] { return Count(DownloadList(), "\"a1\"") == before - 1; }, 10000))
        << DownloadList();

    Settle(window);
    Click(window, kMyKTVX, kTabY);
    Settle(window);
    SaveScreen(window, "page-myktv-en-US.png");
}

TEST_F(SongPagesGui, SearchSingersAndAStalledService) {
    WriteSettings("en-US");
    const Window window = StartProgram();
    ASSERT_NE(window.id, 0u);
    ASSERT_TRUE(Until([&] { return ListFile("songlist_5_1_20.jsn"); })) << vokari_->Err();
    Settle(window);

    // A word of a song's name in the global search box.
    Shell("xdotool windowfocus --sync " + std::to_string(window.id));
    Click(window, kSearchBoxX, kTabY);
    Shell("xdotool type --delay 30 'Song 1' && xdotool key Return");
    EXPECT_TRUE(Until([&] { return ListFileLike("search_result_"); }))
        << "the search page asked the catalogue";
    Settle(window);
    SaveScreen(window, "page-search-en-US.png");

    // Back to the browser: the singer categories, then the male singers
    // grouped by letter.
    Click(window, kBackX, kBackY);
    Settle(window);
    Click(window, kSingersX, kTabY);
    Settle(window);
    SaveScreen(window, "page-singer-en-US.png");
    Click(window, kMaleX, kMaleY);
    EXPECT_TRUE(Until([&] { return ListFile("typegroup.jsn"); }));
    Settle(window);
    SaveScreen(window, "page-singerlist-en-US.png");

    // Back to the browser: the charts while the service answers.
    Click(window, kBackX, kBackY);
    Settle(window);
    Click(window, kChartsX, kTabY);
    EXPECT_TRUE(Until([&] { return ListFile("songlist_2_1_20.jsn"); }));
    Settle(window);
    SaveScreen(window, "page-ranking-en-US.png");
    Click(window, kSingersX, kTabY);
    Settle(window);

    // A service that stops answering: the page's wait ends and it says so.
    Shell("curl -s -o /dev/null '" + Address(0) + "/_control/fail?mode=stall'");
    // The answer fetched before goes, so that a new one would show.
    std::error_code ec;
    fs::remove(Folder() / "list" / "songlist_2_1_20.jsn", ec);
    Click(window, kChartsX, kTabY);
    EXPECT_TRUE(Until([&] { return OtherWindow(window).has_value(); }, 10000))
        << "the waiting dialog";
    EXPECT_TRUE(Until([&] { return !OtherWindow(window).has_value(); }, 120000)) << "the wait ends";
    EXPECT_FALSE(ListFileLike("songlist_2_")) << "nothing was received";
    Settle(window);
    SaveScreen(window, "page-ranking-stalled-en-US.png");
}

// The import button of My downloads: the desktop's folder chooser, typed
// into through its location bar, picks a folder with a good song and a
// broken one. The good one is imported and listed, and the closing message
// names the broken one.
TEST_F(SongPagesGui, ImportAFolderFromMyDownloads) {
    WriteSettings("en-US");
    const fs::path songs = WorkDir() / "import-songs";
    songimport_test::PlaceSong(kSongTexts, songs, "normal.txt");
    songimport_test::PlaceSong(kSongTexts, songs, "broken-line.txt");
    const Window window = StartProgram();
    ASSERT_NE(window.id, 0u);
    Settle(window);
    Click(window, kMyDownloadX, kTabY);
    Settle(window);

    Click(window, kImportX, kImportY);
    std::optional<Window> chooser;
    ASSERT_TRUE(Until([&] { return (chooser = OtherWindow(window)).has_value(); }, 10000))
        << "the folder chooser";
    platform::SleepMs(500);
    Shell("xdotool windowfocus --sync " + std::to_string(chooser->id) + " key ctrl+l");
    // The first Enter takes the location bar's completion (the folder with
    // a '/'), the second chooses it.
    Shell("xdotool type --delay 20 '" + songs.string() + "'");
    platform::SleepMs(1000);
    Shell("xdotool key Return");
    platform::SleepMs(1000);
    Shell("xdotool key Return");
    EXPECT_TRUE(Until([&] { return Count(DownloadList(), "Paper Boats") == 1; }, 30000))
        << "the good song imported: " << DownloadList();
    EXPECT_EQ(Count(DownloadList(), "Broken"), 0) << DownloadList();

    std::optional<Window> message;
    ASSERT_TRUE(Until(
        [&] {
            message = OtherWindow(window);
            return message && message->width == kMessageWidth;
        },
        30000))
        << "the closing message";
    platform::SleepMs(300);
    SaveScreen(*message, "page-mydownload-import-message-en-US.png");
    Click(*message, kOkX, kOkY);
    Settle(window);
    // The first row's Sing button (amber text) where the empty-list notice
    // was.
    testing_support::XwdScreenshot shot;
    ASSERT_TRUE(shot.Take(WorkDir(), window.id));
    bool amber = false;
    for (int y = RowY(0) - 14; y < RowY(0) + 14 && !amber; ++y) {
        for (int x = kListX + 728 + 10; x < kListX + 728 + 90 && !amber; ++x) {
            const std::uint32_t p = shot.Argb(x, y);
            amber = ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) < 120;
        }
    }
    EXPECT_TRUE(amber) << "the imported song is listed";
    SaveScreen(window, "page-mydownload-imported-en-US.png");
}

// Every song page once in Chinese, with rows where the page can have them
// (a performance needs a singer, so My KTV shows its empty notice).
TEST_F(SongPagesGui, ChinesePages) {
    WriteSettings("zh-CN");
    const Window window = StartProgram();
    ASSERT_NE(window.id, 0u);
    ASSERT_TRUE(Until([&] { return ListFile("songlist_5_1_20.jsn"); })) << vokari_->Err();
    Settle(window);
    SaveScreen(window, "page-newest-zh-CN.png");
    Click(window, kRowButtonX, RowY(1));
    EXPECT_TRUE(Until([&] { return Count(DownloadList(), "\"a1\"") >= 1; }, 60000));

    Click(window, kChartsX, kTabY);
    EXPECT_TRUE(Until([&] { return ListFile("songlist_2_1_20.jsn"); }));
    Settle(window);
    SaveScreen(window, "page-ranking-zh-CN.png");

    Click(window, kSingersX, kTabY);
    Settle(window);
    SaveScreen(window, "page-singer-zh-CN.png");
    Click(window, kMaleX, kMaleY);
    EXPECT_TRUE(Until([&] { return ListFile("typegroup.jsn"); }));
    Settle(window);
    SaveScreen(window, "page-singerlist-zh-CN.png");
    Click(window, kBackX, kBackY);
    Settle(window);

    Click(window, kMyDownloadX, kTabY);
    Settle(window);
    SaveScreen(window, "page-mydownload-zh-CN.png");
    Click(window, kMyKTVX, kTabY);
    Settle(window);
    SaveScreen(window, "page-myktv-zh-CN.png");

    Shell("xdotool windowfocus --sync " + std::to_string(window.id));
    Click(window, kSearchBoxX, kTabY);
    Shell("xdotool type --delay 30 'Song 2' && xdotool key Return");
    EXPECT_TRUE(Until([&] { return ListFileLike("search_result_"); }));
    Settle(window);
    SaveScreen(window, "page-search-zh-CN.png");
}

}  // namespace
