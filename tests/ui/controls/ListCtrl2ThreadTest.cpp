// Rows handed to a template list from worker threads while the user
// scrolls: only the user-interface thread touches the list, every row
// arrives once, each thread's rows in the order it posted them, and rows
// posted for a list that is gone are dropped. Run under ThreadSanitizer
// by scripts/test.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ListCtrl2Fixture.h"
#include "platform/text/Format.h"
#include "ui/controls/CxSkinListCtrl2Poster.h"

namespace list_test {
namespace {

using ListThreadTest = ListFixture;

TEST_F(ListThreadTest, RowsPostedFromSeveralThreadsArriveOnceAndInOrderWhileScrolling) {
    constexpr int kThreads = 4;
    constexpr int kRows = 80;
    CxSkinListCtrl2* list = MakeList({}, 0);
    Open();
    const CxSkinListCtrl2Poster poster(loop_, *list);
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kRows; ++i) {
                poster.Post([t, i](CxSkinListCtrl2& l) {
                    const int k = l.AddItem(true);
                    l.GetItem(k)->SetTag(platform::Format(L"{} {}", t, i));
                });
                if (i % 10 == 0) {
                    std::this_thread::yield();
                }
            }
            ++finished;
        });
    }
    // The user scrolls up and down while the rows come in.
    int step = 0;
    while (finished.load() < kThreads) {
        Wheel(150, 100, (step++ % 6) < 3 ? -1 : 1);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    Pump();

    ASSERT_EQ(list->GetItemCount(), kThreads * kRows);
    std::vector<int> next(kThreads, 0);
    for (int k = 0; k < list->GetItemCount(); ++k) {
        int t = -1, i = -1;
        ASSERT_EQ(std::swscanf(list->GetItem(k)->GetTag().c_str(), L"%d %d", &t, &i), 2);
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(i, next[t]) << "thread " << t << " at item " << k;
        next[t] = i + 1;
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kRows));
    ExpectRangeApplied(*list);
}

TEST_F(ListThreadTest, RowsPostedForAListThatIsGoneAreDropped) {
    CxSkinListCtrl2* list = MakeList({}, 2);
    Open();
    const CxSkinListCtrl2Poster poster(loop_, *list);
    std::atomic<int> ran{0};
    std::thread worker([&] { poster.Post([&](CxSkinListCtrl2&) { ++ran; }); });
    worker.join();
    CLayerWnd::DestroyElement(list);
    Pump();
    EXPECT_EQ(ran.load(), 0);
    poster.Post([&](CxSkinListCtrl2&) { ++ran; });
    Pump();
    EXPECT_EQ(ran.load(), 0);
}

}  // namespace
}  // namespace list_test
