#pragma once
// Song pages without a display or a server: a scripted catalogue client, a
// list that records what each row shows, the program's services with the
// performances written down, and a main handler that records the states
// the pages report. The page under test sits on a panel of a headless
// window, so that it counts as shown.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "PagesFixture.h"
#include "catalogue/DownloadManager.h"
#include "pages/CSongHandler.h"
#include "pages/IMainHandler.h"
#include "pages/ISingerGroupView.h"
#include "pages/ISongListView.h"
#include "pages/ISongPageServices.h"

namespace pages_test {

// A catalogue client whose answers the test scripts. A catalogue request
// reads its "cache file" when the name is in `files`; otherwise it names
// the fresh file, writes the request down in `queued`, and, when
// `answerAtOnce` holds a result, tells the listeners before it returns.
class FakeDownloadManager : public IDownloadManager {
  public:
    struct Answer {
        std::vector<CSongItem> songs;
        bool lastPage = false;
    };
    struct Call {
        std::wstring what;  // "songlist", "bytype", "singer", "search", "typegroup"
        std::wstring name;  // cache name passed in
        int page = 0, pageSize = 0;
        int number = 0;     // model, song type or selector
        std::wstring text;  // singer or search word
    };

    void AddListener(IDownloadManagerListener* listener) override;
    void RemoveListener(IDownloadManagerListener* listener) override;
    void GetSongListCacheName(std::wstring& name, int page, int pageSize, int model) override;
    bool RequestSongList(std::wstring& name, int page, int pageSize, int model,
                         std::vector<CSongItem>& songs, bool& lastPage, bool force) override;
    void GetTypeGroupCacheName(std::wstring& name) override { name = L"typegroup.jsn"; }
    bool RequestTypeGroup(std::wstring& name, int selector, std::vector<CSongTypeEntry>& entries,
                          bool force) override;
    void GetSongsByTypeCacheName(std::wstring& name, int page, int pageSize, int songType) override;
    bool RequestSongsByType(std::wstring& name, int page, int pageSize, int songType,
                            std::vector<CSongItem>& songs, bool& lastPage, bool force) override;
    void GetSingerSongsCacheName(std::wstring& name, int page, int pageSize,
                                 const std::wstring& escapedSinger) override;
    bool RequestSingerSongs(std::wstring& name, int page, int pageSize, const std::wstring& singer,
                            std::vector<CSongItem>& songs, bool& lastPage, bool force) override;
    void GetSearchResultCacheName(std::wstring& name, int page, int pageSize,
                                  const std::wstring& escapedWord) override;
    bool RequestSearchResult(std::wstring& name, int page, int pageSize, const std::wstring& word,
                             std::vector<CSongItem>& songs, bool& lastPage, bool force) override;
    void GetSearchWordsCacheName(std::wstring&, int, int, const std::wstring&) override {}
    bool RequestSearchWords(std::wstring&, int, int, const std::wstring&,
                            std::vector<std::wstring>&, bool&, bool) override {
        return false;
    }
    bool GetDownloadedSongs(int page, int pageSize, std::vector<CSongItem>& songs,
                            bool& lastPage) override;
    bool FindDownloadedSong(const std::wstring& songId, CSongItem& song) override;
    bool SearchDownloadedSongs(int page, int pageSize, const std::wstring& text,
                               std::vector<CSongItem>& songs, bool& lastPage) override;
    bool DownloadSong(const CSongItem& song) override;
    bool CancelSongDownload(const CSongItem& song) override;
    bool DeleteDownloadedSong(const CSongItem& song, bool deleteAll) override;
    bool GetPerformances(int page, int pageSize, std::vector<CSongItem>& records,
                         bool& lastPage) override;
    bool DeletePerformance(const CSongItem& record) override;
    void GetVersionCacheName(std::wstring&) override {}
    bool RequestVersion(std::wstring&, const std::wstring&, CVersionRecord&, bool) override {
        return false;
    }
    bool DownloadUpdatePackage(const std::wstring&, const std::wstring&, std::wstring&) override {
        return false;
    }
    void ClearListCache() override {}
    bool IsSongDownloadBusy() override { return false; }
    void ReleaseInstance() override {}

    // Tells every listener (any thread).
    void NotifyList(int result, const std::wstring& name);
    void NotifyProgress(const std::wstring& songId, std::int64_t done, std::int64_t total);
    void NotifySong(int result, const std::wstring& songId);
    void NotifyIcon(int result, const std::wstring& songId, const std::wstring& path);

    std::vector<Call> Calls();

    // Guards everything below (listener calls come from other threads).
    std::mutex lock;
    // Held while listeners are told: a listener removed is told nothing
    // more once RemoveListener returns, as with the real client.
    std::mutex notifying;
    std::vector<IDownloadManagerListener*> listeners;
    // Cache file name → its answer.
    std::map<std::wstring, Answer> files;
    std::vector<CSongTypeEntry> singers;
    std::vector<std::wstring> queued;
    std::optional<int> answerAtOnce;
    std::vector<CSongItem> downloaded;
    std::vector<CSongItem> performances;
    std::vector<std::wstring> started, cancelled, deletedSongs;
    std::vector<std::uint32_t> deletedRecords;
    bool startResult = true;
    bool cancelResult = true;
    bool deleteAllSeen = false;

