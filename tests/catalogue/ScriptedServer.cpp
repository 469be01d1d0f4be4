/*
 * Runs scripted TCP servers on the loopback inside the test process. Each server listens on a
 * system-chosen port and runs its accept loop on a thread of its own, until the destructor sets
 * its manual-reset stop event. Every accept, receive, send and wait watches that event, so the
 * destructor's join returns. ReadUntil gathers incoming bytes, and Deliver plays a Reply's bytes,
 * trickle, repeat and stall in that order. The HTTP server gives each connection a worker thread,
 * while the line server serves connections one after another.
 */
#include "ScriptedServer.h"

#include <cctype>

#include "platform/text/Utf.h"

namespace testnet {

namespace {

// The idle limit for each receive or send. A peer that stays silent this long ends the exchange.
constexpr int kIdleMs = 10000;

// Appends until the marker appears anywhere in the buffer. Bytes after the marker stay in the
// buffer for the next call, which the line server relies on. Stop, idle time or any other non-Ok
// receive returns false.
bool ReadUntil(platform::TcpSocket& s, const platform::Event& stop, std::string& buffer,
               const std::string& marker) {
    char chunk[4096];
    while (buffer.find(marker) == std::string::npos) {
        std::size_t n = 0;
        if (s.Receive(chunk, n, &stop, kIdleMs) != platform::NetStatus::Ok) {
            return false;
        }
        buffer.append(chunk, n);
    }
    return true;
}

// Sends the reply; returns the bytes that went out. A client that stops
// reading ends the sending after the idle time at most.
std::size_t Deliver(platform::TcpSocket& s, const platform::Event& stop, const Reply& reply) {
    // Counts only chunks that SendAll reported complete; a failed chunk adds nothing.
    std::size_t sent = 0;
    auto send = [&](std::string_view bytes, int idleMs) {
        if (s.SendAll(std::span<const char>(bytes.data(), bytes.size()), &stop, idleMs) !=
            platform::NetStatus::Ok) {
            return false;
        }
        sent += bytes.size();
        return true;
    };
    bool open = send(reply.bytes, kIdleMs);
    // Waiting on the stop event serves as a sleep that can be interrupted. Wait returns true once
    // stop is set, and that ends the trickle at once. For example, a trickle of "abc" is three
    // one-byte sends with a pause after each.
    auto& pause = const_cast<platform::Event&>(stop);
    for (std::size_t i = 0; open && i < reply.trickle.size(); ++i) {
        open = send(std::string_view(reply.trickle).substr(i, 1), kIdleMs) &&
               !pause.Wait(reply.trickleMs);
    }
    // The repeat budget counts from here, so bytes and trickle do not use it up. Whole copies go
    // out until the budget is reached: a 1000-byte repeat with repeatBytes 2500 sends three
    // copies, 3000 bytes. An empty repeat is skipped.
    const std::size_t before = sent;
    while (open && !reply.repeat.empty() && sent - before < reply.repeatBytes) {
        // A short idle bound: a client that refused the data has stopped
        // reading, and the bytes still in flight are what it was offered.
        open = send(reply.repeat, 500);
    }
    // Keeps the connection open and silent until the server stops.
    if (open && reply.stall) {
        const_cast<platform::Event&>(stop).Wait(-1);
    }
    return sent;
}

}  // namespace

// Listening starts before the thread, so Port is valid as soon as construction returns.
ScriptedHttpServer::ScriptedHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_.Listen("127.0.0.1", 0);
    thread_ = std::thread([this] { Loop(); });
}

// Setting stop wakes the accept and every wait in the workers. Loop joins the workers before it
// returns, so this join waits for all of them.
ScriptedHttpServer::~ScriptedHttpServer() {
    stop_.Set();
    thread_.join();
}

std::wstring ScriptedHttpServer::Url(const std::string& path) const {
    return platform::FromUtf8("http://127.0.0.1:" + std::to_string(Port()) + path);
}

std::vector<std::string> ScriptedHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void ScriptedHttpServer::Loop() {
    std::vector<std::thread> workers;
    // Connections are numbered 0, 1, ... in the order they are accepted, which lets a handler
    // script different replies for a retry.
    for (int connection = 0;; ++connection) {
        platform::TcpSocket s;
        if (listener_.Accept(s, &stop_, -1) != platform::NetStatus::Ok) {
            break;
        }
        // Each connection on its own thread, so a stalled one holds up no other.
        workers.emplace_back([this, connection, s = std::move(s)]() mutable {
            std::string request;
            if (!ReadUntil(s, stop_, request, "\r\n\r\n")) {
                return;
            }
            // Cuts off anything after the header end, such as a body, so the handler and Requests
            // see only the head.
            request.resize(request.find("\r\n\r\n") + 4);
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            // sent_ is atomic because workers add to it at the same time.
            sent_ += Deliver(s, stop_, handler_(request, connection));
        });
    }
    for (auto& w : workers) {
        w.join();
    }
}

