#pragma once
// What a connection of a transfer (CDownloadPub) reports to the transfer
// that owns it. The transfer implements it; the connections know nothing
// else of their owner.
#include <cstdint>
#include <string>

class IConnectionListener {
  public:
    // A connection's event (DownloadEventCode) on the connection's thread.
    virtual void OnConnectionEvent(int index, int code, std::int64_t value,
                                   const std::wstring& text) = 0;
    // Bytes of the connection's range written so far, and the last step.
    virtual void OnProgress(int index, std::int64_t received, std::int64_t delta) = 0;

  protected:
    ~IConnectionListener() = default;
};
