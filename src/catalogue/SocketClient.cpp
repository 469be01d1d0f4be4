/*
 * Wraps one TcpSocket for a transfer. Each connect, send and receive is given a budget: its own
 * time-out, cut down by the optional deadline and, for receives, by `until`. A budget of 0 reports
 * TimedOut without touching the socket. The stop event is passed to every socket call. FTP replies
 * are read line by line from pending_, with limits on line length and line count, and last_
 * records how the latest operation ended.
 */
#include "catalogue/SocketClient.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "platform/text/Utf.h"

namespace {

// Without a newline, the buffered reply may grow past this before failing, and a multi-line reply
// longer than this many lines fails.
constexpr std::size_t kMaxReplyLine = 8192;
constexpr int kMaxReplyLines = 200;

// The code is the first three digits: "250 OK" gives 250, while "25x" or a line shorter than three
// characters gives 0.
int ReplyCode(std::string_view line) {
    if (line.size() < 3 || !std::isdigit(static_cast<unsigned char>(line[0])) ||
        !std::isdigit(static_cast<unsigned char>(line[1])) ||
        !std::isdigit(static_cast<unsigned char>(line[2]))) {
        return 0;
    }
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

}  // namespace

CSocketClient::CSocketClient(int index, const platform::Event& stop, const DownloadOptions& options)
    : index_(index), stop_(stop), options_(options) {}

bool CSocketClient::ConnectTo(const std::wstring& host, std::uint16_t port) {
    return ConnectTo(platform::ToUtf8(host), port);
}

int CSocketClient::Budget(int timeoutMs, std::optional<Clock::time_point> until) const {
    // Milliseconds left until `end`, clamped to 0..INT_MAX, so a bound already passed gives 0.
    auto left = [](Clock::time_point end) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
    };
    int budget = timeoutMs;  // < 0: for ever
    // Each bound that is present either replaces a negative (unbounded) budget or takes the
    // smaller value. A 5000 ms time-out with a deadline 2000 ms away gives 2000; -1 with a bound
    // 3000 ms away gives 3000.
    for (const auto& end : {deadline_, until}) {
        if (end) {
            budget = budget < 0 ? left(*end) : std::min(budget, left(*end));
        }
    }
    return budget;
}

bool CSocketClient::ConnectTo(const std::string& host, std::uint16_t port) {
    // Closing first also clears pending_, so no reply bytes carry over from the previous
    // connection.
    Close();
    const int budget = Budget(options_.connectTimeoutMs);
    last_ =
        budget != 0 ? socket_.Connect(host, port, &stop_, budget) : platform::NetStatus::TimedOut;
    connected_ = last_ == platform::NetStatus::Ok;
    return connected_;
}

bool CSocketClient::SendAll(std::string_view bytes) {
    const int budget = Budget(options_.sendTimeoutMs);
    last_ = budget != 0
                ? socket_.SendAll(std::span<const char>(bytes.data(), bytes.size()), &stop_, budget)
                : platform::NetStatus::TimedOut;
    return last_ == platform::NetStatus::Ok;
}

platform::NetStatus CSocketClient::Receive(std::span<char> buffer, std::size_t& received) {
    // time_point::max() stands for no `until` at all.
    return ReceiveBy(buffer, received, Clock::time_point::max());
}

platform::NetStatus CSocketClient::ReceiveBy(std::span<char> buffer, std::size_t& received,
                                             Clock::time_point until) {
    // Reset first, so a call that times out without reaching the socket reports 0 bytes.
    received = 0;
    const int budget =
        Budget(options_.receiveTimeoutMs,
               until == Clock::time_point::max() ? std::nullopt : std::optional(until));
    last_ = budget != 0 ? socket_.Receive(buffer, received, &stop_, budget)
                        : platform::NetStatus::TimedOut;
    return last_;
}

bool CSocketClient::ReadLine(std::string& line) {
    for (;;) {
        // Splits at '\n' and drops a trailing '\r': "220 ready\r\n" gives "220 ready". Bytes after
        // the newline stay buffered for the next line.
        const std::size_t eol = pending_.find('\n');
        if (eol != std::string::npos) {
            line = pending_.substr(0, eol);
            pending_.erase(0, eol + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return true;
        }
        // Checked only when no newline has arrived yet, so pending_ can exceed the limit by up to
        // one chunk before failing.
        if (pending_.size() > kMaxReplyLine) {
            last_ = platform::NetStatus::Failed;
            return false;
        }
        char chunk[1024];
        std::size_t n = 0;
        // On failure, last_ already holds the status that Receive set.
        if (Receive(chunk, n) != platform::NetStatus::Ok) {
            return false;
        }
        pending_.append(chunk, n);
    }
}

int CSocketClient::ReadReply(std::string& text) {
    std::string line;
    if (!ReadLine(line)) {
        return 0;
    }
    const int code = ReplyCode(line);
    if (code == 0) {
        last_ = platform::NetStatus::Failed;
        return 0;
    }
    if (line.size() > 3 && line[3] == '-') {
        // A multi-line reply ends with the line that starts with the same
        // code and a space.
        const std::string end = line.substr(0, 3) + " ";
        for (int i = 0;; ++i) {
            if (i == kMaxReplyLines || !ReadLine(line)) {
                last_ = platform::NetStatus::Failed;
                return 0;
            }
            // The reply ends at a line that starts with the same code and a space, or that is just
            // the code. For "230-Welcome" ... "230 done", the lines in between are discarded.
            if (line.rfind(end, 0) == 0 || line == end.substr(0, 3)) {
                break;
            }
        }
    }
    text = line;
    return code;
}

bool CSocketClient::ExpectReply(int code) {
    std::string text;
    // Any read failure yields code 0.
    return ReadReply(text) == code;
}

void CSocketClient::Close() noexcept {
    socket_.Close();
    pending_.clear();
    connected_ = false;
}
