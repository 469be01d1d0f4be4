#pragma once
// Requests to end the program that arrive as signals (SIGTERM from the
// session or `kill`, SIGHUP when the terminal goes, SIGINT) turned into one
// call on a thread of the watch's own, so that the program can take its
// ordinary exit path instead of dying where it stands. One watch at a time
// per process.
#include <functional>
#include <thread>

namespace platform {

class TerminationWatch {
  public:
    // Called on the watch's thread with the signal's number.
    using Handler = std::function<void(int signal)>;

    TerminationWatch() = default;
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

    // Installs the signal handlers; false when another watch runs or the
    // handlers cannot be installed.
    bool Start(Handler handler);
    // Restores the previous handlers and joins the thread.
    void Stop();
    bool Running() const { return thread_.joinable(); }

  private:
    void Watch(int readFd);

    Handler handler_;
    std::thread thread_;
    int readFd_ = -1;
};

}  // namespace platform
