/*
 * Runs the download manager against a demo service started for each test on local ports. It checks
 * the requests sent, the cache files they leave, song downloads and resumes, the refusal of bad
 * answers and the service's own pacing. Recorder keeps every listener call in order under a mutex;
 * a test clears it, makes a request and waits for the matching call. The Catalogue fixture starts
 * the service, points the manager's three servers at its ports and removes the listener before
 * destroying the manager. Its Songs helper makes a request, waits for the list answer and then
 * reads the cache.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "RealServers.h"
#include "TransferFixture.h"
#include "catalogue/CatalogueJson.h"
#include "catalogue/DownloadManager.h"
#include "platform/clock/Clock.h"
#include "platform/folders/Folders.h"
#include "platform/text/Utf.h"

using namespace testnet;
namespace fs = std::filesystem;

namespace {

// Records the listener calls and lets a test wait for one.
class Recorder final : public IDownloadManagerListener {
  public:
    // One listener call: its kind ("list", "icon", "progress" or "song"), its result, a name and a
    // second key.
    struct Call {
        std::string what;
        int result = 0;
        std::wstring name;
        std::wstring key;
    };

    void OnListDownloaded(int result, const std::wstring& name) override {
        Add({"list", result, name, L""});
    }
    // An icon call keeps the path as name and the song id as key, so WaitFor with a song id finds
    // it through the key.
    void OnIconDownloaded(int result, const std::wstring& id, const std::wstring& path) override {
        Add({"icon", result, path, id});
    }
    void OnSongProgress(const std::wstring& name, const std::wstring& id, std::int64_t,
                        std::int64_t) override {
        // Runs before the call is recorded and without the recorder's lock held, so it may call
        // back into the manager; the resume test uses it to cancel.
        if (onProgress) {
            onProgress(id);
        }
        Add({"progress", 0, name, id});
    }
    void OnSongDownloaded(int result, const std::wstring& name, const std::wstring& id) override {
        Add({"song", result, name, id});
    }

    // Waits (at most 60 s) for a call `what` about `name` (or key).
    std::optional<Call> WaitFor(const std::string& what, const std::wstring& name) {
        std::unique_lock lock(mutex_);
        std::optional<Call> found;
        // The predicate scans every recorded call, including ones from before the wait began, so a
        // call that has already arrived is found at once. Nothing is removed, so waiting twice for
        // the same call returns the same record.
        changed_.wait_for(lock, std::chrono::seconds(60), [&] {
            for (const auto& c : calls_) {
                if (c.what == what && (c.name == name || c.key == name)) {
                    found = c;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // Counts the calls of one kind recorded since the last Clear.
    int Count(const std::string& what) {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                              [&](const Call& c) { return c.what == what; }));
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    std::function<void(const std::wstring&)> onProgress;

  private:
    // Notifies after the lock is released, so woken waiters can take the lock at once.
    void Add(Call c) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(c));
        }
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
};

struct Catalogue : testing::Test {
    DemoService demo;
    TempFolder root;
    platform::FixedConnectivity online{true};
    Recorder recorder;
    std::unique_ptr<CDownloaderManager> manager;

    void SetUp() override {
        ASSERT_TRUE(demo.Start()) << demo.Error();
        MakeManager();
    }
    // Also used to build a second manager over the same data folder once the first is gone.
    void MakeManager() {
        DownloadManagerSettings settings;
        const std::wstring host = L"http://127.0.0.1:";
        settings.servers.catalogue = host + std::to_wstring(demo.Port());
        settings.servers.file = host + std::to_wstring(demo.FilePort());
        settings.servers.music = host + std::to_wstring(demo.MusicPort());
        settings.transfer = TestOptions(online, 1500);
        manager = std::make_unique<CDownloaderManager>(Data(), 20, 3, settings);
        manager->AddListener(&recorder);
    }
    void TearDown() override {
        if (manager) {
            manager->RemoveListener(&recorder);
            manager.reset();
        }
    }
    // Manager data lives in a data subfolder of the temp root, so the walk in the bad-answer test
    // can tell files inside it from anything else under the root.
    std::wstring Data() const { return root.Folder() + L"data/"; }
    std::string ListFile(const std::wstring& name) const {
        return platform::ToUtf8(Data() + L"Vokari/list/" + name);
    }

    // A request, then the wait for its answer, then the read of the cache.
    std::vector<CSongItem> Songs(int page, int size, bool& last, int* result = nullptr) {
        std::wstring name;
        std::vector<CSongItem> songs;
        recorder.Clear();
        // Without fresh, the first call is expected to find no cache, start a request and return
        // false. Clearing the recorder first means WaitFor sees only this answer. When result is
        // given, it receives the answer's result, or -1 if none came.
        EXPECT_FALSE(manager->RequestSongList(name, page, size, 5, songs, last, false));
        const auto call = recorder.WaitFor("list", name);
        EXPECT_TRUE(call.has_value());
        if (result != nullptr) {
            *result = call ? call->result : -1;
        }
        EXPECT_TRUE(manager->RequestSongList(name, page, size, 5, songs, last, false));
        return songs;
    }
};

// Matches a whole request target exactly against the demo service's log.
bool LogHas(const std::vector<std::string>& log, const std::string& target) {
    return std::find(log.begin(), log.end(), target) != log.end();
}

}  // namespace

// Each request is made once to fetch and once more to read back. The cache names show how request
// text is made usable: "a&b" becomes a%26b in both name and query, and the non-ASCII letter is
// sent as its percent-escaped UTF-8 bytes. "*" stays in the query but turns into "_" in the file
// name.
TEST_F(Catalogue, SendsEachRequestWithItsPathAndQuery) {
    struct Case {
        std::function<bool(std::wstring&)> request;
        const wchar_t* cacheName;
        const char* target;
    };
    std::vector<CSongItem> songs;
    std::vector<CSongTypeEntry> entries;
    std::vector<std::wstring> words;
    CVersionRecord version;
    bool last = false;
    // Requests go through the IDownloadManager interface rather than through the concrete class.
    IDownloadManager& m = *manager;
    const Case cases[] = {
        {[&](std::wstring& n) { return m.RequestSongList(n, 1, 10, 5, songs, last, false); },
         L"songlist_5_1_10.jsn",
         "/api/v3/GetSongList?channel_id=909005&platform=1&page=1&page_size=10&model=5"},
        {[&](std::wstring& n) { return m.RequestTypeGroup(n, 4, entries, false); },
         L"typegroup.jsn", "/api/v3/GetSongTypeGroup"},
        {[&](std::wstring& n) { return m.RequestSongsByType(n, 2, 5, 3, songs, last, false); },
         L"songlistbytype_3_2_5.jsn",
         "/api/v3/GetSongInfoBySongType?channel_id=909005&platform=1&page=2&page_size=5"
         "&song_type=3"},
        {[&](std::wstring& n) {
             return m.RequestSingerSongs(n, 1, 10, L"a&b", songs, last, false);
         },
         L"songlistbyartist_a%26b_1_10.jsn",
         "/api/v3/GetSongListBySinger?channel_id=909005&platform=1&artist=a%26b&page=1"
         "&page_size=10"},
        {[&](std::wstring& n) {
             return m.RequestSearchResult(n, 1, 10, L"Zo\u00eb", songs, last, false);
         },
         L"search_result_Zo%C3%AB_1_10.jsn",
         "/api/v3/GetSongListByQuery?channel_id=909005&platform=1&word=Zo%C3%AB&page=1"
         "&page_size=10&net_song=0"},
        {[&](std::wstring& n) {
             return m.RequestSingerSongs(n, 1, 10, L"Kai*Star", songs, last, false);
         },
         L"songlistbyartist_Kai_Star_1_10.jsn",
         "/api/v3/GetSongListBySinger?channel_id=909005&platform=1&artist=Kai*Star&page=1"
         "&page_size=10"},
        {[&](std::wstring& n) {
             return m.RequestSearchWords(n, 1, 10, L"Demo", words, last, false);
         },
         L"search_word_Demo_1_10.jsn",
         "/api/v3/GetSearchWordList?channel_id=909005&platform=1&word=Demo&page=1&page_size=10"},
        {[&](std::wstring& n) { return m.RequestVersion(n, L"0.38", version, false); },
         L"checkversion.jsn", "/api/GetVersion?version=0.38"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::wstring name;
        // With no cache yet, the call returns false and sets name to the cache name the listener
        // will report.
        EXPECT_FALSE(c.request(name));
        EXPECT_EQ(name, c.cacheName);
        const auto call = recorder.WaitFor("list", name);
        ASSERT_TRUE(call);
        EXPECT_EQ(call->result, kDownloadOk);
        // The demo service logs the path and query it received, and these must match the expected
        // target exactly.
        EXPECT_TRUE(LogHas(demo.Log(), c.target));
        EXPECT_GT(SizeOf(ListFile(name)), 0);
        EXPECT_TRUE(c.request(name));  // now read from the cache
    }
    // These values were filled by the cached reads: the version echoes the one asked for, and the
    // category request with selector 4 yields five entries from the demo data.
    EXPECT_EQ(version.version, L"0.38");
    EXPECT_FALSE(words.empty());
    EXPECT_EQ(entries.size(), 5u);
}

// The demo service has 25 songs. With pages of 10, page 1 is full and therefore not last, while
// page 3 holds songs 21 to 25, five in all, and is the last.
TEST_F(Catalogue, CachesPagesAndRequestsAgainWhenForcedOrExpired) {
    bool last = false;
    auto first = Songs(1, 10, last);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_FALSE(last);  // a full page is not the last
    EXPECT_EQ(first[0].songId, L"12300");
    EXPECT_EQ(first[0].status, 0);
    EXPECT_EQ(first[0].musicLocation, L"http://127.0.0.1:" + std::to_wstring(demo.MusicPort()) +
                                          L"/mp3/bgmusic_64k/12300.mp3");
    last = false;
    EXPECT_EQ(Songs(3, 10, last).size(), 5u);
    EXPECT_TRUE(last);

    // Marks the log length so that only requests after this point are counted; a cached read must
    // add no /api/ request.
    const std::size_t before = demo.Log().size();
    std::wstring name = L"songlist_5_1_10.jsn";
    std::vector<CSongItem> again;
    EXPECT_TRUE(manager->RequestSongList(name, 1, 10, 5, again, last, false));
    EXPECT_EQ(again.size(), 10u);
    const auto log = demo.Log();
    EXPECT_EQ(std::count_if(log.begin() + static_cast<std::ptrdiff_t>(before), log.end(),
                            [](const std::string& t) { return t.rfind("/api/", 0) == 0; }),
              0);
    recorder.Clear();
    // With fresh set, the page is fetched again even though its cache file exists.
    EXPECT_FALSE(manager->RequestSongList(name, 1, 10, 5, again, last, true));
    ASSERT_TRUE(recorder.WaitFor("list", name));
    // Expiry with times 0 and 14401, more than 14400 apart, removes the page's file; SizeOf gives
    // -1 for a missing file.
    EXPECT_TRUE(ExpireListCache(*manager, 0, 14401));
    EXPECT_EQ(SizeOf(ListFile(name)), -1);
}

// Waiting on the song id matches the icon call through its key, so the download starts only after
// the listing's icon task has reported.
TEST_F(Catalogue, DownloadsASongWithItsThreeFilesAndDeletesIt) {
    bool last = false;
    const auto songs = Songs(1, 10, last);
    ASSERT_FALSE(songs.empty());
    const CSongItem song = songs[0];
    recorder.WaitFor("icon", song.songId);  // the listing fetched the icon already
    ASSERT_TRUE(manager->DownloadSong(song));
    // A song that is already queued or downloading is refused.
    EXPECT_FALSE(manager->DownloadSong(song));
    const auto done = recorder.WaitFor("song", song.songId);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->result, kDownloadOk);
    // A finished song is reported under its id followed by _mp3lrc.
    EXPECT_EQ(done->name, L"12300_mp3lrc");
    EXPECT_GT(recorder.Count("progress"), 0);

    // Song files go into a folder named by the id's bucket: 12300 divided by 100 gives 123.
    const std::wstring bucket = Data() + L"Vokari/song/123/";
    EXPECT_EQ(SizeOf(platform::ToUtf8(bucket + L"12300.mp3")), song.musicSize);
    EXPECT_EQ(SizeOf(platform::ToUtf8(bucket + L"12300.lrc")), song.lyricSize);
    EXPECT_GT(SizeOf(platform::ToUtf8(bucket + L"12300.png")), 0);

    std::vector<CSongItem> stored;
    // The download list now records the local paths of the three files instead of the server
    // addresses.
    ASSERT_TRUE(catalogue::ParseDownloadList(
        ReadFile(platform::ToUtf8(manager->DownloadListPath())), stored));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].musicLocation, bucket + L"12300.mp3");
    EXPECT_EQ(stored[0].lyricLocation, bucket + L"12300.lrc");
    EXPECT_EQ(stored[0].iconLocation, bucket + L"12300.png");
    EXPECT_FALSE(manager->DownloadSong(song));  // already downloaded

    // A fresh listing now finds the song on disk.
    auto again = Songs(1, 10, last);
    ASSERT_FALSE(again.empty());
    // Status 2 marks a song found among the downloads, and its music location is the local file.
    EXPECT_EQ(again[0].status, 2);
    EXPECT_EQ(again[0].musicLocation, bucket + L"12300.mp3");

    // A manager created later reads the list back.
    manager->RemoveListener(&recorder);
    manager.reset();
    MakeManager();
    CSongItem found;
    ASSERT_TRUE(manager->FindDownloadedSong(L"12300", found));
    EXPECT_TRUE(found.iconOnDisk);
    // Deleting the only downloaded song also removes the download list file.
    EXPECT_TRUE(manager->DeleteDownloadedSong(found, true));
    EXPECT_FALSE(platform::FileExists(bucket + L"12300.mp3"));
    EXPECT_FALSE(platform::FileExists(bucket + L"12300.lrc"));
    EXPECT_FALSE(platform::FileExists(manager->DownloadListPath()));
}

// Cancels on the song's first progress report, then waits up to 30 seconds (600 steps of 50 ms)
// for the song thread to go idle. It checks that the temporary file is kept, and that a second
// download replaces it with the final file.
TEST_F(Catalogue, AStoppedSongResumesFromItsTemporaryFile) {
    bool last = false;
    const auto songs = Songs(1, 10, last);
    const CSongItem song = songs[1];
    recorder.onProgress = [&](const std::wstring& id) {
        if (id == song.songId) {
            manager->CancelSongDownload(song);
        }
    };
    ASSERT_TRUE(manager->DownloadSong(song));
    for (int i = 0; i < 600 && manager->IsSongDownloadBusy(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    recorder.onProgress = nullptr;
    EXPECT_EQ(recorder.Count("song"), 0);  // a cancelled song is not reported
    const std::string temp =
        platform::ToUtf8(Data() + L"Vokari/song/123/" + song.songId + L".mp3.DownloadTemp");
    EXPECT_EQ(SizeOf(temp), song.musicSize + 16);
    // Asked for again, the song resumes. Once it is reported ok, the temporary file is gone and
    // the music file has exactly its listed size.
    ASSERT_TRUE(manager->DownloadSong(song));
    const auto done = recorder.WaitFor("song", song.songId);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->result, kDownloadOk);
    EXPECT_EQ(SizeOf(temp), -1);
    EXPECT_EQ(SizeOf(platform::ToUtf8(Data() + L"Vokari/song/123/" + song.songId + L".mp3")),
              song.musicSize);
}

// Each mode makes the demo service send one kind of bad answer to a forced request for a page of
// 25. Refused or failed answers must keep no cache file; accepted ones are read back and must give
// the listed counts. Stalled and dropped connections count as failures, not refusals.
TEST_F(Catalogue, HostileAnswersAreRefusedAndWriteNothingOutside) {
    // The demo service has 25 songs: a page of 25 is full.
    constexpr int kPage = 25;
    struct Case {
        const char* mode;
        int result;
        int songs;      // handed out from the cache (with result 0)
        bool lastPage;  // as left by the read of the cache
    };
    const Case cases[] = {
        {"malformed", kDownloadRefused, 0, false},
        {"arrayroot", kDownloadRefused, 0, false},
        {"refuse", kDownloadRefused, 0, false},
        {"stall", kDownloadFailed, 0, false},
        {"drop", kDownloadFailed, 0, false},
        {"oversized", kDownloadRefused, 0, false},
        // Songs the client cannot use are left out one by one; the page
        // still counts them, so a full page is not the last one.
        {"traversal", kDownloadOk, 0, false},  // every id tried to leave the song folder
        {"hugenumbers", kDownloadOk, 0, false},
        {"wrongtypes", kDownloadOk, 0, false},
        {"onebadid", kDownloadOk, kPage - 1, false},
        {"onewrongtype", kDownloadOk, kPage - 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        demo.Fail(c.mode);
        recorder.Clear();
        std::wstring name;
        std::vector<CSongItem> songs;
        bool last = false;
        EXPECT_FALSE(manager->RequestSongList(name, 1, kPage, 5, songs, last, true));
        const auto call = recorder.WaitFor("list", name);
        ASSERT_TRUE(call);
        EXPECT_EQ(call->result, c.result);
        if (c.result != kDownloadOk) {
            EXPECT_EQ(SizeOf(ListFile(name)), -1);  // not kept
        } else {
            EXPECT_TRUE(manager->RequestSongList(name, 1, kPage, 5, songs, last, false));
            EXPECT_EQ(static_cast<int>(songs.size()), c.songs);
            EXPECT_EQ(last, c.lastPage);
        }
    }
    // An icon value without a dot is still the file server's address.
    demo.Fail("dotlessicon");
    // With this mode, the expected location is the icon base followed by the song id itself.
    const std::wstring iconBase =
        L"http://127.0.0.1:" + std::to_wstring(demo.FilePort()) + L"/pic/icon/";
    bool last = false;
    const auto songs = Songs(1, 10, last);
    ASSERT_FALSE(songs.empty());
    EXPECT_EQ(songs[0].iconLocation, iconBase + songs[0].songId);
    // Singer categories without the arrays asked for are a refusal.
    demo.Fail("nogroups");
    recorder.Clear();
    std::wstring name;
    std::vector<CSongTypeEntry> entries;
    // Selector 2 asks for an array that the nogroups answer lacks.
    EXPECT_FALSE(manager->RequestTypeGroup(name, 2, entries, true));
    const auto groups = recorder.WaitFor("list", name);
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->result, kDownloadRefused);
    EXPECT_EQ(SizeOf(ListFile(name)), -1);
    // Restores normal answers before the folder walk.
    demo.Fail("none");
    // Nothing outside the data folder, and nothing named after the hostile ids.
    for (const auto& e : fs::recursive_directory_iterator(root.Path())) {
        const std::string p = e.path().string();
        // The data folder cut to the path's length must begin the path. A path therefore passes if
        // it lies under the data folder or is the data folder itself; a file beside them fails.
        EXPECT_EQ(p.rfind(platform::ToUtf8(Data()).substr(0, p.size()), 0), 0u) << p;
        EXPECT_EQ(e.path().filename().string().find("evil"), std::string::npos) << p;
    }
}

// With --rate a backing track arrives whole, and no sooner than its bytes
// take at that rate.
TEST(DemoServiceRate, FilesGoOutNoFasterThanTheRate) {
    // A fast service supplies the reference bytes. The paced one sends 65536 bytes a second and
    // must deliver them unchanged, and no sooner than all but one chunk take. A chunk is 3276
    // bytes, so a file of 68812 bytes must take at least (68812 - 3276) * 1000 / 65536 = 1000 ms.
    DemoService fast, paced;
    ASSERT_TRUE(fast.Start()) << fast.Error();
    constexpr std::int64_t kRate = 65536;
    ASSERT_TRUE(paced.Start("none", {"--rate", std::to_string(kRate)})) << paced.Error();
    const std::string target = "/mp3/bgmusic_64k/12300.mp3";
    const std::string whole = fast.Get(target, fast.MusicPort());
    // At more than 12288 bytes, the track spans more than three chunks of 3276.
    ASSERT_GT(whole.size(), 3u * 4096);

    const std::uint64_t started = platform::MonotonicMs();
    const std::string slow = paced.Get(target, paced.MusicPort());
    const std::uint64_t tookMs = platform::MonotonicMs() - started;
    EXPECT_EQ(slow, whole) << "the same bytes";
    // Every chunk but the last waits for its share of the second.
    const std::int64_t chunk = kRate / 20;  // the service sends 20 chunks a second
    EXPECT_GE(static_cast<std::int64_t>(tookMs),
              (static_cast<std::int64_t>(whole.size()) - chunk) * 1000 / kRate);
    // Catalogue answers are not held back.
    EXPECT_FALSE(paced.Get("/api/v3/GetSongList?page=1&page_size=10&model=5").empty());
}

// A paced transfer in flight does not keep the service from ending when told.
TEST(DemoServiceRate, EndingTheServiceCutsAPacedTransferShort) {
    // At 1024 bytes a second, the reader gets about 512 bytes in the 500 ms before Stop. The test
    // asks only that it got something and less than 8192 bytes.
    DemoService paced;
    ASSERT_TRUE(paced.Start("none", {"--rate", "1024"})) << paced.Error();  // 96 s a track
    std::string reply;
    // The read runs on its own thread because it returns only when the transfer ends.
    std::thread reader([&] { reply = paced.Get("/mp3/bgmusic_64k/12301.mp3", paced.MusicPort()); });
    platform::SleepMs(500);
    EXPECT_EQ(paced.Stop(10000), 0) << "it ended by itself, not killed after 10 s";
    reader.join();
    EXPECT_GT(reply.size(), 0u);
    EXPECT_LT(reply.size(), 8u * 1024) << "the transfer was cut short";
}
