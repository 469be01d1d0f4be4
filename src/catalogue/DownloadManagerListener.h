#pragma once
// What the catalogue client tells the pages and the self-update about its
// requests and downloads.
#include <cstdint>
#include <string>

// Every call comes from a worker thread.
class IDownloadManagerListener {
  public:
    virtual ~IDownloadManagerListener() = default;
    virtual void OnListDownloaded(int /*result*/, const std::wstring& /*name*/) {}
    virtual void OnIconDownloaded(int /*result*/, const std::wstring& /*songId*/,
                                  const std::wstring& /*path*/) {}
    virtual void OnSongProgress(const std::wstring& /*taskName*/, const std::wstring& /*songId*/,
                                std::int64_t /*done*/, std::int64_t /*total*/) {}
    virtual void OnSongDownloaded(int /*result*/, const std::wstring& /*taskName*/,
                                  const std::wstring& /*songId*/) {}
    virtual void OnUpdateProgress(std::int64_t /*done*/, std::int64_t /*total*/) {}
    virtual void OnUpdateDownloaded(int /*result*/, const std::wstring& /*url*/,
                                    const std::wstring& /*folder*/, const std::wstring& /*file*/) {}
};
