/*
 * Downloads one byte range of a URL into a local file over the object's own socket, and reports
 * the range length, progress and events to an owner. Download fixes the range, then makes up to
 * three attempts, and opens the local file afresh for each one. ReceiveData takes the body bytes,
 * through the decoder when one is set. It buffers them and writes them at rangeStart_ plus the
 * bytes written so far, so a retry carries on where the last one stopped. Stop sets a flag and
 * stopEvent_ and aborts the socket, which ends a retry wait or a receive. received_ and
 * rangeLength_ have their own locks for readers such as Received and RangeLength.
 */
#include "catalogue/DownloadPub.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "catalogue/DownloadUrl.h"
#include "platform/debug/DebugLog.h"
#include "platform/net/Connectivity.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

// Larger than the 4 KiB a socket read traditionally takes here: on
// loopback that many reads cost a fifth of the throughput.
constexpr std::size_t kReceiveChunk = 16384;
// Body bytes are gathered in a buffer of this size before they are written.
constexpr std::size_t kWriteBuffer = 40960;
// A write happens once the buffer reaches this size. With 16384-byte reads, two reads make exactly
// 32768, so a write normally covers 32 KiB.
constexpr std::size_t kFlushAt = 32768;
// Download tries at most this many times and waits kRetryWaitMs before the second and third tries.
constexpr int kAttempts = 3;
constexpr int kRetryWaitMs = 100;

// Tells a body that still moves, however slowly, from one that brings too
// little to ever finish: fewer than bodyMinBytes in a window of
// bodyWindowMs (windows follow one another from the body's start).
class SlowBodyCheck {
  public:
    // The window is at least 1 ms, so a zero or negative bodyWindowMs cannot make every read the
    // end of a window.
    explicit SlowBodyCheck(const DownloadOptions& options)
        : window_(std::max(1, options.bodyWindowMs)),
          minBytes_(options.bodyMinBytes),
          start_(Clock::now()) {}

    // Bytes add up until a window has passed, and only then are they compared and the count
    // restarted from this call. Example: with a 5000 ms window and bodyMinBytes 1000, 800 bytes in
    // the first 5 s report too slow. 1200 bytes would pass and start a new window.
    bool TooSlow(std::size_t received) {
        bytes_ += static_cast<std::int64_t>(received);
        const auto now = Clock::now();
        if (now - start_ < window_) {
            return false;
        }
        const bool slow = bytes_ < minBytes_;
        start_ = now;
        bytes_ = 0;
        return slow;
    }

  private:
    using Clock = std::chrono::steady_clock;
    std::chrono::milliseconds window_;
    std::int64_t minBytes_;
    Clock::time_point start_;
    std::int64_t bytes_ = 0;
};

}  // namespace

CDownloadPub::CDownloadPub(int index, IConnectionListener* owner, const DownloadOptions& options)
    : index_(index),
      owner_(owner),
      options_(options),
      socket_(index, stopEvent_, options),
      userAgent_(platform::FromUtf8(kDownloadUserAgent)) {}

// Stop runs before the socket is closed, so a receive that is still running is aborted rather than
// left waiting.
CDownloadPub::~CDownloadPub() {
    destroying_ = true;
    Stop();
    socket_.Close();
    CloseLocalFile();
}

int CDownloadPub::Connect() {
    // Returns 0 on success, otherwise a download result code from FailureOf.
    return socket_.ConnectTo(host_, port_) ? 0 : FailureOf(socket_);
}

int CDownloadPub::Probe() {
    return 0;
}

// The flag is set first so the loops that test stopped_ end. The event wakes WaitStop, and the
// abort breaks a blocking receive.
void CDownloadPub::Stop() {
    stopped_ = true;
    stopEvent_.Set();
    socket_.Abort();
}

// If the URL does not parse, every field keeps its earlier value. url_ keeps the recomposed form,
// not the caller's text.
bool CDownloadPub::SetUrl(const std::wstring& url) {
    const auto parsed = download::ParseUrl(url);
    if (!parsed) {
        return false;
    }
    url_ = download::ComposeUrl(*parsed);
    scheme_ = parsed->scheme;
    host_ = parsed->host;
    path_ = parsed->path;
    port_ = parsed->port;
    return true;
}

// Goes through SetUrl, so scheme, host, path and port are worked out again from the other object's
// url_.
void CDownloadPub::CopyRequestState(const CDownloadPub& other) {
    SetUrl(other.url_);
    cookie_ = other.cookie_;
    referer_ = other.referer_;
    user_ = other.user_;
    password_ = other.password_;
    contentLength_ = other.contentLength_;
    supportsRanges_ = other.supportsRanges_;
    lastModified_ = other.lastModified_;
}

