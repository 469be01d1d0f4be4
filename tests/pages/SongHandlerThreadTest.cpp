// A song page's rows under the threads that reach them: loaders on a
// worker thread, download progress and completions on three download
// threads, and the interface thread scrolling for more pages, applying
// posted changes and finally closing the page while downloads still report.
// Run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SongPagesFixture.h"
#include "pages/CNewestHandler.h"

namespace pages_test {
namespace {

// Loaders run on a thread of their own while this thread goes on running
// what download threads post, as the interface thread does under the
// waiting dialog.
class ThreadedEnvironment : public SongEnvironment {
  public:
    int RunWithWaitingDialog(const CWaitingWorker::Job& job, void* context,
                             const std::wstring& prompt, bool, const platform::Rect&) override {
        waitingPrompts.push_back(prompt);
        CWaitingWorker worker(*loop, job, context, false);
        std::atomic<bool> finished{false};
        std::thread thread([&] {
            worker.Run();
            finished = true;
        });
        while (!finished) {
            RunPosted();
            std::this_thread::yield();
        }
        thread.join();
        return worker.Result();
    }
};

class SongHandlerThreadTest : public SongPagesFixture {
  protected:
    SongHandlerThreadTest() {
        environment_.loop = nullptr;
        threaded_.loop = &loop_;
        threaded_.main = &main_;
        CBaseHandler::SetEnvironment(&threaded_);
    }
    ~SongHandlerThreadTest() override {
        ClosePage();
        CBaseHandler::SetEnvironment(&environment_);
    }

    ThreadedEnvironment threaded_;
};

constexpr int kPages = 4;
constexpr int kPageSize = 10;
constexpr std::int64_t kSongBytes = 40000;

TEST_F(SongHandlerThreadTest, DownloadsReportWhileThePageLoadsScrollsAndCloses) {
    // Caching off: every page is queued, answered and read again.
    manager_.answerAtOnce = 0;
    for (int page = 1; page <= kPages; ++page) {
        std::wstring name;
        manager_.GetSongListCacheName(name, page, kPageSize, CNewestHandler::kModel);
        manager_.files[name] = {Songs((page - 1) * kPageSize, kPageSize), page == kPages};
    }
    auto& page = MakePage<CNewestHandler>();
    page.OnActivate();
    ASSERT_EQ(list_->RowCount(), kPageSize);
    for (int row = 0; row < 6; ++row) {
        page.OnClick(row == 0 ? std::wstring(L"BtnDownload")
                              : L"BtnDownload_" + std::to_wstring(row));
    }

    std::atomic<bool> go{false};
    std::vector<std::thread> downloads;
    for (int thread = 0; thread < 3; ++thread) {
        downloads.emplace_back([this, thread, &go] {
            while (!go) {
                std::this_thread::yield();
            }
            for (int round = 0; round < 3; ++round) {
                for (int song = thread; song < 6; song += 3) {
                    const std::wstring id = L"s" + std::to_wstring(song);
                    for (std::int64_t done = 0; done <= kSongBytes; done += 4000) {
                        manager_.NotifyProgress(id, done, kSongBytes);
                    }
                    manager_.NotifyIcon(0, id, L"/nowhere/icon.png");
                    manager_.NotifySong(song % 2 == 0 ? 0 : 3, id);
                }
            }
        });
    }
    go = true;
    // Scroll to the end while they report.
    for (int more = 1; more < kPages; ++more) {
        page.OnNeedMore(CSongHandler::kListName);
        environment_.RunPosted();
        threaded_.RunPosted();
    }
    EXPECT_EQ(list_->RowCount(), kPages * kPageSize);
    EXPECT_TRUE(page.LastPage());
    // Navigate away while downloads may still be reporting.
    ClosePage();
    for (std::thread& thread : downloads) {
        thread.join();
    }
    threaded_.RunPosted();
    EXPECT_TRUE(manager_.listeners.empty());
}

TEST_F(SongHandlerThreadTest, FinalStateOfEachRowIsItsLastReport) {
    manager_.files[L"songlist_5_1_10.jsn"] = {Songs(0, 6), true};
    services_.cache = true;
    CSongItem local = Song(L"s0", L"Song 0", CSongHandler::kOnDisk);
    local.musicLocation = L"/data/song/s0.mp3";
    manager_.downloaded.push_back(local);
    auto& page = MakePage<CNewestHandler>();
    page.OnActivate();
    for (int row = 0; row < 6; ++row) {
        page.OnClick(L"BtnDownload_" + std::to_wstring(row));
    }
    std::vector<std::thread> downloads;
    for (int song = 0; song < 6; ++song) {
        downloads.emplace_back([this, song] {
            const std::wstring id = L"s" + std::to_wstring(song);
            for (std::int64_t done = 0; done <= kSongBytes; done += 1000) {
                manager_.NotifyProgress(id, done, kSongBytes);
            }
            if (song == 0) {
                manager_.NotifySong(0, id);
            }
        });
    }
    for (std::thread& thread : downloads) {
        threaded_.RunPosted();
        thread.join();
    }
    threaded_.RunPosted();
    EXPECT_TRUE(list_->Shown(0, L"BtnKTV"));
    EXPECT_FALSE(list_->Shown(0, L"BtnDownload"));
    for (int row = 1; row < 6; ++row) {
        EXPECT_EQ(list_->Text(row, L"BtnDownload"), L"100%") << "row " << row;
    }
    EXPECT_EQ(page.Rows()[0].song.musicLocation, L"/data/song/s0.mp3");
}

}  // namespace
}  // namespace pages_test
