#pragma once
// Tells when the system is about to sleep: logind's PrepareForSleep signal
// (with true) on the system bus. The watcher listens on a thread of its own
// and calls back there; a missing bus or logind simply means no call.
#include <functional>
#include <memory>

namespace platform {

class SleepWatcher {
  public:
    // Called on the watcher's thread; it must only hand the news on (post a
    // message), never touch windows.
    using Callback = std::function<void()>;

    explicit SleepWatcher(Callback onSleep);
    // Stops listening and joins the thread.
    ~SleepWatcher();
    SleepWatcher(const SleepWatcher&) = delete;
    SleepWatcher& operator=(const SleepWatcher&) = delete;

    // False when the system bus could not be reached.
    bool Listening() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
