/*
 * Fetches a file over FTP for a transfer: Connect opens the control connection and logs in, Probe
 * learns whether the server takes REST and reads the size from a LIST, and Attempt retrieves from
 * the current offset over a passive data connection. Probe is meant to run first, since Attempt
 * relies on supportsRanges_ to decide whether a partial download can be resumed. Each failure
 * closes the control socket and is turned into the transfer's result code by FailureOf, while
 * finalFailure_ marks permanent refusals that should not be retried.
 */
#include "catalogue/DownloadFtp.h"

#include <ctime>

#include "catalogue/DownloadUrl.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

constexpr std::size_t kMaxCommand = 4095;
constexpr std::size_t kMaxListing = 1 << 20;

bool Preliminary(int code) {
    return code >= 100 && code <= 199;
}
bool Completion(int code) {
    return code >= 200 && code <= 299;
}

}  // namespace

std::string CDownloadFtp::PathBytes() const {
    return platform::ToUtf8(path_);
}

int CDownloadFtp::Command(const std::string& command, std::string& reply) {
    // A too-long command is not sent; 0 is returned, which matches no reply code, so every caller
    // treats it as a failure.
    if (command.size() > kMaxCommand) {
        return 0;
    }
    if (!socket_.SendAll(command)) {
        return 0;
    }
    return socket_.ReadReply(reply);
}

bool CDownloadFtp::CommandExpect(const std::string& command, int code) {
    std::string reply;
    return Command(command, reply) == code;
}

int CDownloadFtp::Connect() {
    if (!socket_.ConnectTo(host_, port_)) {
        Diagnostic(platform::Format("Download: cannot connect to {}:{}.\n", platform::ToUtf8(host_),
                                    port_));
        return FailureOf(socket_);
    }
    std::string reply;
    if (!Completion(socket_.ReadReply(reply))) {
        Diagnostic("Download: no FTP greeting.\n");
        return FailureOf(socket_);
    }
    // With no user name set, the login is anonymous.
    const std::string user = user_.empty() ? "anonymous" : platform::ToUtf8(user_);
    int code = Command("USER " + user + "\r\n", reply);
    // 331 asks for a password; a server that answers USER with 230 directly is logged in without
    // PASS, and any code other than 230 fails.
    if (code == 331) {
        code = Command("PASS " + platform::ToUtf8(password_) + "\r\n", reply);
    }
    if (code != 230) {
        Diagnostic("Download: FTP login failed.\n");
        return FailureOf(socket_);
    }
    return kDownloadOk;
}

bool CDownloadFtp::OpenPassive(CSocketClient& data) {
    std::string reply;
    if (Command("PASV\r\n", reply) != 227) {
        return false;
    }
    const auto address = download::ParsePassiveReply(reply);
    if (!address) {
        return false;
    }
    // The address in the reply is never trusted: data goes to the same
    // host as the control connection.
    const std::string peer = socket_.PeerAddress();
    return data.ConnectTo(peer.empty() ? address->host : peer, address->port);
}

void CDownloadFtp::Quit() {
    if (socket_.IsConnected() && !stopped_) {
        socket_.SendAll("QUIT\r\n");
    }
    socket_.Close();
}