void CDownloadPub::SetCredentials(const std::wstring& user, const std::wstring& password) {
    user_ = user;
    password_ = password;
}

std::int64_t CDownloadPub::Received() const {
    std::lock_guard lock(receivedLock_);
    return received_;
}

std::int64_t CDownloadPub::RangeLength() const {
    std::lock_guard lock(rangeLock_);
    return rangeLength_;
}

// Uses the connectivity given in the options when there is one, else the system's. Being offline
// gives kDownloadNotConnected, anything else kDownloadFailed.
int CDownloadPub::NetFailure() const {
    platform::IConnectivity& c =
        options_.connectivity != nullptr ? *options_.connectivity : platform::SystemConnectivity();
    return c.IsConnected() ? kDownloadFailed : kDownloadNotConnected;
}

// A stop takes precedence over any socket status. A timeout is only logged and then mapped like
// any other failure.
int CDownloadPub::FailureOf(const CSocketClient& socket) const {
    if (stopped_ || socket.LastStatus() == platform::NetStatus::Stopped) {
        return kDownloadStopped;
    }
    if (socket.LastStatus() == platform::NetStatus::TimedOut) {
        Diagnostic("Download: the server did not answer in time.\n");
    }
    return NetFailure();
}

// Opening with in|out fails on a file that does not exist, so the file is created empty first. An
// existing file keeps its contents, so resumed bytes are written into place.
bool CDownloadPub::OpenLocalFile() {
    CloseLocalFile();
    const std::filesystem::path path(platform::ToUtf8(localPath_));
    if (!std::filesystem::exists(path)) {
        std::ofstream create(path, std::ios::binary | std::ios::app);
        if (!create) {
            return false;
        }
    }
    file_.open(path, std::ios::binary | std::ios::in | std::ios::out);
    return file_.is_open();
}

void CDownloadPub::CloseLocalFile() {
    if (file_.is_open()) {
        file_.close();
    }
    // Clears the error flags even when no file was open, so the next open and write start clean.
    file_.clear();
}

void CDownloadPub::Event(int code, std::int64_t value, const std::wstring& text) {
    if (owner_ != nullptr) {
        owner_->OnConnectionEvent(index_, code, value, text);
    }
}

void CDownloadPub::Diagnostic(const std::string& line) const {
    platform::DebugOutput(line);
}

// True when the event was set or when stopped_ is set, even if the wait itself timed out.
bool CDownloadPub::WaitStop(int ms) const {
    return const_cast<platform::Event&>(stopEvent_).Wait(ms) || stopped_;
}

// A known content length limits the range. Example: contentLength_ 1000, rangeStart 200 and
// rangeLength -1 (or 1200) give 800. A rangeLength of at most 1000 is kept as given.
int CDownloadPub::Download(std::int64_t rangeStart, std::int64_t rangeLength,
                           std::int64_t received) {
    rangeStart_ = rangeStart;
    {
        std::lock_guard lock(rangeLock_);
        rangeLength_ = rangeLength;
        if (contentLength_ >= 0 && (rangeLength_ < 0 || rangeLength_ > contentLength_)) {
            rangeLength_ = contentLength_ - rangeStart_;
        }
    }
    Event(kEventRangeLength, RangeLength());
    {
        std::lock_guard lock(receivedLock_);
        received_ = received;
    }
    int result = kDownloadFailed;
    // Only network failures lead to another try. Success, a stop, a file error, a refusal, or a
    // failure the attempt marked as final all end the loop.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0 && WaitStop(kRetryWaitMs)) {
            result = kDownloadStopped;
            break;
        }
        // Reset on each try, so only a refusal from this try stops further tries.
        finalFailure_ = false;
        if (!OpenLocalFile()) {
            Diagnostic("Download: the temporary file cannot be opened.\n");
            result = kDownloadFileError;
            break;
        }
        result = Attempt();
        CloseLocalFile();
        socket_.Close();
        if (result == kDownloadOk || result == kDownloadStopped || result == kDownloadFileError ||
            result == kDownloadRefused || finalFailure_ || stopped_) {
            break;
        }
    }
    result_ = stopped_ ? kDownloadStopped : result;
    return result_;
}

