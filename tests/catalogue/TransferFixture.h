#pragma once
// Temporary folders and an event recorder for transfer tests.
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/DownloadMTR.h"
#include "platform/net/Connectivity.h"
#include "support/TempDir.h"

namespace testnet {

using TempFolder = testing_support::TempDir;

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
std::int64_t SizeOf(const std::string& path);  // -1 when missing
// The regular files below `folder`, as sorted paths relative to it.
std::vector<std::string> FilesUnder(const std::filesystem::path& folder);
// A temporary file's trailer for one range: start, length, received and
// the count 1, little-endian.
std::string Trailer(std::int32_t start, std::int32_t length, std::int32_t received);

class EventLog final : public IDownloadTaskListener {
  public:
    void OnDownloadEvent(const DownloadEvent& event) override;
    std::vector<DownloadEvent> Events() const;
    std::vector<int> Codes() const;
    // Called for every progress event (on the transfer's thread).
    std::function<void(const DownloadEvent&)> onProgress;

  private:
    mutable std::mutex mutex_;
    std::vector<DownloadEvent> events_;
};

// Short time-outs and a fixed connectivity answer, so runs are quick and
// results do not depend on the machine.
DownloadOptions TestOptions(platform::IConnectivity& connectivity, int receiveTimeoutMs = 2000);

}  // namespace testnet
