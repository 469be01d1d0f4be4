/*
 * Tests the karaoke system's start-up, song and replay start, window closing and ordered shutdown
 * through the seams it calls out to. It also tests the context's layout, audio format and folder
 * rules, the exception's message copy and the singleton holder. The fixture installs seams that
 * record messages, window runs and melody loads instead of showing or playing anything. It then
 * starts the system with a history root under a temporary folder. TearDown shuts the system down,
 * clears the seams and reopens the context and controller accessors that shutdown closes.
 */
#include "karaoke/KaraokeSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "karaoke/KaraokeController.h"
#include "karaoke/context/CxSkinControlsException.h"
#include "karaoke/context/KaraokeContext.h"
#include "platform/debug/DebugLog.h"
#include "platform/profile/ProfileFile.h"
#include "platform/text/Utf.h"
#include "support/TempDir.h"

namespace {

// Converts a path to the wide form the karaoke functions take, going through its narrow string as
// UTF-8.
std::wstring W(const std::filesystem::path& p) {
    return platform::FromUtf8(p.string());
}

class KaraokeSystemTest : public ::testing::Test {
  protected:
    // Both song files must exist because StartKaraoke reports a missing music or lyric file
    // instead of opening the window. The seams are set before start-up so no start-up step reaches
    // the real message box, window or melody loader.
    void SetUp() override {
        Touch(tmp_ / "song.mp3");
        Touch(tmp_ / "song.lrc");
        KaraokeSystemSeams seams;
        seams.showMessage = [this](const std::wstring& m) { messages_.push_back(m); };
        // Counts each window run and hands back 0 as the window's result.
        seams.runKaraokeWindow = [this] {
            ++windows_;
            return 0;
        };
        seams.loadMelody = [this](const std::wstring& path) { melodies_.push_back(path); };
        SetKaraokeSystemSeams(seams);
        ASSERT_EQ(KaraokeSystemStartup(W(tmp_ / "KTV")), 0);
    }

    void TearDown() override {
        KaraokeSystemShutdown();
        SetKaraokeSystemSeams({});
        // Other tests of this binary reach the context without a start-up.
        SetKaraokeContextClosed(false);
        SetKaraokeControllerClosed(false);
    }

    // Writes one byte so the file exists and is not empty.
    static void Touch(const std::filesystem::path& p) { std::ofstream(p) << "x"; }

    testing_support::TempDir dir_;
    // Members initialise in declaration order, so tmp_ must stay declared below dir_ to read a
    // constructed folder.
    const std::filesystem::path tmp_ = dir_.Path();
    std::vector<std::wstring> messages_;
    std::vector<std::wstring> melodies_;
    int windows_ = 0;
};

TEST_F(KaraokeSystemTest, StartKaraokeStoresTheSongAndOpensTheWindow) {
    platform::CapturedDebugOutput log;
    const std::wstring music = W(tmp_ / "song.mp3");
    const std::wstring lyric = W(tmp_ / "song.lrc");
    // Replay and title are set first so the test can see StartKaraoke reset them for the new song.
    GetKaraokeContext()->SetReplay(true);
    GetKaraokeContext()->SetMusicTitle(L"old title");
    StartKaraoke({L"S\u00e9001", music, lyric});
    EXPECT_EQ(windows_, 1);
    EXPECT_TRUE(messages_.empty());
    CKaraokeContext* context = GetKaraokeContext();
    EXPECT_EQ(context->GetMusicPath(), music);
    EXPECT_EQ(context->GetLyricPath(), lyric);
    EXPECT_EQ(context->GetSongId(), L"S\u00e9001");
    EXPECT_FALSE(context->IsReplay());
    EXPECT_EQ(context->GetMusicTitle(), L"") << "no title left over from the last song";
    // The melody loader gets the lyric path, not the music path.
    EXPECT_EQ(melodies_, std::vector<std::wstring>{lyric});
    // Wide arguments are printed as text, not as pointers or narrow garbage.
    EXPECT_TRUE(log.Contains(platform::ToUtf8(L"StartKaraoke : Music: " + music + L", Lyric: " +
                                              lyric + L", SongID : S\u00e9001.\n")));
}

TEST_F(KaraokeSystemTest, AMissingFileIsReportedAndNoWindowOpens) {
    struct Case {
        std::wstring music;
        std::wstring lyric;
        std::wstring reported;
        std::wstring musicAfter;
    };
    const std::wstring music = W(tmp_ / "song.mp3");
    const std::wstring lyric = W(tmp_ / "song.lrc");
    const std::wstring noLyric = W(tmp_ / "\u6b4c.lrc");
    const std::wstring noMusic = W(tmp_ / "gone.mp3");
    const std::wstring folder = W(tmp_);
    // In the first case the music exists, so its path is stored before the lyric is found missing.
    // In the others the music itself is missing and is never stored.
    const Case cases[] = {
        {music, noLyric, noLyric + L" not exist.", music},  // the music path is already stored
        {noMusic, lyric, noMusic + L" not exist.", L""},
        {folder, lyric, folder + L" not exist.", L""},  // a folder is no file
    };
    for (const Case& c : cases) {
        // Stored on each pass, so the first case's expected music path comes from this line; for
        // the other cases the restart below drops it again, leaving an empty path to compare
        // against.
        GetKaraokeContext()->SetMusicPath(music);
        messages_.clear();
        if (c.musicAfter.empty()) {
            // Start from a context without a music path.
            KaraokeSystemShutdown();
            KaraokeSystemStartup(W(tmp_ / "KTV"));
        }
        StartKaraoke({L"1", c.music, c.lyric});
        // Stays 0 across every case, since no case may open the window.
        EXPECT_EQ(windows_, 0);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0], c.reported);
        EXPECT_EQ(GetKaraokeContext()->GetMusicPath(), c.musicAfter);
    }
}

