#pragma once
// Starts the unpacked setup program through the shell-open facility, which
// runs an executable file itself. The setup program is started without
// arguments, so it is first told, in a file beside it, which program folder
// to replace and which process to wait for:
//
//   folder=<program folder, ending with '/'>
//   pid=<this process>
#include <string>

#include "update/InstallerLauncher.h"

namespace update {

class CSetupLauncher final : public IInstallerLauncher {
  public:
    // programFolder: the running program's folder; processId: the process
    // that ends once the setup program runs.
    CSetupLauncher(std::wstring programFolder, int processId);

    bool Start(const std::wstring& path) override;

    // The text of the file written beside the setup program.
    std::string TargetText() const;

  private:
    std::wstring programFolder_;
    int processId_;
};

}  // namespace update