ScriptedLineServer::ScriptedLineServer(std::string greeting, Handler handler)
    : greeting_(std::move(greeting)), handler_(std::move(handler)) {
    listener_.Listen("127.0.0.1", 0);
    thread_ = std::thread([this] { Loop(); });
}

ScriptedLineServer::~ScriptedLineServer() {
    stop_.Set();
    thread_.join();
}

std::vector<std::string> ScriptedLineServer::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

// One connection at a time: a second client waits in the accept queue until the current one ends.
// The result of sending the greeting is ignored, and a failed send shows up in the next read.
void ScriptedLineServer::Loop() {
    for (;;) {
        platform::TcpSocket s;
        if (listener_.Accept(s, &stop_, -1) != platform::NetStatus::Ok) {
            return;
        }
        s.SendAll(greeting_, &stop_, kIdleMs);
        std::string buffer;
        for (;;) {
            if (!ReadUntil(s, stop_, buffer, "\r\n")) {
                break;
            }
            const std::size_t eol = buffer.find("\r\n");
            const std::string line = buffer.substr(0, eol);
            // Removes the line and its CRLF, keeping any command that already followed it.
            buffer.erase(0, eol + 2);
            {
                std::lock_guard lock(mutex_);
                lines_.push_back(line);
            }
            const Reply reply = handler_(line);
            Deliver(s, stop_, reply);
            // After a reset or stall, the connection is dropped and the loop goes back to
            // accepting. A stall returns only once stop is set, and then Accept fails and Loop
            // ends.
            if (reply.reset || reply.stall) {
                break;
            }
        }
    }
}

// Both copies are lowercased, so the match ignores case, and lowercasing keeps offsets equal to
// those in `request`. The key starts with CRLF, so the request line cannot match and "Range" does
// not match "X-Range". Leading spaces are skipped, and the value ends at the next CRLF. For
// example, "\r\nrange:  bytes=5-" gives "bytes=5-".
std::string Header(const std::string& request, const std::string& name) {
    std::string lower = request;
    std::string key = "\r\n" + name + ":";
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (char& c : key) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::size_t at = lower.find(key);
    if (at == std::string::npos) {
        return {};
    }
    std::size_t start = at + key.size();
    while (start < request.size() && request[start] == ' ') {
        ++start;
    }
    return request.substr(start, request.find("\r\n", start) - start);
}

// With a 10-byte body, "bytes=3-" gives first 3 and last 9: a 206 with 7 bytes and "bytes 3-9/10".
// "bytes=3-100" clamps last to 9, and "bytes=8-5" gives 416. A Range that does not start with
// "bytes=" gets the full 200.
std::string RangeReply(const std::string& request, const std::string& body,
                       const std::string& extraHeaders) {
    const std::string range = Header(request, "Range");
    if (range.rfind("bytes=", 0) != 0) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
               extraHeaders + "\r\n" + body;
    }
    const std::string byteRange = range.substr(6);
    const std::size_t dash = byteRange.find('-');
    const std::size_t first = std::stoull(byteRange.substr(0, dash));
    // For an empty body, last is 0 and any first is at least the size, so every range gets 416.
    std::size_t last = body.empty() ? 0 : body.size() - 1;
    if (dash + 1 < byteRange.size()) {
        last = std::min<std::size_t>(last, std::stoull(byteRange.substr(dash + 1)));
    }
    if (first >= body.size() || first > last) {
        return "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n";
    }
    const std::string part = body.substr(first, last - first + 1);
    return "HTTP/1.1 206 Partial Content\r\nContent-Length: " + std::to_string(part.size()) +
           "\r\nContent-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
           std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + part;
}

// The seed is scrambled into a starting state. Each byte is the low 8 bits of the next xorshift
// state, so equal size and seed give equal bytes, and shorter output is a prefix of longer output.
std::string TestBytes(std::size_t size, std::uint32_t seed) {
    std::string out(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return out;
}

}  // namespace testnet