TEST_F(KaraokeSystemTest, StartPlaybackFindsTheRecordingsAndTheLyricOfTheRecord) {
    // StartPlayback finds the record under the history root in a folder named by the number padded
    // with zeros to ten digits: 42 gives 0000000042.
    const auto record = tmp_ / "KTV" / "0000000042";
    std::filesystem::create_directories(record);
    Touch(record / "Mixed.wav");
    {
        platform::ProfileFile info;
        // The lyric path is read back from this info file, which is written in UTF-16LE.
        info.SetEncoding(platform::ProfileEncoding::Utf16Le);
        info.Set(L"information", L"LyricPath", W(tmp_ / "song.lrc"));
        ASSERT_TRUE(info.Save(W(record / "ResultInfo.ini")));
    }
    // Mixed.wav exists but Vocal.wav does not, so the first attempt reports the vocal file and
    // opens nothing.
    StartPlayback(42);
    EXPECT_EQ(windows_, 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], W(record / "Vocal.wav") + L" not exist.");

    Touch(record / "Vocal.wav");
    messages_.clear();
    StartPlayback(42);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(windows_, 1);
    CKaraokeContext* context = GetKaraokeContext();
    EXPECT_TRUE(context->IsReplay());
    // The record folder keeps a trailing '/', and the music played back is the record's mix, not
    // the original song.
    EXPECT_EQ(context->GetRecordFolder(), W(record) + L"/");
    EXPECT_EQ(context->GetMusicPath(), W(record / "Mixed.wav"));
    EXPECT_EQ(context->GetVocalPath(), W(record / "Vocal.wav"));
    EXPECT_EQ(context->GetLyricPath(), W(tmp_ / "song.lrc"));
}

TEST_F(KaraokeSystemTest, HistoryRootComesFromTheArgumentOrTheProgramFolder) {
    // The fixture's root gains exactly one trailing '/'.
    EXPECT_EQ(GetKaraokeContext()->GetHistoryRoot(), W(tmp_ / "KTV") + L"/");
    KaraokeSystemShutdown();
    KaraokeSystemStartup(W(tmp_ / "KTV") + L"/");
    EXPECT_EQ(GetKaraokeContext()->GetHistoryRoot(), W(tmp_ / "KTV") + L"/")
        << "no doubled separator";
    KaraokeSystemShutdown();
    // An empty argument falls back to a History folder under the program folder.
    KaraokeSystemStartup(L"");
    CKaraokeContext* context = GetKaraokeContext();
    EXPECT_EQ(context->GetHistoryRoot(), context->GetProgramFolder() + L"History/");
}

