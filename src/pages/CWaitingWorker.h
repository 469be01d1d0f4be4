#pragma once
// The record a waiting dialog shares with its worker thread: the job and
// the context the caller gave, the running and cancel flags, and the
// dialog's window to post to. The thread owns a share of it, so a worker
// that outlives its dialog still finds it; once the dialog has cancelled,
// the worker posts nothing more.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/ui/UiTypes.h"

namespace platform {
class UiLoop;
}

class CWaitingWorker {
  public:
    // Runs on the worker thread; true is success. Long waits inside should
    // also end when Cancelled() becomes true.
    using Job = std::function<bool(CWaitingWorker&)>;
    // Progress to a dialog in progress mode: first parameter the percentage.
    static constexpr std::uint32_t kProgressMessage = 13367;
    static constexpr int kResultOk = 1;
    static constexpr int kResultCancel = 2;

    CWaitingWorker(platform::UiLoop& loop, Job job, void* context, bool progressMode);
    CWaitingWorker(const CWaitingWorker&) = delete;
    CWaitingWorker& operator=(const CWaitingWorker&) = delete;

    // ---- for the job ----
    void* Context() const { return context_; }
    bool Cancelled() const { return cancel_.load(); }
    bool ProgressMode() const { return progressMode_; }
    // Posts the percentage (clamped to 0..100) to the dialog while its
    // window exists, it is in progress mode and it has not cancelled.
    void PostProgress(int percent);
    // done of total as a whole percentage, 0 for a total of 0 or less.
    static int Percent(std::int64_t done, std::int64_t total);

    // ---- for the dialog ----
    void SetWindow(platform::WindowId window) { window_.store(window); }
    platform::WindowId Window() const { return window_.load(); }
    // After it returns the worker posts nothing more.
    void Cancel();
    bool Running() const { return running_.load(); }
    // Waits at most ms for Run to finish; true when it has.
    bool WaitFinished(unsigned ms);
    // Clears the flags and the window once the worker is done with them.
    void Reset();

    // ---- the worker thread ----
    // Runs the job unless already cancelled, then posts the command that
    // ends the dialog with 1 (the job succeeded) or 2, unless cancelled.
    void Run();
    int Result() const { return result_.load(); }

  private:
    bool Post(std::uint32_t message, std::uintptr_t wParam);

    platform::UiLoop& loop_;
    Job job_;
    void* context_;
    bool progressMode_;
    std::atomic<platform::WindowId> window_{0};
    std::atomic<bool> running_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<int> result_{0};
    // Posting and cancelling exclude each other.
    std::mutex postLock_;
    std::mutex doneLock_;
    std::condition_variable doneChanged_;
    bool finished_ = false;
};
