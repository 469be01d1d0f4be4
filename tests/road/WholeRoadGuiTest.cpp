// The whole road of an evening with the real program, started the way a
// person starts it: Vokari from a copy of the program folder, on a virtual
// X server, with a private sound server (a null sink as the speakers, the
// singer's recording played into the microphone) and the demo catalogue
// service on free loopback ports serving the two demo songs, in a temporary
// data folder. Each step is judged by what the program leaves behind (its
// data folder, its history, its settings files, its log on stderr) and
// saved as a picture under the build tree, whose folder the test prints.
//
// Everything the test starts ends with it: the servers with their objects
// and their watchers, the program with its Child object and with a watcher
// of its own that ends it should the test program itself die.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "support/DemoService.h"
#include "support/GuiEnvironment.h"
#include "support/ProgramWindow.h"
#include "support/TestSupport.h"
#include "support/WatchedProcess.h"
#include "support/XwdScreenshot.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Child;
using testing_support::ClickAt;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::Shell;
using testing_support::TempDir;
using testing_support::WindowGeometry;

const fs::path kBin = VOKARI_BIN_DIR;
const fs::path kDemo = kBin / "demo";
// The demo songs as the service's songs 12300 ("Demo Song 1") and 12301
// ("Demo Song 2").
const std::string kFirstId = "12300", kSecondId = "12301";
// The service sends files at this pace, so that a download's progress shows
// (a backing track of about 600 kB takes 3 s).
constexpr int kBytesPerSecond = 200000;

// The main window's controls (the skin's MainWindow, SongList, song page
// and row documents).
constexpr int kMainWidth = 1024, kMainHeight = 680;
constexpr int kTabY = 56 + 8 + 20;
constexpr int kNewestX = 24 + 30;
constexpr int kMyKTVX = 480 + 30;
constexpr int kSearchBoxX = 752 + 100;
constexpr int kCloseX = 976 + 14, kCloseY = 12 + 14;
constexpr int kPageBackX = 50, kPageBackY = 56 + 4 + 18;
// Rows of a tab's list and of the search page's list; the buttons of a
// row: the last one (download, sing on a catalogue row, delete on a
// performance) and, on a performance, play before it.
constexpr int kListY = 56 + 64 + 80, kSearchListY = 56 + 64 + 28;
constexpr int kRowPitch = 64 + 4;
constexpr int kRowButtonY = 14 + 18;
constexpr int kLastButtonX = 24 + 836 + 50;
constexpr int kPlayButtonX = 24 + 728 + 50;
// The message box and its Yes button.
constexpr int kBoxWidth = 440, kBoxHeight = 240;
constexpr int kYesX = 160 + 40, kYesY = 184 + 16;

// The karaoke window in its small layout (the screen is below 1600 x 900):
// the control panel along its bottom 90 pixels.
constexpr int kPanelY = kMainHeight - 90 + 36;
constexpr int kPlayX = 24 + 32;
constexpr int kStopX = 102 + 28;
constexpr int kKeyUpX = 236 + 100 + 76 + 116 + 24;
constexpr int kKaraokeCloseX = kMainWidth - 52 + 20;
constexpr int kBackX = kMainWidth / 2, kBackY = kMainHeight - 90 + 32;
constexpr int kProgressLeft = 236, kProgressWidth = 100;

// This run's work folder, made and removed with the display.
fs::path WorkDir() {
    static const fs::path dir = testing_support::GuiWorkDir("WholeRoadGui");
    return dir;
}

testing_support::GuiEnvironment* const kGui =
    new testing_support::GuiEnvironment(WorkDir(), {.sound = true});
const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(kGui);

// Where the pictures of the steps are kept after the test.
fs::path ScreensDir() {
    return fs::path(VOKARI_BINARY_DIR) / "road-screens";
}