TEST_F(KaraokeSystemTest, ShutDownDeletesInOrderAndNothingIsCreatedAgainMeanwhile) {
    std::vector<std::string> order;
    // Kept so the plain seams can be put back before the restart at the end.
    const KaraokeSystemSeams plain = GetKaraokeSystemSeams();
    KaraokeSystemSeams seams = plain;
    // Each seam logs its name, so the vector shows the order in which shutdown calls them.
    seams.finishHistoryWork = [&] {
        order.push_back("finish history");
        EXPECT_NE(GetKaraokeContext(), nullptr) << "the sealer still reads the context";
    };
    seams.deleteScoreEngine = [&] { order.push_back("score engine"); };
    seams.deleteWindowTexts = [&] { order.push_back("window texts"); };
    seams.deleteHistorySealer = [&] { order.push_back("sealer"); };
    seams.deleteMelody = [&] { order.push_back("melody"); };
    // Deleting the settings comes last, and by then both accessors return null: they are closed
    // before this step, and a late call does not recreate them.
    seams.deleteVolumeAndPlayerSettings = [&] {
        order.push_back("settings");
        EXPECT_EQ(GetKaraokeContext(), nullptr) << "a late caller gets nothing, creates nothing";
        EXPECT_EQ(GetKaraokeController(), nullptr);
    };
    SetKaraokeSystemSeams(seams);
    ASSERT_NE(GetKaraokeController(), nullptr);
    ASSERT_NE(CKaraokeMainWndManager::GetInstance(), nullptr);
    KaraokeSystemShutdown();
    EXPECT_EQ(order, (std::vector<std::string>{"finish history", "score engine", "window texts",
                                               "sealer", "melody", "settings"}));
    // Both singletons have been released, not merely emptied.
    EXPECT_EQ(CKaraokeInstance::PeekInstance(), nullptr);
    EXPECT_EQ(CKaraokeMainWndManager::PeekInstance(), nullptr);
    SetKaraokeSystemSeams(plain);
    KaraokeSystemStartup(W(tmp_ / "KTV"));
    EXPECT_NE(GetKaraokeContext(), nullptr) << "a new start-up opens the accessors again";
}

// Records each result EndDialog is given instead of closing a real window.
class FakeDialog final : public IKaraokeDialog {
  public:
    void EndDialog(int result) override { results.push_back(result); }
    std::vector<int> results;
};

TEST_F(KaraokeSystemTest, CloseKaraokeWindowEndsTheOpenDialogOnly) {
    // With no dialog registered, the call returns 0 and ends nothing.
    EXPECT_EQ(CloseKaraokeWindow(), 0) << "no dialog: nothing happens";
    FakeDialog dialog;
    const KaraokeSystemSeams plain = GetKaraokeSystemSeams();
    KaraokeSystemSeams seams = plain;
    // Registers the dialog and closes it from inside the window run, the way a main-window close
    // arrives while karaoke is open.
    seams.runKaraokeWindow = [&] {
        CKaraokeMainWndManager::GetInstance()->SetDialog(&dialog);
        CloseKaraokeWindow();  // the main window closes while the karaoke window is open
        return 0;
    };
    SetKaraokeSystemSeams(seams);
    StartKaraoke({L"1", W(tmp_ / "song.mp3"), W(tmp_ / "song.lrc")});
    EXPECT_EQ(dialog.results, std::vector<int>{0});
    // StartKaraoke clears the dialog pointer once the window run has returned.
    EXPECT_EQ(CKaraokeMainWndManager::GetInstance()->GetDialog(), nullptr);

    // A dialog that ended by itself leaves no pointer behind either.
    seams.runKaraokeWindow = [&] {
        CKaraokeMainWndManager::GetInstance()->SetDialog(&dialog);
        return 0;
    };
    SetKaraokeSystemSeams(seams);
    StartKaraoke({L"1", W(tmp_ / "song.mp3"), W(tmp_ / "song.lrc")});
    EXPECT_EQ(CKaraokeMainWndManager::GetInstance()->GetDialog(), nullptr);
    // The cleared pointer means this close calls no EndDialog, so the dialog keeps only its first
    // result.
    EXPECT_EQ(CloseKaraokeWindow(), 0);
    EXPECT_EQ(dialog.results.size(), 1u);
    SetKaraokeSystemSeams(plain);
}

struct Screen {
    int width;
    int height;
};
// The query lambda below captures nothing, so each case reaches it through this global.
Screen g_screen;

