/*
 * Holds the state a waiting dialog shares with its worker thread and the rules for posting to the
 * dialog. Run executes the job, posts the ending command and then signals completion for
 * WaitFinished. Posting and cancelling share postLock_, so once Cancel returns no further message
 * can reach the window.
 */
#include "pages/CWaitingWorker.h"

#include <algorithm>
#include <chrono>

#include "platform/ui/UiLoop.h"

CWaitingWorker::CWaitingWorker(platform::UiLoop& loop, Job job, void* context, bool progressMode)
    : loop_(loop), job_(std::move(job)), context_(context), progressMode_(progressMode) {}

// Example: 50 of 200 gives 25; more done than total is capped at 100.
int CWaitingWorker::Percent(std::int64_t done, std::int64_t total) {
    if (total <= 0 || done <= 0) {
        return 0;
    }
    // done * 100 cannot overflow for any size a download has.
    return static_cast<int>(std::min<std::int64_t>(done, total) * 100 / total);
}

bool CWaitingWorker::Post(std::uint32_t message, std::uintptr_t wParam) {
    // The lock keeps a post from slipping in between a Cancel and the window's closing.
    std::lock_guard<std::mutex> lock(postLock_);
    const platform::WindowId window = window_.load();
    // Window 0 means none was set, or Reset cleared it.
    if (cancel_.load() || window == 0) {
        return false;
    }
    return loop_.Post(window, message, wParam, 0);
}

void CWaitingWorker::PostProgress(int percent) {
    if (progressMode_) {
        // Example: 150 is sent as 100 and -5 as 0; outside progress mode nothing is sent.
        Post(kProgressMessage, static_cast<std::uintptr_t>(std::clamp(percent, 0, 100)));
    }
}

void CWaitingWorker::Cancel() {
    std::lock_guard<std::mutex> lock(postLock_);
    cancel_.store(true);
}

bool CWaitingWorker::WaitFinished(unsigned ms) {
    std::unique_lock<std::mutex> lock(doneLock_);
    // The predicate covers a Run that finished before the wait began and spurious wakeups.
    return doneChanged_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return finished_; });
}

void CWaitingWorker::Reset() {
    running_.store(false);
    cancel_.store(false);
    window_.store(0);
}

void CWaitingWorker::Run() {
    running_.store(true);
    // A missing job or a cancel before start ends with 2.
    int result = kResultCancel;
    if (!cancel_.load() && job_) {
        result = job_(*this) ? kResultOk : kResultCancel;
    }
    result_.store(result);
    running_.store(false);
    // The command posted to a dialog ends its modal loop with the result.
    Post(platform::msg::kCommand, static_cast<std::uintptr_t>(result));
    {
        // Finished is set only after the final post, so a joined thread has no post left to make.
        std::lock_guard<std::mutex> lock(doneLock_);
        finished_ = true;
    }
    doneChanged_.notify_all();
}