int CDownloadFtp::Probe() {
    int rc = Connect();
    if (rc != kDownloadOk) {
        socket_.Close();
        return rc;
    }
    std::string reply;
    // The listing is asked for in ASCII mode.
    if (!CommandExpect("TYPE A\r\n", 200)) {
        rc = FailureOf(socket_);
        socket_.Close();
        return rc;
    }
    // REST 1 tests for restart support, and REST 0 then clears the marker again, so the next
    // transfer on this connection still starts at byte 0.
    supportsRanges_ = Command("REST 1\r\n", reply) == 350;
    if (supportsRanges_ && !CommandExpect("REST 0\r\n", 350)) {
        rc = FailureOf(socket_);
        socket_.Close();
        return rc;
    }
    CSocketClient data(index_, stopEvent_, options_);
    data.SetDeadline(socket_.Deadline());
    if (!OpenPassive(data)) {
        // The control socket's status is used if it failed, otherwise the data socket's.
        rc = FailureOf(socket_.LastStatus() != platform::NetStatus::Ok ? socket_ : data);
        socket_.Close();
        return rc;
    }
    const int listed = Command("LIST " + PathBytes() + "\r\n", reply);
    if (!Preliminary(listed)) {
        Diagnostic("Download: the FTP server refused the listing.\n");
        // A reply of 0 from a failed send is not a permanent refusal, so the transfer may try
        // again.
        finalFailure_ = listed >= 500;  // a permanent refusal: no second try
        rc = FailureOf(socket_);
        socket_.Close();
        return rc;
    }
    std::string listing;
    char chunk[4096];
    for (;;) {
        std::size_t n = 0;
        const platform::NetStatus s = data.Receive(chunk, n);
        if (s == platform::NetStatus::Closed) {
            break;
        }
        // The limit is checked before each append, so the listing can exceed kMaxListing by at
        // most one 4096-byte chunk before it fails.
        if (s != platform::NetStatus::Ok || listing.size() > kMaxListing) {
            rc = FailureOf(data);
            socket_.Close();
            return rc;
        }
        listing.append(chunk, n);
    }
    data.Close();
    if (!Completion(socket_.ReadReply(reply))) {
        rc = FailureOf(socket_);
        socket_.Close();
        return rc;
    }
    Quit();
    contentLength_ = -1;
    std::size_t start = 0;
    // The first line that parses gives the size and time; the others are ignored. With none, the
    // size stays -1 and the probe still succeeds.
    while (start < listing.size()) {
        std::size_t end = listing.find('\n', start);
        if (end == std::string::npos) {
            end = listing.size();
        }
        const auto entry = download::ParseListingLine(
            std::string_view(listing).substr(start, end - start), std::time(nullptr));
        start = end + 1;
        if (entry) {
            contentLength_ = entry->size;
            lastModified_ = entry->modified;
            break;
        }
    }
    if (contentLength_ < 0) {
        Diagnostic("Download: the FTP listing gave no size.\n");
    } else {
        Event(kEventSize, contentLength_);
    }
    return kDownloadOk;
}

int CDownloadFtp::Attempt() {
    int rc = Connect();
    if (rc != kDownloadOk) {
        socket_.Close();
        return rc;
    }
    std::string reply;
    CSocketClient data(index_, stopEvent_, options_);
    // Without REST a resume is impossible: a range that starts the file discards what it received
    // and begins again from byte 0.
    if (!supportsRanges_ && rangeStart_ == 0 && Received() > 0) {
        std::lock_guard lock(receivedLock_);
        received_ = 0;  // no REST on this server: start the file again
    }
    // Example: rangeStart_ 0 with 5000 bytes received sends REST 5000; at offset 0 no REST is
    // sent.
    const std::int64_t offset = rangeStart_ + Received();
    // Kept at 0 unless RETR is reached, so a failure in an earlier step is never taken as a
    // permanent refusal.
    int retrieved = 0;
    const bool ok = CommandExpect("TYPE I\r\n", 200) && OpenPassive(data) &&
                    (offset == 0 || CommandExpect(platform::Format("REST {}\r\n", offset), 350)) &&
                    Preliminary(retrieved = Command("RETR " + PathBytes() + "\r\n", reply));
    if (!ok) {
        finalFailure_ = retrieved >= 500;
        rc = FailureOf(socket_.LastStatus() != platform::NetStatus::Ok ? socket_ : data);
        data.Close();
        socket_.Close();
        return rc;
    }
    const int result = ReceiveData(data, nullptr, 0);
    data.Close();
    if (result == kDownloadOk) {
        // The 226 reply is only read once the data has been received; its code does not change the
        // result.
        socket_.ReadReply(reply);  // 226; the data is complete either way
    }
    Quit();
    return result;
}