// Both sides must reach the bound: 1599x900 and 1920x899 give the small layout, and so does a 0x0
// answer.
TEST(KaraokeContext, LargeLayoutNeedsAtLeast1600By900) {
    struct Case {
        Screen screen;
        bool large;
    };
    SetScreenSizeQuery([](int& w, int& h) {
        w = g_screen.width;
        h = g_screen.height;
        return true;
    });
    for (const Case c : {Case{{1600, 900}, true}, Case{{1920, 1080}, true},
                         Case{{1599, 900}, false}, Case{{1920, 899}, false}, Case{{0, 0}, false}}) {
        g_screen = c.screen;
        // A new context per case, built after g_screen is set, so it sees this case's size.
        CKaraokeContext context;
        EXPECT_EQ(context.IsLargeLayout(), c.large) << c.screen.width << "x" << c.screen.height;
        EXPECT_EQ(context.GetScreenWidth(), c.screen.width);
    }
    // Puts the default query back for later tests.
    SetScreenSizeQuery(nullptr);
}

TEST(KaraokeContext, FixedFormatFoldersAndBlockDuration) {
    CKaraokeContext context;
    const WaveFormat* f = context.GetAudioFormat();
    // Stereo 16-bit at 48 kHz: blockAlign is 2 channels times 2 bytes = 4, and avgBytesPerSec is
    // 48000 times 4 = 192000.
    EXPECT_EQ(f->formatTag, 1);
    EXPECT_EQ(f->channels, 2);
    EXPECT_EQ(f->samplesPerSec, 48000u);
    EXPECT_EQ(f->avgBytesPerSec, 192000u);
    EXPECT_EQ(f->blockAlign, 4);
    EXPECT_EQ(f->bitsPerSample, 16);
    EXPECT_EQ(f->extraBytes, 0);
    EXPECT_EQ(context.GetCaptureStartThreshold(), 0);
    EXPECT_EQ(context.GetBlockDuration(), 16);
    // 20 is refused and leaves 16 in place, while 32 is taken.
    EXPECT_FALSE(context.SetBlockDuration(20));
    EXPECT_TRUE(context.SetBlockDuration(32));
    EXPECT_EQ(context.GetBlockDuration(), 32);
    const std::wstring temp = context.GetTempFolder();
    ASSERT_GE(temp.size(), 10u);
    EXPECT_EQ(temp.substr(temp.size() - 9), L"KTV_Temp/");
    EXPECT_EQ(temp.find(L"//"), std::wstring::npos);
    EXPECT_EQ(context.GetProgramFolder().back(), L'/');
    EXPECT_TRUE(context.GetLyricPath().empty());
    // Backslashes become '/' and the doubled trailing separator collapses to one.
    context.SetRecordFolder(L"C:\\rec\\\\");
    EXPECT_EQ(context.GetRecordFolder(), L"C:/rec/");
}

TEST(KaraokeContext, ExceptionMessageIsCutToTheBuffer) {
    CxSkinControlsException e(L"/x/\u6b4c.mp3 not exist.");
    wchar_t buffer[6];
    // Six slots hold five characters and the terminator, so the copy stops after "/x/", the wide
    // character and the dot.
    ASSERT_TRUE(e.GetErrorMessage(buffer, 6));
    EXPECT_EQ(std::wstring(buffer), L"/x/\u6b4c.");
    // A zero-sized buffer is refused.
    EXPECT_FALSE(e.GetErrorMessage(buffer, 0));
    // what() gives the same message as UTF-8 bytes.
    EXPECT_STREQ(e.what(), "/x/\xe6\xad\x8c.mp3 not exist.");
}

// Counts constructions; the counter is atomic because the first GetInstance may run on either
// thread.
struct Counted : SingleTon<Counted> {
    Counted() { ++made; }
    static inline std::atomic<int> made{0};
};

TEST(SingleTonTest, OneInstanceUntilReleasedThenAFreshOne) {
    const int before = Counted::made.load();
    Counted* a = nullptr;
    Counted* b = nullptr;
    // Two threads race for the first instance, and only one may be built.
    std::thread t1([&] { a = Counted::GetInstance(); });
    std::thread t2([&] { b = Counted::GetInstance(); });
    t1.join();
    t2.join();
    EXPECT_EQ(a, b);
    EXPECT_EQ(Counted::made.load(), before + 1);
    Counted::ReleaseInstance();
    EXPECT_EQ(Counted::PeekInstance(), nullptr);
    // After a release, GetInstance builds a fresh instance, which counts as a second construction.
    EXPECT_NE(Counted::GetInstance(), nullptr);
    EXPECT_EQ(Counted::made.load(), before + 2);
    // Released again so the instance does not outlive this test.
    Counted::ReleaseInstance();
}

}  // namespace
