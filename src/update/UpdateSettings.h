#pragma once
// The settings the self-update reads and writes; the application's
// settings store implements them.
#include <string>

namespace update {

class IUpdateSettings {
  public:
    virtual ~IUpdateSettings() = default;
    // Version text of the package in the version folder ("LastDownloadVersion").
    virtual std::wstring LastDownloadVersion() const = 0;
    virtual void SetLastDownloadVersion(const std::wstring& version) = 0;
    // Whether that package must be installed without asking ("ForceUpdate").
    virtual bool ForceUpdate() const = 0;
    virtual void SetForceUpdate(bool forced) = 0;
    // Set to 1 when a setup program is started ("AutoUpdate").
    virtual void SetAutoUpdate(int value) = 0;
};

}  // namespace update
