// The song pages against a scripted catalogue client: how a page's loader
// gets its songs (from the cache, after a download, or not at all), what
// each row shows, the row buttons and their questions, the listener calls
// from download threads, and the singer and search pages.
#include "pages/CSongHandler.h"

#include <gtest/gtest.h>

#include <thread>

#include "SongPagesFixture.h"
#include "pages/CMyDownloadHandler.h"
#include "pages/CMyKTVHandler.h"
#include "pages/CNewestHandler.h"
#include "pages/CRankingHandler.h"
#include "pages/CSingerAllHandler.h"
#include "pages/CSingerGroupHandler.h"
#include "pages/CSingerHandler.h"
#include "pages/CSingerSongHandler.h"

namespace pages_test {
namespace {

using Handler = CSongHandler;

// ---- texts of a row ----

TEST(SongRowTextTest, ProgressDividesThousandsOfBytesInIntegers) {
    // One table row per input: the bytes done and the total passed to ProgressText, and the text
    // expected back.
    struct Case {
        std::int64_t done, total;
        const wchar_t* expected;  // null: nothing shown
    };
    // Both values are cut to whole thousands before the percentage is taken. For example 2999 of
    // 3000 is 2 of 3 thousands, 200/3 = 66. A total under 1000 (999) or a negative total gives
    // nothing. A done above the total gives 100%, and a negative done gives 0%. The last case,
    // 4e12 of 8e12, only comes out as 50% if the arithmetic is done in 64 bits.
    const Case cases[] = {
        {0, 0, nullptr},        {500, 999, nullptr},
        {0, 1000, L"0%"},       {999, 1000, L"0%"},
        {1000, 1000, L"100%"},  {1000, 3000, L"33%"},
        {2999, 3000, L"66%"},   {1500, 2500, L"50%"},
        {5000, 4000, L"100%"},  {-20, 4000, L"0%"},
        {1000, -4000, nullptr}, {4'000'000'000'000, 8'000'000'000'000, L"50%"},
    };
    for (const Case& c : cases) {
        // ProgressText returns an optional. An empty one means the row shows no percentage at all,
        // which is not the same as "0%".
        const auto text = Handler::ProgressText(c.done, c.total);
        // The trace names the failing pair, because the loop otherwise reports every case at the
        // same line.
        SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
        if (c.expected) {
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(*text, c.expected);
        } else {
            EXPECT_FALSE(text.has_value());
        }
    }
}

TEST(SongRowTextTest, DateIsTwelveHourWithMarkBeforeHour) {
    struct Case {
        SongDate date;
        const wchar_t* expected;
    };
    // Hour 0 becomes AM00 and hour 12 becomes PM00, so the hour runs 00 to 11 and the AM/PM mark
    // comes before it. Month, day and every time field are padded to two digits.
    const Case cases[] = {
        {{2015, 1, 3, 0, 5, 9}, L"2015/01/03 AM00:05:09"},
        {{2015, 1, 3, 12, 0, 0}, L"2015/01/03 PM00:00:00"},
        {{2026, 12, 13, 23, 59, 59}, L"2026/12/13 PM11:59:59"},
        {{2026, 7, 1, 11, 59, 59}, L"2026/07/01 AM11:59:59"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Handler::DateText(c.date), c.expected);
    }
    // ScoreText rounds to two decimals, so 0.004 shows as 0.00.
    EXPECT_EQ(Handler::ScoreText(96.5f), L"96.50");
    EXPECT_EQ(Handler::ScoreText(0.004f), L"0.00");
    // IndexText takes a zero-based index, adds one and pads to two digits. Index 99 shows all
    // three digits of 100.
    EXPECT_EQ(Handler::IndexText(0), L"01");
    EXPECT_EQ(Handler::IndexText(99), L"100");
}

TEST(SongRowTextTest, RowNumberIsTheNumberAfterTheLastUnderscore) {
    struct Case {
        const wchar_t* name;
        int row;
        const wchar_t* base;
    };
    // A name with no underscore at all is row 0 under its full name. An underscore followed by
    // anything other than a plain non-negative number that fits gives -1, as in group_singer, an
    // empty suffix, -3 or a too-long number. In those cases BaseName keeps the whole name. Only a
    // valid suffix is stripped from the base.
    const Case cases[] = {
        {L"BtnDownload", 0, L"BtnDownload"},
        {L"BtnDownload_12", 12, L"BtnDownload"},
        {L"BtnDownload_0", 0, L"BtnDownload"},
        {L"group_singer_3", 3, L"group_singer"},
        {L"group_singer", -1, L"group_singer"},
        {L"BtnDownload_", -1, L"BtnDownload_"},
        {L"BtnDownload_-3", -1, L"BtnDownload_-3"},
        {L"BtnDownload_99999999999", -1, L"BtnDownload_99999999999"},
    };
    for (const Case& c : cases) {
        // The trace shows the name's length, since a wide string cannot go straight into the
        // trace.
        SCOPED_TRACE(std::wstring(c.name).size());
        EXPECT_EQ(Handler::RowNumberFromName(c.name), c.row);
        EXPECT_EQ(Handler::BaseName(c.name), c.base);
    }
}

// ---- the loader ----

class SongLoaderTest : public SongPagesFixture {};

// With caching on, the request names the cache file, which is built from the page's number, the
// page index and the page size (5, 1 and 10 here). A file already present is read at once, so no
// state panel appears and the list is not left loading.
TEST_F(SongLoaderTest, CacheHitShowsRowsWithoutWaiting) {
    services_.cache = true;
    manager_.files[L"songlist_5_1_10.jsn"] = {Songs(0, 3), false};
    auto& page = MakePage<CNewestHandler>();
    page.OnActivate();

    const auto calls = manager_.Calls();
    ASSERT_EQ(calls.size(), 1u);
    // Exactly one call is expected: with the file already cached, the name is not asked for a
    // second time.
    EXPECT_EQ(calls[0].name, L"songlist_5_1_10.jsn") << "caching on: the cache name is asked for";
    EXPECT_EQ(calls[0].number, 5);
    EXPECT_EQ(list_->Songs(), (std::vector<std::wstring>{L"Song 0", L"Song 1", L"Song 2"}));
    EXPECT_EQ(page.PagesLoaded(), 1);
    // The waiting dialog is shown even on a cache hit, with the page's own prompt as looked up by
    // the environment.
    EXPECT_EQ(environment_.waitingPrompts, std::vector<std::wstring>{L"<ml_Song_Newest_Prompt>"});
    EXPECT_TRUE(main_.states.empty());
    EXPECT_FALSE(list_->loading);
}

TEST_F(SongLoaderTest, MissWaitsForTheAnswerThenReadsTheFile) {
    // Caching off: no name is given; the client names the file it fetches.
    auto& page = MakePage<CRankingHandler>();
    // The long wait keeps the loader from timing out while the server thread below is still
    // polling.
    page.SetListWaitMs(5000);
    // This thread plays the download service. It spins until the request is queued, writes the
    // file while holding the manager's lock, and then answers. The unrelated answer sent first
    // must be ignored by the waiting loader.
    std::thread server([this] {
        // Another request's answer first, then this one's once its file is
        // written.
        for (;;) {
            std::wstring name;
            {
                std::lock_guard<std::mutex> guard(manager_.lock);
                if (!manager_.queued.empty()) {
                    name = manager_.queued.front();
                    // The true flag marks this file as the last page, and LastPage checks it
                    // further down.
                    manager_.files[name] = {Songs(0, 2), true};
                }
            }
            if (!name.empty()) {
                manager_.NotifyList(2, L"some_other_request.jsn");
                manager_.NotifyList(0, name);
                return;
            }
            std::this_thread::yield();
        }
    });
    page.OnActivate();
    // Joining before any checks makes sure both notifications have been sent before anything is
    // asked of the page.
    server.join();

    const auto calls = manager_.Calls();
    // The first call carries an empty name, since caching is off. The second call reads the file
    // named in the answer, songlist_2_1_10.jsn for the Ranking page's number 2.
    ASSERT_EQ(calls.size(), 2u) << "the request, then the same request reading the file";
    EXPECT_EQ(calls[0].name, L"");
    EXPECT_EQ(calls[0].number, 2);
    EXPECT_EQ(calls[1].name, L"songlist_2_1_10.jsn");
    EXPECT_EQ(list_->Songs(), (std::vector<std::wstring>{L"Song 0", L"Song 1"}));
    EXPECT_TRUE(page.LastPage());
    EXPECT_TRUE(main_.states.empty());
}

TEST_F(SongLoaderTest, AnswerBeforeTheRequestReturnsIsNotLost) {
    // A value of 0 makes the fake answer with result 0 while it is still inside the request,
    // before the request call has returned to the page.
    manager_.answerAtOnce = 0;
    auto& page = MakePage<CNewestHandler>();
    // This listener writes the song file when the answer arrives. It stands for the service having
    // finished the file by the time it notifies.
    struct FileOnAnswer : IDownloadManagerListener {
        FakeDownloadManager* manager;
        void OnListDownloaded(int, const std::wstring& name) override {
            manager->files[name] = {SongPagesFixture::Songs(0, 1), true};
        }
    } writer;
    writer.manager = &manager_;
    // Runs first: the file is written before the page hears of it. The
    // fake calls listeners without its lock.
    manager_.listeners.insert(manager_.listeners.begin(), &writer);
    page.OnActivate();
    // The single song is only shown if an answer that arrives before the request returns is still
    // seen by the loader.
    EXPECT_EQ(list_->Songs(), std::vector<std::wstring>{L"Song 0"});
    // The writer lives on this test's stack, so it is removed before it goes out of scope.
    manager_.RemoveListener(&writer);
}

TEST_F(SongLoaderTest, TimeOutLeavesThePageAsItWas) {
    auto& page = MakePage<CNewestHandler>();
    // No answer is ever sent, so after 60 ms the loader gives up.
    page.SetListWaitMs(60);
    page.OnActivate();
    EXPECT_EQ(list_->RowCount(), 0);
    EXPECT_EQ(page.PagesLoaded(), 0);
    EXPECT_TRUE(main_.states.empty()) << "a time-out shows no panel";
    EXPECT_FALSE(list_->loading);
    // The late answer of the given-up request changes nothing.
    manager_.NotifyList(0, L"songlist_5_1_10.jsn");
    EXPECT_EQ(environment_.RunPosted(), 0);
}

TEST_F(SongLoaderTest, FailureWithoutRowsShowsTheExceptionPanel) {
    // The fake answers at once with result 2 and writes no file, so the page has no rows to show.
    manager_.answerAtOnce = 2;
    auto& page = MakePage<CNewestHandler>();
    page.OnActivate();
    ASSERT_EQ(main_.states.size(), 1u);
    // The panel records the result code, the item count and the page name, so the main window can
    // show the exception state for Newest.
    EXPECT_EQ(main_.states[0].result, 2);
    EXPECT_EQ(main_.states[0].items, 0);
    EXPECT_EQ(main_.states[0].page, L"Newest");
    EXPECT_EQ(manager_.Calls().size(), 1u) << "a failed request is not read again";
}

TEST_F(SongLoaderTest, FailureOfALaterPageKeepsTheRows) {
    // The false flag marks this as not the last page, so OnNeedMore still sends a request.
    manager_.files[L"songlist_5_1_10.jsn"] = {Songs(0, 10), false};
    services_.cache = true;
    auto& page = MakePage<CNewestHandler>();
    page.OnActivate();
    ASSERT_EQ(list_->RowCount(), 10);
    // From here on, every request fails with result 1.
    manager_.answerAtOnce = 1;
    page.OnNeedMore(CSongHandler::kListName);
    EXPECT_EQ(list_->RowCount(), 10);
    EXPECT_TRUE(main_.states.empty()) << "rows are there: no panel";
    // A failed later page does not count as loaded, so the count stays at the first page.
    EXPECT_EQ(page.PagesLoaded(), 1);
    // Loading more pages uses its own prompt, different from the one for the first load.
    EXPECT_EQ(environment_.waitingPrompts.back(), L"<ml_Song_Add_Prompt>");
}

TEST_F(SongLoaderTest, EmptySuccessShowsTheEmptyListPanel) {
    services_.cache = true;
    // A successful answer with an empty song list shows the panel with result 0 and no items, the
    // empty-list case.
    manager_.files[L"songlist_5_1_10.jsn"] = {{}, true};
    MakePage<CNewestHandler>().OnActivate();
    ASSERT_EQ(main_.states.size(), 1u);
    EXPECT_EQ(main_.states[0].result, 0);
    EXPECT_EQ(main_.states[0].items, 0);
}

TEST_F(SongLoaderTest, MorePagesAppendUntilTheLastPage) {
    services_.cache = true;
    manager_.files[L"songlist_5_1_4.jsn"] = {Songs(0, 4), false};
    manager_.files[L"songlist_5_2_4.jsn"] = {Songs(4, 2), true};
    auto& page = MakePage<CNewestHandler>();
    // Setting the page size after the page is made but before it is activated works, because the
    // size is read from the list at each request. This is why the files use 4 in place of 10.
    list_->pageSize = 4;
    page.OnActivate();
    // OnNeedMore passes the name of the list asking for more. Any name other than kListName is
    // ignored.
    page.OnNeedMore(L"SomeOtherList");
    EXPECT_EQ(list_->RowCount(), 4) << "only the page's own list asks for more";
    page.OnNeedMore(CSongHandler::kListName);
    // The second page's file is marked as the last page, so this third call asks for nothing.
    page.OnNeedMore(CSongHandler::kListName);
    EXPECT_EQ(manager_.Calls().size(), 2u) << "nothing is asked after the last page";
    EXPECT_EQ(list_->Songs(), (std::vector<std::wstring>{L"Song 0", L"Song 1", L"Song 2", L"Song 3",
                                                         L"Song 4", L"Song 5"}));
    // Index text keeps counting across pages: row 5 shows 06.
    EXPECT_EQ(list_->Text(5, L"index"), L"06");
    // Shown again: from the first page, rows cleared.
    page.OnActivate();
    EXPECT_EQ(list_->RowCount(), 4);
}

TEST_F(SongLoaderTest, ListWithoutPageSizeAsksForTen) {
    services_.cache = true;
    auto& page = MakePage<CNewestHandler>();
    // A page size of 0 makes the loader fall back to 10. The one-millisecond wait lets the
    // unanswered request end quickly.
    list_->pageSize = 0;
    page.SetListWaitMs(1);
    page.OnActivate();
    EXPECT_EQ(manager_.Calls().at(0).pageSize, 10);
}

// ---- rows and buttons ----

class SongRowsTest : public SongPagesFixture {
  protected:
    // The Newest page showing songs (caching on, from the cache).
    CNewestHandler& ShowNewest(std::vector<CSongItem> songs) {
        // The true flag marks the single page as the last one, so no further page is asked for.
        services_.cache = true;
        manager_.files[L"songlist_5_1_10.jsn"] = {std::move(songs), true};
        auto& page = MakePage<CNewestHandler>();
        page.OnActivate();
        return page;
    }
};

TEST_F(SongRowsTest, ButtonsFollowTheSongsStatus) {
    auto songs = Songs(0, 3);
    // The row's button follows the song's status: idle offers a download, downloading shows the
    // ProgressText of the song's bytes, and on disk hides the download button and shows BtnKTV in
    // its place.
    songs[1].status = CSongHandler::kDownloading;
    songs[1].bytesDone = 2000;
    songs[2].status = CSongHandler::kOnDisk;
    ShowNewest(songs);
    // Not on disk: download offered.
    EXPECT_TRUE(list_->Shown(0, L"BtnDownload"));
    EXPECT_FALSE(list_->Shown(0, L"BtnKTV"));
    EXPECT_EQ(list_->Text(0, L"BtnDownload"), L"<ml_Song_Download>");
    // Downloading: the progress.
    EXPECT_TRUE(list_->Shown(1, L"BtnDownload"));
    EXPECT_EQ(list_->Text(1, L"BtnDownload"), L"50%");
    // On disk: sing.
    EXPECT_FALSE(list_->Shown(2, L"BtnDownload"));
    EXPECT_TRUE(list_->Shown(2, L"BtnKTV"));
    EXPECT_EQ(list_->Text(2, L"singer"), L"Singer of Song 2");
    // Before any icon arrives, the row's picture is the skin's empty image.
    EXPECT_EQ(list_->rows[0].pictures[L"img"], L"/skin/Song/Empty.png");
}

TEST_F(SongRowsTest, DownloadStartsAndShowsZeroPercent) {
    auto& page = ShowNewest(Songs(0, 13));
    // Row 12 is taken from the suffix after the last underscore, and the song id that row holds is
    // what gets started.
    page.OnClick(L"BtnDownload_12");
    EXPECT_EQ(manager_.started, std::vector<std::wstring>{L"s12"}) << "row 12 by its name";
    // A started download shows 0% right away, without waiting for any progress report.
    EXPECT_EQ(list_->Text(12, L"BtnDownload"), L"0%");
    page.OnClick(L"BtnDownload");
    EXPECT_EQ(manager_.started.back(), L"s0") << "no suffix: the first row";
    // Row 40 is beyond the 13 rows, and "x" parses to -1. Neither one starts anything.
    page.OnClick(L"BtnDownload_40");
    page.OnClick(L"BtnDownload_x");
    EXPECT_EQ(manager_.started.size(), 2u) << "names of no row do nothing";
}

TEST_F(SongRowsTest, RefusedStartLeavesTheRowIdle) {
    auto& page = ShowNewest(Songs(0, 1));
    // The manager refuses this start, so the row stays idle and keeps offering the download.
    manager_.startResult = false;
    page.OnClick(L"BtnDownload");
    EXPECT_EQ(page.Rows()[0].song.status, CSongHandler::kIdle);
    EXPECT_EQ(list_->Text(0, L"BtnDownload"), L"<ml_Song_Download>");
}

TEST_F(SongRowsTest, CancelAskedYesStopsNoResumes) {
    auto& page = ShowNewest(Songs(0, 2));
    // The first click on an idle row starts the download. Later clicks on a downloading row ask
    // whether to cancel it.
    page.OnClick(L"BtnDownload_1");

    // The download is cancelled before the question is put. A "no" answer starts it again, which
    // is why s1 appears twice in started and once in cancelled.
    environment_.answer = 7;  // no: the download goes on
    page.OnClick(L"BtnDownload_1");
    ASSERT_EQ(environment_.boxes.size(), 1u);
    EXPECT_EQ(environment_.boxes[0].style, 3);
    EXPECT_EQ(environment_.boxes[0].type, 52);
    EXPECT_EQ(environment_.boxes[0].text1, L"<ml_Song_Download_Cancel_Prompt>");
    EXPECT_EQ(environment_.boxes[0].x, 360);
    EXPECT_EQ(environment_.boxes[0].y, 185);
    EXPECT_EQ(manager_.cancelled, std::vector<std::wstring>{L"s1"});
    EXPECT_EQ(manager_.started, (std::vector<std::wstring>{L"s1", L"s1"})) << "resumed";
    EXPECT_EQ(page.Rows()[1].song.status, CSongHandler::kDownloading);

    // A "yes" answer leaves the task cancelled and sets the row back to idle, and nothing new is
    // started.
    environment_.answer = 6;  // yes: stopped
    page.OnClick(L"BtnDownload_1");
    EXPECT_EQ(page.Rows()[1].song.status, CSongHandler::kIdle);
    EXPECT_EQ(list_->Text(1, L"BtnDownload"), L"<ml_Song_Download>");
    EXPECT_EQ(manager_.started.size(), 2u);
}

TEST_F(SongRowsTest, ResumeThatCannotStartYetLeavesTheRowIdle) {
    auto& page = ShowNewest(Songs(0, 1));
    page.OnClick(L"BtnDownload");
    environment_.answer = 7;
    // The cancelled task has not cleared yet, so the restart after a "no" answer is refused. The
    // row must then go back to idle rather than keep a percentage that will never change.
    manager_.startResult = false;  // the stopped task is still queued
    page.OnClick(L"BtnDownload");
    EXPECT_EQ(page.Rows()[0].song.status, CSongHandler::kIdle)
        << "no frozen percentage for a download that does not run";
    EXPECT_EQ(list_->Text(0, L"BtnDownload"), L"<ml_Song_Download>");
}

TEST_F(SongRowsTest, CancelOfAnEndedTaskAsksNothing) {
    auto& page = ShowNewest(Songs(0, 1));
    page.OnClick(L"BtnDownload");
    // When the cancel reports the task already ended, no question is asked.
    manager_.cancelResult = false;
    page.OnClick(L"BtnDownload");
    EXPECT_TRUE(environment_.boxes.empty());
}

TEST_F(SongRowsTest, ListenerCallsReachTheRowsOnTheInterfaceThread) {
    auto& page = ShowNewest(Songs(0, 3));
    page.OnClick(L"BtnDownload_2");
    // This entry stands for what the manager reports as downloaded. After the song-done notice,
    // the page copies the file locations from it into the row.
    CSongItem local = Song(L"s2", L"Song 2", CSongHandler::kOnDisk);
    local.musicLocation = L"/data/song/s2.mp3";
    local.lyricLocation = L"/data/song/s2.lrc";
    manager_.downloaded.push_back(local);

    // Listener calls arrive on a thread other than the interface thread. The page posts its
    // changes and does not touch the controls from that thread.
    std::thread worker([this] {
        manager_.NotifyProgress(L"s2", 1000, 4000);
        manager_.NotifyProgress(L"s2", 3000, 4000);
    });
    worker.join();
    EXPECT_EQ(list_->Text(2, L"BtnDownload"), L"0%") << "controls wait for the interface thread";
    environment_.RunPosted();
    // The later report wins: 3 of 4 thousands gives 75%.
    EXPECT_EQ(list_->Text(2, L"BtnDownload"), L"75%");

    // Result 0 for the song marks it as done, so once the posted change runs, the row switches to
    // BtnKTV.
    std::thread done([this] { manager_.NotifySong(0, L"s2"); });
    done.join();
    environment_.RunPosted();
    EXPECT_FALSE(list_->Shown(2, L"BtnDownload"));
    EXPECT_TRUE(list_->Shown(2, L"BtnKTV"));
    EXPECT_EQ(page.Rows()[2].song.musicLocation, L"/data/song/s2.mp3");

    page.OnClick(L"BtnKTV_2");
    // Singing passes the song id and the music and lyric paths taken from the downloaded entry.
    ASSERT_EQ(services_.karaoke.size(), 1u);
    EXPECT_EQ(services_.karaoke[0].songId, L"s2");
    EXPECT_EQ(services_.karaoke[0].musicPath, L"/data/song/s2.mp3");
    EXPECT_EQ(services_.karaoke[0].lyricPath, L"/data/song/s2.lrc");
    page.OnClick(L"BtnKTV_1");
    EXPECT_EQ(services_.karaoke.size(), 1u) << "a song not on disk is not sung";
}

TEST_F(SongRowsTest, FailedDownloadResetsTheRowAndTellsTheUserOnce) {
    auto& page = ShowNewest(Songs(0, 2));
    page.OnClick(L"BtnDownload_1");
    // A result of 3 is treated as a failure here. The row is reset, and the user is told only
    // after the posted change runs on the interface thread.
    std::thread worker([this] { manager_.NotifySong(3, L"s1"); });
    worker.join();
    EXPECT_TRUE(environment_.boxes.empty()) << "no box on the download thread";
    environment_.RunPosted();
    EXPECT_EQ(page.Rows()[1].song.status, CSongHandler::kIdle);
    EXPECT_EQ(list_->Text(1, L"BtnDownload"), L"<ml_Song_Download>");
    ASSERT_EQ(environment_.boxes.size(), 1u);
    // The box shows the song's title as its first text and the looked-up error as its second.
    EXPECT_EQ(environment_.boxes[0].text1, L"Song 1");
    EXPECT_EQ(environment_.boxes[0].text2, L"<ml_Error_song_download>");
    EXPECT_EQ(environment_.boxes[0].style, 2);
    EXPECT_EQ(environment_.boxes[0].type, 16);

    // A hidden page stays quiet.
    page.OnClick(L"BtnDownload_1");
    // Once the page is hidden, the next failure still resets the row but shows no box.
    page.OnHide();
    manager_.NotifySong(3, L"s1");
    environment_.RunPosted();
    EXPECT_EQ(environment_.boxes.size(), 1u);
}

TEST_F(SongRowsTest, IconReachesEveryRowOfTheSong) {
    auto songs = Songs(0, 2);
    // Two rows share the same song id, so a single icon notice has to reach both rows.
    songs[1].songId = L"s0";
    ShowNewest(songs);
    // A real empty file is created, because the icon path is only used if the file exists.
    const std::string icon = testing::TempDir() + "songpages-icon.png";
    std::FILE* file = std::fopen(icon.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    const std::wstring path(icon.begin(), icon.end());
    manager_.NotifyIcon(0, L"s0", path);
    // A result of 1 with a path to no file leaves the picture just set unchanged.
    manager_.NotifyIcon(1, L"s0", L"/nowhere.png");
    environment_.RunPosted();
    EXPECT_EQ(list_->rows[0].pictures[L"img"], path);
    EXPECT_EQ(list_->rows[1].pictures[L"img"], path);
    std::remove(icon.c_str());
}

// The icon notice arrives before OnActivate has built any rows. The page keeps it and applies it
// once the row for that song exists.
TEST_F(SongRowsTest, IconArrivingBeforeItsRowIsShownOnceTheRowIsBuilt) {
    services_.cache = true;
    manager_.files[L"songlist_5_1_10.jsn"] = {Songs(0, 2), true};
    auto& page = MakePage<CNewestHandler>();
    const std::string icon = testing::TempDir() + "songpages-early-icon.png";
    std::FILE* file = std::fopen(icon.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    const std::wstring path(icon.begin(), icon.end());
    std::thread worker([&] { manager_.NotifyIcon(0, L"s1", path); });
    worker.join();
    environment_.RunPosted();
    page.OnActivate();
    environment_.RunPosted();
    EXPECT_EQ(list_->rows[1].pictures[L"img"], path);
    // Only row 1, whose song is s1, gets the icon. Row 0 keeps the empty image.
    EXPECT_EQ(list_->rows[0].pictures[L"img"], L"/skin/Song/Empty.png");
    std::remove(icon.c_str());
}

TEST_F(SongRowsTest, PostedChangesOfAClosedPageAreDropped) {
    ShowNewest(Songs(0, 1));
    // The notice comes from this same thread, but the change is still posted and not applied
    // directly.
    manager_.NotifyProgress(L"s0", 1000, 2000);
    ClosePage();
    EXPECT_TRUE(manager_.listeners.empty()) << "the page unregistered";
    // The count of 1 shows the posted task did run. With the page closed, it changes nothing.
    EXPECT_EQ(environment_.RunPosted(), 1);  // runs, finds no page, does nothing
}

// ---- My downloads and My KTV ----

class LocalPagesTest : public SongPagesFixture {};

TEST_F(LocalPagesTest, MyDownloadsListsNewestOnTopAndDeletesAfterYes) {
    // The songs come from the manager's downloaded list. The page makes no catalogue request and
    // shows that list newest first, so Beta is listed above Alpha.
    manager_.downloaded = {Song(L"a", L"Alpha", 2), Song(L"b", L"Beta", 2)};
    auto& page = MakePage<CMyDownloadHandler>();
    page.OnActivate();
    EXPECT_TRUE(manager_.Calls().empty()) << "no catalogue request";
    EXPECT_EQ(list_->Songs(), (std::vector<std::wstring>{L"Beta", L"Alpha"}));
    EXPECT_EQ(list_->Text(1, L"index"), L"02");
    EXPECT_EQ(environment_.waitingPrompts.back(), L"<ml_Song_MyDownload_Prompt>");

    // With a "no" answer, the delete question is shown but nothing is deleted.
    environment_.answer = 7;
    page.OnClick(L"BtnDelete");
    ASSERT_EQ(environment_.boxes.size(), 1u);
    EXPECT_EQ(environment_.boxes[0].style, 2);
    EXPECT_EQ(environment_.boxes[0].type, 52);
    EXPECT_EQ(environment_.boxes[0].text1, L"Alpha");
    EXPECT_EQ(environment_.boxes[0].text2, L"<ml_Song_DeleteSong_Prompt>");
    EXPECT_TRUE(manager_.deletedSongs.empty()) << "no: nothing deleted";

    environment_.answer = 6;
    // A "yes" answer deletes only the song entry. The false deleteAllSeen shows that the lyric and
    // the performances are kept.
    page.OnClick(L"BtnDelete_1");
    EXPECT_EQ(manager_.deletedSongs, std::vector<std::wstring>{L"b"});
    EXPECT_FALSE(manager_.deleteAllSeen) << "the lyric and performances stay";
    EXPECT_EQ(list_->Songs(), std::vector<std::wstring>{L"Alpha"});
    EXPECT_TRUE(main_.states.empty());
    // Deleting the last row shows the empty-list panel with sub-state 0.
    page.OnClick(L"BtnDelete");
    ASSERT_EQ(main_.states.size(), 1u) << "the last row gone: the empty-list panel";
    EXPECT_EQ(main_.states[0].page, L"MyDownload");
    EXPECT_EQ(main_.states[0].subState, 0);
}

TEST_F(LocalPagesTest, MyDownloadsSearch) {
    manager_.downloaded = {Song(L"a", L"Alpha", 2), Song(L"b", L"Beta", 2),
                           Song(L"c", L"Gamma", 2)};
    auto& page = MakePage<CMyDownloadHandler>();
    page.OnActivate();

    // An empty search while not in search mode shows an error box and changes nothing.
    page.SearchFor(L"");
    ASSERT_EQ(environment_.boxes.size(), 1u);
    EXPECT_EQ(environment_.boxes[0].text1, L"<ml_Error_Empty_MyDownload_Search_Key>");

    // A search that matches nothing shows a box, keeps the full list and stays out of search mode.
    page.SearchFor(L"Zeta");
    ASSERT_EQ(environment_.boxes.size(), 2u);
    EXPECT_EQ(environment_.boxes[1].style, 1);
    EXPECT_EQ(environment_.boxes[1].text1, L"<ml_Error_mydownload_search_song_empty_title>");
    EXPECT_EQ(environment_.boxes[1].text2, L"<ml_Error_mydownload_search_song_emtpy_text>");
    EXPECT_EQ(list_->RowCount(), 3) << "nothing found: the list stays";
    EXPECT_FALSE(page.SearchMode());

    // Enter in the search box searches by substring, so "amma" finds Gamma, and the page enters
    // search mode.
    page.OnEnter(CBaseHandler::kSearchBox, L"amma");
    EXPECT_TRUE(page.SearchMode());
    EXPECT_EQ(list_->Songs(), std::vector<std::wstring>{L"Gamma"});

    environment_.answer = 6;
    page.OnClick(L"BtnDelete");
    ASSERT_FALSE(main_.states.empty());
    // When a search result runs out of rows, sub-state 2 is used, not the 0 of an empty download
    // list.
    EXPECT_EQ(main_.states.back().subState, 2) << "a search that has nothing left";

    // An empty search in search mode leaves search mode and shows the whole list again. Two songs
    // remain because Gamma was deleted.
    page.SearchFor(L"");
    EXPECT_FALSE(page.SearchMode()) << "empty text in search mode: the whole list again";
    EXPECT_EQ(list_->RowCount(), 2);
}

TEST_F(LocalPagesTest, MyKTVShowsPerformancesAndReplaysOrDeletes) {
    // Kind 1 marks a recorded performance. Its record number is what replay and delete pass to the
    // services.
    CSongItem record;
    record.kind = 1;
    record.recordNumber = 7;
    record.title = L"Morning walk";
    record.score = 88.126f;
    record.date = {2015, 1, 3, 12, 0, 0};
    manager_.performances = {record};
    auto& page = MakePage<CMyKTVHandler>();
    page.OnActivate();
    EXPECT_EQ(list_->Text(0, L"song"), L"Morning walk");
    // The score is rounded to two decimals, so 88.126 shows as 88.13. The date uses the
    // twelve-hour form, with noon as PM00.
    EXPECT_EQ(list_->Text(0, L"score"), L"88.13");
    EXPECT_EQ(list_->Text(0, L"date"), L"2015/01/03 PM00:00:00");
    // A performance row shows no singer.
    EXPECT_EQ(list_->Text(0, L"singer"), L"");

    page.OnClick(L"BtnPlay");
    EXPECT_EQ(services_.playbacks, std::vector<int>{7});

    environment_.answer = 6;
    page.OnClick(L"BtnDelete");
    ASSERT_EQ(environment_.boxes.size(), 1u);
    EXPECT_EQ(environment_.boxes[0].text1, L"Morning walk");
    EXPECT_EQ(environment_.boxes[0].text2, L"<ml_Song_DeleteKTV_Prompt>");
    EXPECT_EQ(manager_.deletedRecords, std::vector<std::uint32_t>{7});
    ASSERT_EQ(main_.states.size(), 1u);
    EXPECT_EQ(main_.states[0].page, L"MyKTV");
}

// ---- singer and search pages ----

class SingerPagesTest : public SongPagesFixture {
  protected:
    // The category is static and shared by every singer page. Resetting it to kAll here keeps one
    // test's choice from leaking into the next.
    ~SingerPagesTest() override { CSingerHandler::SetCategory(CSingerHandler::kAll); }
};

TEST_F(SingerPagesTest, CategoryGivesSelectorAndSongType) {
    // For each category the selector and the song type are the same number, and this table checks
    // both against it.
    const int expected[][2] = {
        {CSingerHandler::kMale, 1}, {CSingerHandler::kFemale, 2}, {CSingerHandler::kAll, 3}};
    for (const auto& c : expected) {
        EXPECT_EQ(CSingerHandler::SelectorOf(c[0]), c[1]);
        EXPECT_EQ(CSingerHandler::SongTypeOf(c[0]), c[1]);
    }
    CSingerHandler singer;
    // The button sets the shared category and has the main window reload the singer list.
    singer.OnClick(L"BtnSingerFemale");
    EXPECT_EQ(CSingerHandler::CurrentCategory(), CSingerHandler::kFemale);
    EXPECT_EQ(main_.navigations, std::vector<std::wstring>{L"SingerList reload"});

    auto& page = MakePage<CSingerAllHandler>();
    page.SetListWaitMs(1);
    page.OnActivate();
    ASSERT_EQ(manager_.Calls().size(), 1u);
    // CSingerAllHandler asks for singers "bytype", passing the selector of the current category,
    // here female as 2.
    EXPECT_EQ(manager_.Calls()[0].what, L"bytype");
    EXPECT_EQ(manager_.Calls()[0].number, 2);
}

TEST_F(SingerPagesTest, GroupsSortStablyWithoutCaseAndSplitByFirstLetter) {
    // Each entry has a type, a display name and a sort key. Groups are made by the key's first
    // letter, not by the name.
    const std::vector<CSongTypeEntry> entries = {
        {1, L"Bora", L"bora"}, {1, L"Anna", L"Anna"}, {1, L"Nameless", L""},
        {1, L"ari", L"ari"},   {1, L"Adam", L"ARI"},  {1, L"Cleo", L"cleo"},
    };
    const auto groups = CSingerGroupHandler::GroupSingers(entries);
    ASSERT_EQ(groups.size(), 4u);
    // An empty key goes into a group whose letter is a space, and that group sorts first.
    EXPECT_EQ(groups[0].letter, L" ");
    EXPECT_EQ(groups[0].singers, std::vector<std::wstring>{L"Nameless"});
    EXPECT_EQ(groups[1].letter, L"A");
    // Case is ignored when comparing keys, and the sort is stable. So Adam, keyed ARI, stays after
    // ari, and both stay after Anna in input order.
    EXPECT_EQ(groups[1].singers, (std::vector<std::wstring>{L"Anna", L"ari", L"Adam"}))
        << "ari and ARI compare equal: the earlier stays first";
    EXPECT_EQ(groups[2].letter, L"B");
    EXPECT_EQ(groups[3].letter, L"C");
}

TEST_F(SingerPagesTest, GroupPageFillsScrollsAndOpensASinger) {
    services_.cache = true;
    CSingerHandler::SetCategory(CSingerHandler::kMale);
    // The group file is empty. The singers are taken from manager_.singers, and the file name
    // carries no page or size.
    manager_.files[L"typegroup.jsn"] = {};
    manager_.singers = {{1, L"Cleo", L"cleo"}, {1, L"Anna", L"anna"}, {1, L"Carl", L"carl"}};
    auto handler = std::make_unique<CSingerGroupHandler>();
    auto groupView = std::make_unique<FakeGroupView>();
    FakeGroupView& view = *groupView;
    // The view is moved into the handler, but the reference kept here still reaches the same
    // object, so the test can read what the handler drew.
    handler->SetGroupView(std::move(groupView));
    auto& page = *handler;
    // Adopt takes ownership of the handler, so it is reached afterwards only through this
    // reference.
    Adopt(std::move(handler));
    // This scroll comes before any singers are loaded. It is kept and applied once the groups are
    // drawn, giving the scrolled index 1 for C.
    page.ScrollToIndex(L"C");  // before the singers are there
    page.OnActivate();
    EXPECT_EQ(manager_.Calls().at(0).number, 1) << "male: selector 1";
    EXPECT_EQ(manager_.Calls().at(0).name, L"typegroup.jsn");
    ASSERT_EQ(view.groups.size(), 2u);
    EXPECT_EQ(view.groups[1].second, (std::vector<std::wstring>{L"Carl", L"Cleo"}));
    EXPECT_EQ(view.scrolled, std::vector<int>{1});
    // A letter with no group scrolls to -1.
    page.ScrollToIndex(L"#");
    EXPECT_EQ(view.scrolled.back(), -1);

    // Index 1 counts across the sorted singers (Anna, Carl, Cleo), so it picks Carl. The singer is
    // handed on through static state and the song list is reloaded.
    page.OnClick(L"singer_1");
    EXPECT_EQ(main_.navigations.back(), L"SingerSongList reload");
    CSingerSongHandler songs;
    // A freshly made singer-song page reads the singer handed on and starts out of search mode.
    EXPECT_EQ(songs.Key(), L"Carl");
    EXPECT_FALSE(songs.SearchMode());
}

TEST_F(SingerPagesTest, SingerSongsInSingerAndInSearchMode) {
    // The singer is stored in shared state, and the next singer-song page created takes it.
    CSingerSongHandler::SetNextSinger(L"Anna");
    auto& singer = MakePage<CSingerSongHandler>();
    singer.SetListWaitMs(1);
    singer.OnActivate();
    // With a singer key, the page asks for "singer" with the name as text and uses the singer
    // prompt.
    EXPECT_EQ(manager_.Calls().back().what, L"singer");
    EXPECT_EQ(manager_.Calls().back().text, L"Anna");
    EXPECT_EQ(environment_.waitingPrompts.back(), L"<ml_Song_Singer_Prompt>");
    ClosePage();

    auto& search = MakePage<CSingerSongHandler>();
    search.SetListWaitMs(1);
    // The first page already took the singer, so a second page starts with an empty key.
    EXPECT_EQ(search.Key(), L"") << "the singer is given to one page only";
    // A search key turns the page to search mode, so the request is "search" and the search prompt
    // is used.
    search.SetSearchKey(L"river");
    search.OnActivate();
    EXPECT_TRUE(search.SearchMode());
    EXPECT_EQ(manager_.Calls().back().what, L"search");
    EXPECT_EQ(manager_.Calls().back().text, L"river");
    EXPECT_EQ(environment_.waitingPrompts.back(), L"<ml_Song_Search_Prompt>");

    // A new search from the page shown reloads with the new word.
    search.SetSearchKey(L"lantern");
    // Refresh reloads with whatever key was set last.
    search.Refresh();
    EXPECT_EQ(manager_.Calls().back().text, L"lantern");
}

TEST_F(SingerPagesTest, BackReturnsToThePreviousPage) {
    auto& page = MakePage<CSingerSongHandler>();
    // Back goes to the page that was recorded, as a plain navigation with no reload.
    page.SetPreviousPage(L"SongList");
    page.OnClick(L"BtnBack");
    EXPECT_EQ(main_.navigations, std::vector<std::wstring>{L"SongList"});
}

}  // namespace
}  // namespace pages_test