std::uint32_t Rgb(const testing_support::XwdScreenshot& shot, int x, int y) {
    return shot.Argb(x, y) & 0xFFFFFF;
}
// The white of the panel's buttons and of the back arrow.
bool White(std::uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 200 && (rgb & 0xFF) > 200;
}
// The orange of the progress bar's filled part.
bool Orange(std::uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 120 && (rgb & 0xFF) < 100;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// The seconds of the last "Position before stop mm:ss." the program logged.
int StoppedAtSeconds(const std::string& log) {
    static const std::regex line(R"(Position before stop (\d+):(\d+)\.)");
    int seconds = -1;
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        seconds = std::stoi((*it)[1].str()) * 60 + std::stoi((*it)[2].str());
    }
    return seconds;
}

class WholeRoadGui : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Exists((kDemo / "morning-walk" / "singer-good.wav").string()))
            << "the demo songs are built with the program";
        ++run_;
        ServeTheDemoSongs();
        CopyTheProgramFolder();
        builtPlayer_ = testing_support::ReadBytes((kBin / "Player_Setting.ini").string());
        service_ = std::make_unique<testing_support::DemoService>(
            WorkDir(), std::vector<std::string>{"--songs", "2", "--content", Content().string(),
                                                "--rate", std::to_string(kBytesPerSecond)});
        ASSERT_TRUE(service_->Running()) << service_->Log();
        service_->WriteCatalogueIni(Folder());
        testing_support::WriteBytes((Folder() / "setting.ini").string(),
                                    "[Setting]\r\nMultiLanguage=en-US\r\n");
        std::error_code ec;
        fs::remove_all(ScreensDir(), ec);
        fs::create_directories(ScreensDir());
        std::printf("pictures of the steps and the program's log: %s\n", ScreensDir().c_str());
    }
    void TearDown() override {
        if (singer_) {
            testing_support::Kill(*singer_);
        }
        if (vokari_ && !vokari_->Wait(0)) {
            vokari_->Kill(SIGTERM);
            if (!vokari_->Wait(30000)) {
                vokari_->Kill(SIGKILL);
                vokari_->Wait(10000);
            }
        }
        if (vokari_) {
            // The program's log is kept beside the pictures.
            testing_support::WriteBytes((ScreensDir() / "vokari.log").string(), vokari_->Err());
        }
        vokari_.reset();
        service_.reset();
    }

    fs::path Content() const { return WorkDir() / ("content-" + std::to_string(run_)); }
    fs::path Program() const { return WorkDir() / ("program-" + std::to_string(run_)); }
    fs::path Folder() const { return data_.Path() / "Vokari"; }

    // The service's content folder: the demo songs' backing tracks and
    // lyric files (one enciphered, one in Chinese) under the songs' ids.
    void ServeTheDemoSongs() {
        const fs::path mp3 = Content() / "mp3" / "bgmusic_64k";
        const fs::path lrc = Content() / "lyric" / "lrc";
        fs::create_directories(mp3);
        fs::create_directories(lrc);
        fs::copy_file(kDemo / "morning-walk" / "music.mp3", mp3 / (kFirstId + ".mp3"));
        fs::copy_file(kDemo / "morning-walk" / "lyric.hlf", lrc / (kFirstId + ".lrc"));
        fs::copy_file(kDemo / "lantern-river" / "music.mp3", mp3 / (kSecondId + ".mp3"));
        fs::copy_file(kDemo / "lantern-river" / "lyric.lrc", lrc / (kSecondId + ".lrc"));
    }

    // The program writes "Player_Setting.ini" beside itself: each run has a
    // program folder of its own, linked to the build's files, so that the
    // build's folder stays as it was built and the runs cannot meet.
    void CopyTheProgramFolder() {
        fs::create_directories(Program());
        for (const fs::directory_entry& entry : fs::directory_iterator(kBin)) {
            const std::string name = entry.path().filename().string();
            if (name == "demo") {
                continue;
            }
            const fs::path to = Program() / name;
            std::error_code ec;
            const auto how = name == "Player_Setting.ini" ? fs::copy_options::none
                                                          : fs::copy_options::create_hard_links;
            fs::copy(entry.path(), to, how | fs::copy_options::recursive, ec);
            if (ec) {  // another file system: copies
                fs::copy(entry.path(), to, fs::copy_options::recursive, ec);
            }
            ASSERT_FALSE(ec) << entry.path() << ": " << ec.message();
        }
    }

    std::vector<std::string> Env() const {
        return {"GDK_BACKEND=x11",
                "VOKARI_UI_BACKEND=",
                "XDG_DATA_HOME=" + data_.Path().string(),
                "XDG_RUNTIME_DIR=" + runtime_.Path().string(),
                "XDG_CONFIG_HOME=" + config_.Path().string(),
                "LC_ALL=C.UTF-8"};
    }

    // Starts the program with a watcher that ends it should this test
    // program die before its Child object could.
    void StartProgram() {
        vokari_ = std::make_unique<Child>(std::vector<std::string>{(Program() / "Vokari").string()},
                                          Env());
        ASSERT_TRUE(vokari_->Started());
        const std::string test = std::to_string(::getpid());
        const std::string program = std::to_string(vokari_->Pid());
        Shell("(while kill -0 " + test + " 2>/dev/null && kill -0 " + program +
              " 2>/dev/null; do sleep 1; done; kill -KILL " + program +
              " 2>/dev/null) >/dev/null 2>&1 &");
    }

    // Waits for condition while the program runs and its log flows.
    bool Until(const std::function<bool()>& condition, int timeoutMs = 30000) {
        return testing_support::WaitFor(
            [&] {
                vokari_->Wait(0);
                return condition();
            },
            timeoutMs);
    }
    const std::string& Log() {
        vokari_->Wait(0);
        return vokari_->Err();
    }
    std::vector<WindowGeometry> Windows() const {
        return testing_support::WindowsOf(vokari_->Pid());
    }
    // The program's shown window other than main, of the size given.
    std::optional<WindowGeometry> OtherWindow(int width, int height) {
        std::optional<WindowGeometry> found;
        Until(
            [&] {
                for (const WindowGeometry& w : Windows()) {
                    if (w.id != main_.id && w.width == width && w.height == height) {
                        found = w;
                    }
                }
                return found.has_value();
            },
            30000);
        return found;
    }
    bool OnlyTheMainWindow() {
        return Until([&] { return Windows().size() == 1; }, 30000);
    }
    // Waits until the page's work is done: no dialog over the main window.
    void Settle() {
        platform::SleepMs(300);
        EXPECT_TRUE(OnlyTheMainWindow());
        platform::SleepMs(300);
    }
    testing_support::XwdScreenshot Shot(const WindowGeometry& window) {
        testing_support::XwdScreenshot shot;
        EXPECT_TRUE(shot.Take(WorkDir(), window.id));
        return shot;
    }
    // Waits until the pixel of the window at (x, y) passes looks.
    bool UntilPixel(const WindowGeometry& window, int x, int y,
                    const std::function<bool(std::uint32_t)>& looks, int timeoutMs) {
        return Until(
            [&] {
                testing_support::XwdScreenshot shot;
                return shot.Take(WorkDir(), window.id) && looks(Rgb(shot, x, y));
            },
            timeoutMs);
    }
    // Saves the step's picture and says how far into the road it is.
    void Save(const WindowGeometry& window, const std::string& name) {
        const fs::path file = ScreensDir() / (name + ".png");
        std::printf("%6.1f s  %s\n", (platform::MonotonicMs() - started_) / 1000.0, name.c_str());
        std::fflush(stdout);
        EXPECT_TRUE(testing_support::SaveWindowPng(WorkDir(), window, file)) << file;
    }

    std::string DownloadList() const {
        return ReadFile(Folder() / "download" / "downloaditem.jsn");
    }
    // The performances the history holds, as vokari-cli lists them.
    std::string History() const {
        Child cli({(kBin / "vokari-cli").string(), "history", "--data", Folder().string(), "list"});
        EXPECT_EQ(cli.Wait(), 0) << cli.Err();
        return cli.Out();
    }
    // The record folders under "KTV".
    int Records() const {
        int n = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(Folder() / "KTV", ec)) {
            n += entry.is_directory() ? 1 : 0;
        }
        return n;
    }
    // A downloaded file is whole when it is as long as the one served.
    bool Whole(const std::string& id, const std::string& kind, const fs::path& served) const {
        const fs::path file = Folder() / "song" / "123" / (id + "." + kind);
        std::error_code ec;
        return fs::file_size(file, ec) == fs::file_size(served) && !ec;
    }

    // The control panel shows (its close button) once the song is ready;
    // until then the window waits with the panel hidden.
    bool Ready(const WindowGeometry& karaoke) {
        return UntilPixel(karaoke, kKaraokeCloseX, kPanelY, White, 60000);
    }
    // Opens the karaoke window by a row's sing button and waits until its
    // song is ready (the control panel shows).
    std::optional<WindowGeometry> OpenKaraoke(int x, int y) {
        ClickAt(main_, x, y);
        const auto karaoke = OtherWindow(kMainWidth, kMainHeight);
        if (karaoke) {
            EXPECT_TRUE(Ready(*karaoke)) << "the song is ready to sing";
        }
        return karaoke;
    }
    // Plays the song and the singer into the microphone with it.
    void Sing(const WindowGeometry& karaoke, const fs::path& singer) {
        const int played = Count(Log(), "Position after play(pause)");
        ClickAt(karaoke, kPlayX, kPanelY);
        ASSERT_TRUE(Until([&] { return Count(Log(), "Position after play(pause)") > played; }))
            << "the play button starts the song";
        singer_ = kGui->Sound()->PlayIntoMicrophone(singer);
    }
    void CloseKaraoke(const WindowGeometry& karaoke) {
        ClickAt(karaoke, kKaraokeCloseX, kPanelY);
        EXPECT_TRUE(OnlyTheMainWindow()) << "the karaoke window closes";
        if (singer_) {
            testing_support::Kill(*singer_);
            singer_.reset();
        }
    }

    TempDir data_, runtime_, config_;
    std::unique_ptr<testing_support::DemoService> service_;
    std::unique_ptr<Child> vokari_;
    std::optional<fs::path> singer_;
    WindowGeometry main_;
    std::string builtPlayer_;
    const std::uint64_t started_ = platform::MonotonicMs();
    static inline int run_ = 0;
};

