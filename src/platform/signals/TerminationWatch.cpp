#include "platform/signals/TerminationWatch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace platform {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};
// A zero byte asks the thread to end.
constexpr unsigned char kStopByte = 0;

// The write end of the running watch's pipe; -1 without one.
std::atomic<int> writeFd{-1};
std::array<struct sigaction, kSignals.size()> previous{};

extern "C" void OnSignal(int signal) {
    // Only async-signal-safe calls here: one byte into the pipe.
    const int saved = errno;
    const int fd = writeFd.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

TerminationWatch::~TerminationWatch() {
    Stop();
}

bool TerminationWatch::Start(Handler handler) {
    if (thread_.joinable() || writeFd.load() >= 0) {
        return false;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    handler_ = std::move(handler);
    readFd_ = fds[0];
    writeFd.store(fds[1]);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &action, &previous[i]);
    }
    thread_ = std::thread([this, fd = fds[0]] { Watch(fd); });
    return true;
}

void TerminationWatch::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &previous[i], nullptr);
    }
    const int fd = writeFd.exchange(-1);
    [[maybe_unused]] const ssize_t n = write(fd, &kStopByte, 1);
    thread_.join();
    close(fd);
    close(readFd_);
    readFd_ = -1;
}

void TerminationWatch::Watch(int readFd) {
    for (;;) {
        unsigned char byte = kStopByte;
        const ssize_t n = read(readFd, &byte, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || byte == kStopByte) {
            return;
        }
        if (handler_) {
            handler_(byte);
        }
    }
}

}  // namespace platform
