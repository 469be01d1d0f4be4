/*
 * File helpers, a thread-safe event recorder and short-timeout download options, shared by the
 * transfer tests.
 */
#include "TransferFixture.h"

#include <algorithm>

#include "platform/process/ChildProcess.h"

namespace testnet {

// Reads in binary mode; a missing file gives "".
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The error_code form turns a missing file into -1 instead of an exception.
std::int64_t SizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

// Iteration stops quietly at the first error. Sorting makes the result independent of directory
// order.
std::vector<std::string> FilesUnder(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) {
            files.push_back(std::filesystem::relative(it->path(), folder).string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Each value becomes 4 bytes, lowest byte first. For example, Trailer(1, 2, 3) is 01 00 00 00 02
// 00 00 00 03 00 00 00 01 00 00 00.
std::string Trailer(std::int32_t start, std::int32_t length, std::int32_t received) {
    std::string t;
    for (std::int32_t v : {start, length, received, std::int32_t{1}}) {
        for (int i = 0; i < 4; ++i) {
            t += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
        }
    }
    return t;
}

// The event is stored under the lock, and the callback runs after the lock is released. The
// callback may therefore call Events or stop the transfer without locking the non-recursive mutex
// twice.
void EventLog::OnDownloadEvent(const DownloadEvent& event) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    if (event.code == kEventProgress && onProgress) {
        onProgress(event);
    }
}

std::vector<DownloadEvent> EventLog::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

// Works on the copy from Events, so the lock is not held while looping.
std::vector<int> EventLog::Codes() const {
    std::vector<int> codes;
    for (const auto& e : Events()) {
        codes.push_back(e.code);
    }
    return codes;
}

DownloadOptions TestOptions(platform::IConnectivity& connectivity, int receiveTimeoutMs) {
    DownloadOptions o;
    o.connectTimeoutMs = 5000;
    o.receiveTimeoutMs = receiveTimeoutMs;
    o.sendTimeoutMs = 5000;
    o.connectivity = &connectivity;
    return o;
}

}  // namespace testnet
