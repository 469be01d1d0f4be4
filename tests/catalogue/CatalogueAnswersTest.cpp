// Catalogue answers from a scripted server through the whole client: what
// each request reports, what it hands out and which cache files remain.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "ScriptedServer.h"
#include "TransferFixture.h"
#include "catalogue/DownloadManager.h"
#include "platform/debug/DebugLog.h"
#include "platform/text/Utf.h"

using namespace testnet;

namespace {

// Passed to the manager as the largest answer it accepts; the oversized cases build text of twice
// this size so they are sure to exceed it.
constexpr std::int64_t kAnswerLimit = 64 * 1024;

// The results of list downloads, by cache name.
class ListResults final : public IDownloadManagerListener {
  public:
    // Records the latest result for a cache name, overwriting any unread result for the same name,
    // and wakes waiters only after the lock is released.
    void OnListDownloaded(int result, const std::wstring& name) override {
        {
            std::lock_guard lock(mutex_);
            results_[name] = result;
        }
        changed_.notify_all();
    }
    // Blocks up to 30 seconds for a result under name and returns -1 if none came. The entry is
    // then erased, so a later request under the same cache name waits for its own answer instead
    // of finding this one.
    int WaitFor(const std::wstring& name) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(30), [&] { return results_.count(name) > 0; });
        const auto it = results_.find(name);
        const int result = it == results_.end() ? -1 : it->second;
        results_.erase(name);
        return result;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::wstring, int> results_;
};

// Wraps song entries in an envelope whose "o" is the string "0", with "b" and "c" as strings and
// the entries as the "a" array.
std::string Songs(const std::string& entries) {
    return R"({"o":"0","b":"","c":"","a":[)" + entries + "]}";
}

struct Answers : testing::Test {
    platform::FixedConnectivity online{true};
    TempFolder dir;
    ListResults results;
    platform::CapturedDebugOutput debug;
    std::string answer;  // what the catalogue server sends
    // Serves whatever answer holds when a request arrives, through RangeReply, so a test sets
    // answer before it asks the manager.
    ScriptedHttpServer catalogue{
        [this](const std::string& req, int) { return Reply{RangeReply(req, answer)}; }};
    // Icons never arrive: a queued icon task stays in the manager's list.
    ScriptedHttpServer files{[](const std::string&, int) { return Reply{"", true}; }};
    std::unique_ptr<CDownloaderManager> manager;

    // Points the catalogue server at the scripted catalogue and both the file and music servers at
    // the silent one, and caps answers at kAnswerLimit.
    void SetUp() override {
        DownloadManagerSettings settings;
        settings.servers.catalogue = catalogue.Url("");
        settings.servers.file = files.Url("");
        settings.servers.music = files.Url("");
        settings.transfer = TestOptions(online, 2000);
        settings.maxAnswerBytes = kAnswerLimit;
        manager = std::make_unique<CDownloaderManager>(dir.Folder(), 4, 1, settings);
        manager->AddListener(&results);
    }
    // The listener is removed before the manager is destroyed, while results still exists.
    void TearDown() override {
        manager->RemoveListener(&results);
        manager.reset();
    }
    std::vector<std::string> ListFiles() const { return FilesUnder(dir.Path() / "Vokari/list"); }
};

}  // namespace

