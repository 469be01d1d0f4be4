// The song pages in the real program with the real skin, on a virtual X
// server this test starts on a free display, against the demo catalogue
// service on free loopback ports (named in catalogue.ini of a temporary
// data folder). Each step is judged by what the program leaves in its data
// folder (the list answers it fetched, the songs it downloaded and
// "downloaditem.jsn"), and by the window's pixels only where nothing else
// shows it. Every process started ends with the test, however it ends.
//
// Downloads are watched through the download buttons' pixels, since the
// rows live inside the program: each progress text looks different.
//
// With VOKARI_SCREENS_DIR set, the pages are saved there as PNG pictures
// (docs/screens keeps them).
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "support/DemoService.h"
#include "support/GuiEnvironment.h"
#include "support/ProgramWindow.h"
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
// The message box's Yes and No buttons in its window.
constexpr int kYesX = 160 + 40, kYesY = 184 + 16;
// The message box's OK button, and its size.
constexpr int kOkX = 296 + 60, kOkY = 184 + 20;
constexpr int kMessageWidth = 440;
// My downloads' import button, its middle.
constexpr int kImportX = kListX + 620 + 50, kImportY = 56 + 64 + 4 + 18;
// The song texts of the import tests.
const fs::path kSongTexts = SONGIMPORT_SONGS;
constexpr int kNoX = 296 + 40, kNoY = 184 + 16;
// The inside of a row's download button (its text, the progress while
// downloading), from the row's top-left: the button (100 × 36) without its
// rounded edge, where the row's own selected look shows through.
constexpr int kRowButtonLeft = kListX + 836 + 6, kRowButtonTop = 14 + 6;
constexpr int kRowButtonWidth = 100 - 12, kRowButtonHeight = 36 - 12;
// How fast the demo service sends files in the progress test: a generated
// backing track (96 KiB and a little) takes about twelve seconds, and each
// percentage (the program reports every 32 KiB) stays for about four.
constexpr int kPacedBytesPerSecond = 8192;
constexpr int kPacedSongMs = 98304 / kPacedBytesPerSecond * 1000;

fs::path WorkDir() {
    static const fs::path dir = testing_support::GuiWorkDir("SongPagesGui");
    return dir;
}

const auto* const kGui =
    ::testing::AddGlobalTestEnvironment(new testing_support::GuiEnvironment(WorkDir(), {}));

using Window = testing_support::WindowGeometry;