int CDownloadPub::ReceiveData(CSocketClient& socket, const char* data, std::size_t count) {
    std::vector<char> buffer;
    buffer.reserve(kWriteBuffer);
    std::string decoded;
    bool writeFailed = false;
    bool framingError = false;
    bool tooLarge = false;
    std::int64_t bodyBytes = 0;  // body bytes seen in this response
    const std::int64_t length = RangeLength();

    // An unknown length (<0) puts no limit on the bytes. Otherwise written and still-buffered
    // bytes both count. Example: length 100000, 64000 received and 20000 buffered leave 16000.
    auto remaining = [&]() -> std::int64_t {
        if (length < 0) {
            return INT64_MAX;
        }
        return std::max<std::int64_t>(
            0, length - Received() - static_cast<std::int64_t>(buffer.size()));
    };
    // received_ grows, and the owner hears of progress, only after the write and flush have
    // succeeded.
    auto flush = [&]() {
        if (buffer.empty() || writeFailed) {
            return;
        }
        const std::int64_t at = rangeStart_ + Received();
        file_.seekp(at);
        file_.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        file_.flush();
        if (!file_) {
            writeFailed = true;
            return;
        }
        const auto delta = static_cast<std::int64_t>(buffer.size());
        std::int64_t now;
        {
            std::lock_guard lock(receivedLock_);
            received_ += delta;
            now = received_;
        }
        buffer.clear();
        if (owner_ != nullptr) {
            owner_->OnProgress(index_, now, delta);
        }
    };
    // Decoded output counts as body. Bytes past the range are dropped, and the file-size limit
    // counts the range start, bytes written, buffered bytes and the new ones.
    auto take = [&](const char* p, std::size_t n) {
        if (decoder_ != nullptr) {
            decoded.clear();
            if (!decoder_->Feed(p, n, decoded)) {
                framingError = true;
                return;
            }
            p = decoded.data();
            n = decoded.size();
        }
        bodyBytes += static_cast<std::int64_t>(n);
        const auto keep = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(n), remaining()));
        if (options_.maxFileBytes > 0 &&
            rangeStart_ + Received() + static_cast<std::int64_t>(buffer.size() + keep) >
                options_.maxFileBytes) {
            tooLarge = true;  // refused before it is written
            return;
        }
        std::size_t done = 0;
        while (done < keep) {
            const std::size_t room = kWriteBuffer - buffer.size();
            const std::size_t part = std::min(room, keep - done);
            buffer.insert(buffer.end(), p + done, p + done + part);
            done += part;
            if (buffer.size() >= kFlushAt) {
                flush();
            }
        }
    };
    // The body is complete when the range is filled, when the decoder reports its end, or when the
    // announced length has been seen.
    auto complete = [&]() {
        return remaining() == 0 || (decoder_ != nullptr && decoder_->Done()) ||
               (announced_ >= 0 && bodyBytes >= announced_);
    };

    if (count > 0) {
        take(data, count);
    }
    bool netError = false;
    SlowBodyCheck slow(options_);
    char chunk[kReceiveChunk];
    while (!complete() && !framingError && !writeFailed && !tooLarge && !stopped_) {
        std::size_t want = sizeof chunk;
        // Without a decoder a read asks for no more than the range needs. With one, framing bytes
        // are not body, so a full chunk is read.
        if (decoder_ == nullptr) {
            want = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(want), remaining()));
        }
        std::size_t n = 0;
        const platform::NetStatus s = socket.Receive(std::span<char>(chunk, want), n);
        if (s == platform::NetStatus::Ok) {
            take(chunk, n);
            // Only successful reads feed the rate check. A silent server shows up as TimedOut
            // instead.
            if (slow.TooSlow(n)) {
                Diagnostic("Download: the server sends too slowly.\n");
                netError = true;
                break;
            }
            continue;
        }
        if (s == platform::NetStatus::TimedOut) {
            Diagnostic("Download: the server stopped sending.\n");
            netError = true;
        } else if (s == platform::NetStatus::Failed) {
            netError = true;
        }
        break;  // end of stream or stop
    }
    // The last flush runs before any result, so bytes that arrived are kept even when the attempt
    // fails.
    flush();
    if (writeFailed) {
        Diagnostic("Download: writing the temporary file failed.\n");
        return kDownloadFileError;
    }
    if (stopped_) {
        return kDownloadStopped;
    }
    if (tooLarge) {
        Diagnostic(platform::Format("Download: the file grows past the {} bytes accepted.\n",
                                    options_.maxFileBytes));
        // finalFailure_ stops Download from retrying a file that is over the limit.
        exceededLimit_ = true;
        finalFailure_ = true;
        return kDownloadRefused;
    }
    if (framingError) {
        Diagnostic("Download: the server sent a malformed chunked body.\n");
        return NetFailure();
    }
    // Completion is judged by the first of these that is known: range length, decoder, announced
    // length. With none of them, any bytes without a network error count as success.
    if (length >= 0) {
        return Received() >= length ? kDownloadOk : NetFailure();
    }
    if (decoder_ != nullptr) {
        return decoder_->Done() ? kDownloadOk : NetFailure();
    }
    if (announced_ >= 0) {
        return bodyBytes >= announced_ ? kDownloadOk : NetFailure();
    }
    return !netError && Received() > 0 ? kDownloadOk : NetFailure();
}
