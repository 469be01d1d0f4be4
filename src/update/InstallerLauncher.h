#pragma once
// Starts the unpacked setup program. The application passes the platform's
// shell-open facility; tests record the path.
#include <string>

namespace update {

class IInstallerLauncher {
  public:
    virtual ~IInstallerLauncher() = default;
    // True when the program was started.
    virtual bool Start(const std::wstring& path) = 0;
};

}  // namespace update