class SongPagesGui : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Exists(std::string(VOKARI_BIN_DIR) + "/Skin/Vokari/Newest.cml")) {
            GTEST_SKIP() << "the skin has no song pages";
        }
        catalogue_ = std::make_unique<testing_support::DemoService>(
            WorkDir(), std::vector<std::string>{"--songs", "40"});
        ASSERT_TRUE(catalogue_->Running()) << "the demo catalogue did not start";
        catalogue_->WriteCatalogueIni(Folder());
    }
    void TearDown() override {
        if (vokari_) {
            End(*vokari_);
        }
        catalogue_.reset();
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
        for (const Window& w : testing_support::WindowsOf(vokari_->Pid())) {
            if (w.width == 1024 && w.height == 680) {
                return w;
            }
        }
        return std::nullopt;
    }
    // The program's windows other than the main window (message boxes).
    std::optional<Window> OtherWindow(const Window& main) {
        for (const Window& w : testing_support::WindowsOf(vokari_->Pid())) {
            if (w.id != main.id) {
                return w;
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
    static void Click(const Window& w, int x, int y) { testing_support::ClickAt(w, x, y); }
    static void Wheel(const Window& w, int x, int y, int notches) {
        testing_support::WheelAt(w, x, y, notches);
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
        if (dir && *dir) {
            EXPECT_TRUE(testing_support::SaveWindowPng(WorkDir(), w, fs::path(dir) / name));
        }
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
    // The song ids of a cached list answer, in the order of its rows.
    std::vector<std::string> SongIds(const std::string& listFile) const {
        const std::string text = ReadFile(Folder() / "list" / listFile);
        const std::regex id("\"a1\":\"([0-9]+)\"");
        std::vector<std::string> ids;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), id);
             it != std::sregex_iterator(); ++it) {
            ids.push_back((*it)[1]);
        }
        return ids;
    }
    // A downloaded song: its backing track in its bucket folder, and its
    // record in "downloaditem.jsn".
    fs::path SongFile(const std::string& id) const {
        return Folder() / "song" / std::to_string(std::stol(id) / 100) / (id + ".mp3");
    }
    bool Downloaded(const std::string& id) const {
        return Exists(SongFile(id).string()) &&
               DownloadList().find("\"a1\":\"" + id + "\"") != std::string::npos;
    }
    // The pixels of a row's download button as the window shows them: its
    // text, the idle one or a progress percentage.
    static std::vector<std::uint32_t> ButtonLook(const testing_support::XwdScreenshot& shot,
                                                 int row) {
        std::vector<std::uint32_t> look;
        const int top = kListY + row * kRowPitch + kRowButtonTop;
        for (int y = top; y < top + kRowButtonHeight; ++y) {
            for (int x = kRowButtonLeft; x < kRowButtonLeft + kRowButtonWidth; ++x) {
                look.push_back(shot.Argb(x, y) & 0xFFFFFF);
            }
        }
        return look;
    }
    testing_support::XwdScreenshot Shot(const Window& window) const {
        testing_support::XwdScreenshot shot;
        EXPECT_TRUE(shot.Take(WorkDir(), window.id));
        return shot;
    }
    // Waits for a dialog over the main window and clicks at (x, y) in it.
    bool Answer(const Window& window, int x, int y) {
        std::optional<Window> box;
        if (!Until([&] { return (box = OtherWindow(window)).has_value(); }, 10000)) {
            return false;
        }
        platform::SleepMs(300);  // drawn and taking input
        Click(*box, x, y);
        return Until([&] { return !OtherWindow(window).has_value(); }, 10000);
    }

    TempDir data_, runtime_, config_;
    std::unique_ptr<testing_support::DemoService> catalogue_;
    std::unique_ptr<Child> vokari_;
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
    ASSERT_TRUE(catalogue_->SetFailure("stall"));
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

// Downloads at a pace a person can follow (the demo service sends files at
// 8 KiB/s): three at once, each button showing a rising percentage until
// the song is on disk; then a download cancelled and resumed (no), and one
// cancelled for good (yes). Completion is judged from the data folder.
TEST_F(SongPagesGui, DownloadProgressRisesAndACancelCanBeTakenBack) {
    catalogue_ = std::make_unique<testing_support::DemoService>(
        WorkDir(),
        std::vector<std::string>{"--songs", "40", "--rate", std::to_string(kPacedBytesPerSecond)});
    ASSERT_TRUE(catalogue_->Running());
    catalogue_->WriteCatalogueIni(Folder());
    WriteSettings("en-US");
    const Window window = StartProgram();
    ASSERT_NE(window.id, 0u);
    ASSERT_TRUE(Until([&] { return ListFile("songlist_5_1_20.jsn"); })) << vokari_->Err();
    Settle(window);
    const std::vector<std::string> ids = SongIds("songlist_5_1_20.jsn");
    ASSERT_GE(ids.size(), 5u);
    std::vector<std::vector<std::uint32_t>> idle;
    {
        const auto shot = Shot(window);
        for (int row = 0; row < 5; ++row) {
            idle.push_back(ButtonLook(shot, row));
        }
    }

    // Three at once. Each button's looks while its song is not yet on disk,
    // in the order they came, a repeat of the one before left out.
    for (int row = 0; row < 3; ++row) {
        Click(window, kRowButtonX, RowY(row));
    }
    std::vector<std::vector<std::vector<std::uint32_t>>> looks(3);
    bool saved = false;
    EXPECT_TRUE(Until(
        [&] {
            const auto shot = Shot(window);
            bool all = true;
            for (int row = 0; row < 3; ++row) {
                if (Downloaded(ids[row])) {
                    continue;
                }
                all = false;
                auto look = ButtonLook(shot, row);
                if (look != idle[row] && (looks[row].empty() || looks[row].back() != look)) {
                    looks[row].push_back(std::move(look));
                }
            }
            if (!saved && looks[0].size() >= 2) {
                SaveScreen(window, "page-newest-downloading-en-US.png");
                saved = true;
            }
            return all;
        },
        90000))
        << "three songs downloaded: " << DownloadList();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        std::printf("row %d: %zu progress looks\n", row, looks[row].size());
        // "0%" when it starts, then at least two higher percentages.
        EXPECT_GE(looks[row].size(), 3u) << "the progress text changed as the bytes came";
        const std::set<std::vector<std::uint32_t>> distinct(looks[row].begin(), looks[row].end());
        EXPECT_EQ(distinct.size(), looks[row].size()) << "no percentage came back: it only rose";
        EXPECT_NE(ButtonLook(Shot(window), row), idle[row]) << "the sing button in its place";
    }

    // Cancelled, then "no": the download goes on and completes.
    Click(window, kRowButtonX, RowY(3));
    ASSERT_TRUE(Until([&] { return ButtonLook(Shot(window), 3) != idle[3]; }, 10000));
    platform::SleepMs(1500);  // some bytes in
    Click(window, kRowButtonX, RowY(3));
    ASSERT_TRUE(Answer(window, kNoX, kNoY)) << "the cancel question";
    EXPECT_TRUE(Until([&] { return Downloaded(ids[3]); }, 60000))
        << "resumed and completed: " << DownloadList();

    // Cancelled, then "yes": it stops; nothing of it arrives, the button is
    // back to its idle text.
    Click(window, kRowButtonX, RowY(4));
    ASSERT_TRUE(Until([&] { return ButtonLook(Shot(window), 4) != idle[4]; }, 10000));
    platform::SleepMs(1500);
    Click(window, kRowButtonX, RowY(4));
    ASSERT_TRUE(Answer(window, kYesX, kYesY)) << "the cancel question";
    EXPECT_TRUE(Until([&] { return ButtonLook(Shot(window), 4) == idle[4]; }, 10000))
        << "the button shows its idle text again";
    // Longer than the whole song would take.
    platform::SleepMs(kPacedSongMs + 2000);
    EXPECT_FALSE(Exists(SongFile(ids[4]).string()));
    EXPECT_EQ(DownloadList().find("\"a1\":\"" + ids[4] + "\""), std::string::npos)
        << DownloadList();
    EXPECT_TRUE(Downloaded(ids[3]));
    EXPECT_EQ(ButtonLook(Shot(window), 4), idle[4]);
}