// Each case serves one answer and makes one request, then checks the result, the song ids handed
// out, the last-page flag and the exact cache files left in the list folder.
TEST_F(Answers, EachAnswerIsJudgedAsTheCatalogueExpects) {
    struct Outcome {
        int result = -1;
        std::vector<CSongItem> songs;
        std::vector<CSongTypeEntry> entries;
        bool lastPage = false;
    };
    // A request for fresh data, the wait for its answer, then the read of
    // the cache file.
    auto songs = [&](int pageSize) {
        Outcome o;
        std::wstring name;
        // With fresh set, the call hands nothing out and returns false. It fills name with the
        // cache name under which the listener later reports. The second call, without fresh, reads
        // the file the answer left.
        EXPECT_FALSE(manager->RequestSongList(name, 1, pageSize, 5, o.songs, o.lastPage, true));
        o.result = results.WaitFor(name);
        if (o.result == kDownloadOk) {
            EXPECT_TRUE(manager->RequestSongList(name, 1, pageSize, 5, o.songs, o.lastPage, false));
        }
        return o;
    };
    auto types = [&](int selector) {
        Outcome o;
        std::wstring name;
        EXPECT_FALSE(manager->RequestTypeGroup(name, selector, o.entries, true));
        o.result = results.WaitFor(name);
        if (o.result == kDownloadOk) {
            EXPECT_TRUE(manager->RequestTypeGroup(name, selector, o.entries, false));
        }
        return o;
    };
    const std::wstring iconBase = files.Url("") + L"/pic/icon/";
    struct Case {
        const char* what;
        std::string answer;
        std::function<Outcome()> request;
        int result;
        std::vector<std::wstring> ids;  // the songs handed out
        bool lastPage;
        std::vector<std::string> files;  // in the list folder
        std::function<void(const Outcome&)> check;
    };
    // Ids drop out one by one. In the first case "12.5" cannot name a file, so 2 of 3 ids are
    // handed out, yet 3 entries fill a page of 3 and lastPage stays false. The second case sends 2
    // entries for a page of 3, so that page is the last.
    const std::vector<Case> cases = {
        {"a full page with one id that cannot name a file",
         Songs(R"({"a1":"1"},{"a1":"12.5"},{"a1":"3"})"),
         [&] { return songs(3); },
         kDownloadOk,
         {L"1", L"3"},
         false,
         {"songlist_5_1_3.jsn"},
         nullptr},
        {"a page shorter than its size",
         Songs(R"({"a1":"1"},{"a1":"12.5"})"),
         [&] { return songs(3); },
         kDownloadOk,
         {L"1"},
         true,
         {"songlist_5_1_3.jsn"},
         nullptr},
        {"fields of the wrong type in single songs",
         Songs(R"({"a1":"1","a6":12.5},{"a1":"2","a3":1999},{"a1":"3","a3":"kept"})"),
         [&] { return songs(3); },
         kDownloadOk,
         {L"3"},
         false,
         {"songlist_5_1_3.jsn"},
         [](const Outcome& o) { EXPECT_EQ(o.songs.at(0).name, L"kept"); }},
        {"an icon value without a dot",
         Songs(R"({"a1":"5","a13":"abc"})"),
         [&] { return songs(10); },
         kDownloadOk,
         {L"5"},
         true,
         {"songlist_5_1_10.jsn"},
         [&](const Outcome& o) {
             // An icon value without a dot is appended as it stands to the file server's icon
             // path, and the song is not marked as having its icon on disk.
             EXPECT_EQ(o.songs.at(0).iconLocation, iconBase + L"abc");
             EXPECT_FALSE(o.songs.at(0).iconOnDisk);
             // No file name, so no icon task: once the list task has
             // ended (at once), nothing runs and the file server (where an
             // icon would stall for seconds) saw nothing.
             for (int i = 0; i < 100 && manager->ActiveTaskCount() > 0; ++i) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
             }
             EXPECT_EQ(manager->ActiveTaskCount(), 0);
             EXPECT_TRUE(files.Requests().empty());
         }},
        {"categories without the array asked for",
         R"({"o":"0","a":[{"a1":"Ann","a2":"a"}]})",
         [&] { return types(2); },
         kDownloadRefused,
         {},
         false,
         {},
         nullptr},
        {"categories without one of the three arrays",
         R"({"o":"0","a":[{"a1":"Ann","a2":"a"}],"b":[]})",
         [&] { return types(4); },
         kDownloadRefused,
         {},
         false,
         {},
         nullptr},
        {"categories with all three arrays",
         R"({"o":"0","a":[{"a1":"Ann","a2":"a"}],"b":[],"c":[]})",
         [&] { return types(1); },
         kDownloadOk,
         {},
         false,
         {"typegroup.jsn"},
         [](const Outcome& o) { EXPECT_EQ(o.entries.size(), 1u); }},
        {"an answer larger than accepted",
         Songs(R"({"a1":"1","a3":")" + std::string(2 * kAnswerLimit, 'x') + "\"}"),
         [&] { return songs(10); },
         kDownloadRefused,
         {},
         false,
         {},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the list cache first keeps an earlier case's file from being read, or from
        // being counted by ListFiles.
        manager->ClearListCache();
        answer = c.answer;
        const Outcome o = c.request();
        EXPECT_EQ(o.result, c.result);
        std::vector<std::wstring> ids;
        for (const auto& s : o.songs) {
            ids.push_back(s.songId);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(o.lastPage, c.lastPage);
        // Refused answers leave no file, so their expected list is empty.
        EXPECT_EQ(ListFiles(), c.files);
        if (c.check) {
            c.check(o);
        }
    }
}

// Writes a cache file bigger than kAnswerLimit by hand, under the name the manager would use. A
// read without fresh must refuse it, log why, fetch the page again and replace the file with the
// small answer.
TEST_F(Answers, ACacheFileLargerThanAnAnswerIsNeverRead) {
    answer = Songs(R"({"a1":"1"})");
    std::wstring name;
    // Only computes the cache name for page 1, size 10, model 5; nothing is requested.
    manager->GetSongListCacheName(name, 1, 10, 5);
    const std::string path = (dir.Path() / "Vokari/list" / platform::ToUtf8(name)).string();
    WriteFile(path, Songs(R"({"a1":"2","a3":")" + std::string(2 * kAnswerLimit, 'x') + "\"}"));
    std::vector<CSongItem> out;
    bool last = false;
    // Refused by its size and asked for again.
    EXPECT_FALSE(manager->RequestSongList(name, 1, 10, 5, out, last, false));
    EXPECT_TRUE(debug.Contains("larger than an answer can be"));
    EXPECT_EQ(results.WaitFor(name), kDownloadOk);
    EXPECT_TRUE(manager->RequestSongList(name, 1, 10, 5, out, last, false));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].songId, L"1");
    // The file left behind is the fresh answer, which is within the limit.
    EXPECT_LE(SizeOf(path), kAnswerLimit);
}