TEST_F(WholeRoadGui, AnEveningFromTheFirstStartToTheClose) {
    // Start: the main window on Newest, with the service's two songs.
    StartProgram();
    const auto main =
        testing_support::WaitForWindowOf(vokari_->Pid(), kMainWidth, kMainHeight, 60000);
    ASSERT_TRUE(main) << Log();
    main_ = *main;
    ASSERT_TRUE(Until([&] { return Exists((Folder() / "list" / "songlist_5_1_20.jsn").string()); }))
        << "Newest asked the catalogue";
    Settle();
    Save(main_, "01-newest");

    // Download both songs: each is listed once its files are whole.
    ClickAt(main_, kLastButtonX, kListY + kRowButtonY);
    ClickAt(main_, kLastButtonX, kListY + kRowPitch + kRowButtonY);
    platform::SleepMs(500);
    Save(main_, "02-downloading");
    EXPECT_LT(Count(DownloadList(), "\"a1\""), 2) << "the songs are on their way, not yet listed";
    ASSERT_TRUE(Until(
        [&] {
            const std::string list = DownloadList();
            return list.find("\"a1\":\"" + kFirstId + "\"") != std::string::npos &&
                   list.find("\"a1\":\"" + kSecondId + "\"") != std::string::npos;
        },
        60000))
        << DownloadList();
    for (const auto& [id, song] :
         {std::pair{kFirstId, "morning-walk"}, {kSecondId, "lantern-river"}}) {
        EXPECT_TRUE(Whole(id, "mp3", kDemo / song / "music.mp3")) << id;
    }
    EXPECT_TRUE(Whole(kFirstId, "lrc", kDemo / "morning-walk" / "lyric.hlf"));
    EXPECT_TRUE(Whole(kSecondId, "lrc", kDemo / "lantern-river" / "lyric.lrc"));
    Settle();
    Save(main_, "03-downloaded");

    // Search by a word of the first song's name: only it is found.
    Shell("xdotool windowfocus --sync " + std::to_string(main_.id));
    ClickAt(main_, kSearchBoxX, kTabY);
    testing_support::TypeText("Song 1");
    testing_support::PressKey("Return");
    const fs::path found = Folder() / "list" / "search_result_Song%201_1_20.jsn";
    ASSERT_TRUE(Until([&] { return Exists(found.string()); })) << "the search asked the catalogue";
    EXPECT_NE(ReadFile(found).find(kFirstId), std::string::npos);
    EXPECT_EQ(ReadFile(found).find(kSecondId), std::string::npos);
    Settle();
    Save(main_, "04-search");

    // Sing it to the end, one step up, with the voice effect on.
    auto karaoke = OpenKaraoke(kLastButtonX, kSearchListY + kRowButtonY);
    ASSERT_TRUE(karaoke) << "the karaoke window opens";
    const std::string opened = Log().substr(Log().rfind("StartKaraoke"));
    EXPECT_NE(opened.find("SongID : " + kFirstId), std::string::npos) << opened;
    EXPECT_NE(opened.find("EnableEcho&EnableReverb() Succeed."), std::string::npos)
        << "the effect is on";
    const int keySteps = Count(Log(), "UpdatePitchShifterValue() Succeed.");
    ClickAt(*karaoke, kKeyUpX, kPanelY);
    EXPECT_TRUE(Until([&] {
        return Count(Log(), "UpdatePitchShifterValue() Succeed.") > keySteps;
    })) << "the key goes up";
    Save(*karaoke, "05-karaoke-key-up");
    Sing(*karaoke, kDemo / "morning-walk" / "singer-good.wav");
    platform::SleepMs(4000);
    Save(*karaoke, "06-singing");
    // Its end (the song lasts 30 s): the performance is kept, then the
    // result panels show with the back button.
    // A machine busy with other work slows the real-time path down: the
    // wait allows for it.
    ASSERT_TRUE(Until([&] { return Records() == 1; }, 600000)) << "the performance is kept";
    ASSERT_TRUE(UntilPixel(*karaoke, kBackX, kBackY, White, 30000)) << "the result panels";
    platform::SleepMs(300);
    Save(*karaoke, "07-results");
    const std::string kept = History();
    EXPECT_NE(kept.find("\"songId\" : \"" + kFirstId + "\""), std::string::npos) << kept;
    EXPECT_EQ(Count(kept, "\"id\""), 1) << kept;

    // Back: the main window alone again, then My performances lists it
    // with its score.
    ClickAt(*karaoke, kBackX, kBackY);
    ASSERT_TRUE(OnlyTheMainWindow()) << "back closes the karaoke window";
    ClickAt(main_, kPageBackX, kPageBackY);
    Settle();
    ClickAt(main_, kMyKTVX, kTabY);
    Settle();
    Save(main_, "08-my-performances");
    EXPECT_EQ(Records(), 1);

    // Replay it, drag it to the middle: it plays on from there.
    ClickAt(main_, kPlayButtonX, kListY + kRowButtonY);
    karaoke = OtherWindow(kMainWidth, kMainHeight);
    ASSERT_TRUE(karaoke) << "the replay opens";
    ASSERT_TRUE(Ready(*karaoke)) << "the replay is ready";
    const int thumb = kProgressLeft + 12;
    const int middle = kProgressLeft + kProgressWidth / 2;
    Shell("xdotool mousemove " + std::to_string(karaoke->x + thumb) + " " +
          std::to_string(karaoke->y + kPanelY) + " mousedown 1 sleep 0.2 mousemove " +
          std::to_string(karaoke->x + (thumb + middle) / 2) + " " +
          std::to_string(karaoke->y + kPanelY) + " sleep 0.1 mousemove " +
          std::to_string(karaoke->x + middle) + " " + std::to_string(karaoke->y + kPanelY) +
          " sleep 0.2 mouseup 1 mousemove 1 1");
    EXPECT_TRUE(UntilPixel(*karaoke, middle - 8, kPanelY, Orange, 10000))
        << "the bar is filled to the middle";
    Save(*karaoke, "09-replay-dragged");
    ClickAt(*karaoke, kStopX, kPanelY);
    ASSERT_TRUE(Until([&] { return StoppedAtSeconds(Log()) >= 0; })) << "the stop button stops";
    EXPECT_GE(StoppedAtSeconds(Log()), 14) << "the replay went on from the middle (15 s)";
    EXPECT_LT(StoppedAtSeconds(Log()), 30);
    CloseKaraoke(*karaoke);
    EXPECT_EQ(Records(), 1) << "a replay keeps nothing new";

    // Delete it, answering the question with yes.
    ClickAt(main_, kLastButtonX, kListY + kRowButtonY);
    const auto question = OtherWindow(kBoxWidth, kBoxHeight);
    ASSERT_TRUE(question) << "the delete question";
    Save(*question, "10-delete-question");
    ClickAt(*question, kYesX, kYesY);
    EXPECT_TRUE(Until([&] { return Records() == 0; }, 10000)) << "the record is deleted";
    Settle();
    Save(main_, "11-deleted");
    EXPECT_EQ(Count(History(), "\"id\""), 0);

    // The other song, stopped half-way: nothing is kept.
    ClickAt(main_, kNewestX, kTabY);
    Settle();
    karaoke = OpenKaraoke(kLastButtonX, kListY + kRowPitch + kRowButtonY);
    ASSERT_TRUE(karaoke) << "the karaoke window opens";
    EXPECT_NE(Log().substr(Log().rfind("StartKaraoke")).find("SongID : " + kSecondId),
              std::string::npos);
    Sing(*karaoke, kDemo / "lantern-river" / "singer-good.wav");
    const int before = StoppedAtSeconds(Log());
    ASSERT_TRUE(
        UntilPixel(*karaoke, kProgressLeft + kProgressWidth * 45 / 100, kPanelY, Orange, 120000))
        << "the song reaches its middle";
    Save(*karaoke, "12-second-song-half-way");
    ClickAt(*karaoke, kStopX, kPanelY);
    ASSERT_TRUE(Until([&] { return Count(Log(), "Position before stop") > 1; }));
    EXPECT_NE(StoppedAtSeconds(Log()), before);
    EXPECT_GE(StoppedAtSeconds(Log()), 13);
    EXPECT_LT(StoppedAtSeconds(Log()), 30);
    platform::SleepMs(500);
    Save(*karaoke, "13-second-song-stopped");
    CloseKaraoke(*karaoke);
    EXPECT_EQ(Records(), 0) << "a performance stopped half-way is not kept";
    EXPECT_EQ(Count(History(), "\"id\""), 0);

    // Close, confirmed: the program ends with its settings written.
    ClickAt(main_, kCloseX, kCloseY);
    const auto exit = OtherWindow(kBoxWidth, kBoxHeight);
    ASSERT_TRUE(exit) << "the exit question";
    Save(*exit, "14-exit-question");
    ClickAt(*exit, kYesX, kYesY);
    ASSERT_EQ(vokari_->Wait(60000), 0) << Log().substr(0, 2000);
    const double seconds = (platform::MonotonicMs() - started_) / 1000.0;
    std::printf("the whole road took %.1f s\n", seconds);
    RecordProperty("RoadSeconds", static_cast<int>(seconds));
    const std::string settings = testing_support::ReadBytes((Folder() / "setting.ini").string());
    EXPECT_NE(settings.find("MultiLanguage=en-US"), std::string::npos) << settings;
    EXPECT_NE(settings.find("LastWebSyncTime="), std::string::npos) << settings;
    const std::string player =
        testing_support::ReadBytes((Program() / "Player_Setting.ini").string());
    for (const char* key : {"Volume1=", "Volume3=", "Volume5=", "Volume7="}) {
        EXPECT_NE(player.find(key), std::string::npos) << player;
    }
    EXPECT_EQ(Count(DownloadList(), "\"a1\""), 2) << "both songs stay downloaded";
    EXPECT_EQ(testing_support::ReadBytes((kBin / "Player_Setting.ini").string()), builtPlayer_)
        << "the build's program folder is untouched";
}

}  // namespace