  private:
    bool Serve(const Call& call, const std::wstring& fresh, std::wstring& name,
               std::vector<CSongItem>& songs, bool& lastPage);
    std::vector<Call> calls_;
};

// What each row of the list shows, by row number.
class FakeListView : public ISongListView {
  public:
    struct Row {
        std::map<std::wstring, std::wstring> texts;
        std::map<std::wstring, bool> visible;
        std::map<std::wstring, std::wstring> pictures;
    };
    int PageSize() override { return pageSize; }
    int AddRow(bool atEnd) override;
    bool DeleteRow(int row) override;
    void Clear() override;
    int RowCount() override { return static_cast<int>(order.size()); }
    void SetText(int row, const std::wstring& control, const std::wstring& text) override;
    void SetVisible(int row, const std::wstring& control, bool visible) override;
    void SetPicture(int row, const std::wstring& control, const std::wstring& path) override;
    void SetLoading(bool on) override { loading = on; }
    platform::Rect ScreenRect() override { return {5, 6, 105, 206}; }

    // The text of control in row, "" when never set; whether it is shown
    // (true until hidden).
    std::wstring Text(int row, const std::wstring& control);
    bool Shown(int row, const std::wstring& control);
    // The "song" texts top to bottom.
    std::vector<std::wstring> Songs();

    int pageSize = 10;
    bool loading = false;
    std::vector<int> order;  // row numbers top to bottom
    std::map<int, Row> rows;
    int next = 0;
};

class FakeGroupView : public ISingerGroupView {
  public:
    void Clear() override { groups.clear(), scrolled.clear(), next = 0; }
    int AddGroup(const std::wstring& title) override;
    int AddSinger(int group, const std::wstring& singer) override;
    void ScrollToGroup(int group) override { scrolled.push_back(group); }

    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> groups;
    std::vector<int> scrolled;
    int next = 0;
};

class FakeServices : public ISongPageServices {
  public:
    IDownloadManager* Manager() override { return manager; }
    bool CacheEnabled() override { return cache; }
    void StartKaraoke(const KaraokeSongInfo& song) override { karaoke.push_back(song); }
    void StartPlayback(int recordId) override { playbacks.push_back(recordId); }
    std::wstring SkinFolder() override { return L"/skin/"; }

    IDownloadManager* manager = nullptr;
    bool cache = false;
    std::vector<KaraokeSongInfo> karaoke;
    std::vector<int> playbacks;
};

// The main window's handler as far as pages reach it.
class FakeMainHandler : public CBaseHandler, public IMainHandler {
  public:
    struct State {
        int result, items;
        std::wstring page;
        int subState;
    };
    FakeMainHandler() : CBaseHandler(L"MainWindow") {}
    void Navigate(const std::wstring& page, bool reload) override;
    void NavigateWithSearch(const std::wstring& page, const std::wstring& key) override;
    void Restore() override {}
    void Minimize() override {}
    void Close() override {}
    void ShowException(int result, int items, const std::wstring& page, int subState) override {
        states.push_back({result, items, page, subState});
    }
    std::vector<State> states;
    std::vector<std::wstring> navigations;
};

// Posted tasks may come from any thread.
class SongEnvironment : public FakeEnvironment {
  public:
    void PostTask(std::function<void()> task) override;
    // Runs what was posted so far, on the calling (the test's) thread.
    int RunPosted();
    std::size_t Pending();

  private:
    std::mutex postLock_;
    std::deque<std::function<void()>> posted_;
};

class SongPagesFixture : public ::testing::Test {
  protected:
    SongPagesFixture();
    ~SongPagesFixture() override;

    // A page handler on a panel of the window, with a recording list; its
    // document is loaded (it registers with the catalogue client).
    template <class Handler>
    Handler& MakePage() {
        auto handler = std::make_unique<Handler>();
        Handler& made = *handler;
        Adopt(std::move(handler));
        return made;
    }
    void Adopt(std::unique_ptr<CSongHandler> handler);
    // Destroys the page's panel and with it the handler.
    void ClosePage();

    static CSongItem Song(const std::wstring& id, const std::wstring& name, int status = 0);
    // Songs "s<first>".."s<first+count-1>" named "Song <n>".
    static std::vector<CSongItem> Songs(int first, int count);

    platform::HeadlessBackend backend_;
    platform::FakeClock clock_{1000};
    platform::UiLoop loop_{backend_, clock_};
    SongEnvironment environment_;
    FakeDownloadManager manager_;
    FakeServices services_;
    FakeMainHandler main_;
    std::unique_ptr<CxSkinDialog> dialog_;
    CxSkinPanel* panel_ = nullptr;
    CSongHandler* page_ = nullptr;
    FakeListView* list_ = nullptr;
};

}  // namespace pages_test
