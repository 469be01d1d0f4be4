// Termination signals become one call on the watch's thread, and the
// process's own handling of them comes back when the watch stops.
#include "platform/signals/TerminationWatch.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>

#include "support/TestSupport.h"

namespace {

TEST(TerminationWatch, EachSignalReachesTheHandlerOnItsThreadAndStopRestoresTheOldHandling) {
    // What was there before the watch: a handler that counts.
    static std::atomic<int> before{0};
    struct sigaction counting {};
    counting.sa_handler = [](int) { ++before; };
    sigemptyset(&counting.sa_mask);
    struct sigaction saved[3]{};
    const int signals[] = {SIGTERM, SIGHUP, SIGINT};
    for (int i = 0; i < 3; ++i) {
        sigaction(signals[i], &counting, &saved[i]);
    }

    std::atomic<int> last{0};
    std::atomic<int> calls{0};
    std::atomic<bool> onOtherThread{true};
    const auto caller = std::this_thread::get_id();
    {
        platform::TerminationWatch watch;
        ASSERT_TRUE(watch.Start([&](int signal) {
            onOtherThread = onOtherThread && std::this_thread::get_id() != caller;
            last = signal;
            ++calls;
        }));
        platform::TerminationWatch second;
        EXPECT_FALSE(second.Start([](int) {})) << "one watch per process";
        for (const int signal : signals) {
            const int expected = calls + 1;
            raise(signal);
            ASSERT_TRUE(testing_support::WaitFor([&] { return calls == expected; }, 10000));
            EXPECT_EQ(last, signal);
        }
        EXPECT_TRUE(onOtherThread);
    }
    EXPECT_EQ(before, 0);
    raise(SIGTERM);
    EXPECT_EQ(before, 1) << "the earlier handler is back";
    for (int i = 0; i < 3; ++i) {
        sigaction(signals[i], &saved[i], nullptr);
    }
}

}  // namespace
