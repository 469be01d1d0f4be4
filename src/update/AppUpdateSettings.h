#pragma once
// The self-update's settings kept in the program's settings record. The
// record is reached through a function, since it can go before the version
// manager does (the shut-down writes and destroys it first); without a
// record the values read as empty and writes are dropped.
#include <functional>
#include <string>

#include "update/UpdateSettings.h"

class CAppSettings;

namespace update {

class CAppUpdateSettings final : public IUpdateSettings {
  public:
    explicit CAppUpdateSettings(std::function<CAppSettings*()> record)
        : record_(std::move(record)) {}

    std::wstring LastDownloadVersion() const override;
    void SetLastDownloadVersion(const std::wstring& version) override;
    bool ForceUpdate() const override;
    void SetForceUpdate(bool forced) override;
    void SetAutoUpdate(int value) override;

  private:
    std::function<CAppSettings*()> record_;
};

}  // namespace update
