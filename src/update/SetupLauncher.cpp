#include "update/SetupLauncher.h"

#include <utility>

#include "platform/folders/Folders.h"
#include "platform/shell/ShellOpen.h"
#include "platform/text/Utf.h"
#include "update/AppVersion.h"

namespace update {

CSetupLauncher::CSetupLauncher(std::wstring programFolder, int processId)
    : programFolder_(std::move(programFolder)), processId_(processId) {
    if (!programFolder_.empty() && programFolder_.back() != L'/') {
        programFolder_ += L'/';
    }
}

std::string CSetupLauncher::TargetText() const {
    return "folder=" + platform::ToUtf8(programFolder_) + "\npid=" + std::to_string(processId_) +
           "\n";
}

bool CSetupLauncher::Start(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'/');
    // One line per value: a folder whose name holds a line break cannot be
    // passed on.
    if (programFolder_.empty() || programFolder_.find(L'\n') != std::wstring::npos ||
        slash == std::wstring::npos) {
        return false;
    }
    const std::wstring target = path.substr(0, slash + 1) + kInstallTargetName;
    // A result left from an earlier run must not be read as this one's.
    platform::DeleteFile(path.substr(0, slash + 1) + kInstallResultName);
    return platform::WriteFileAtomically(target, TargetText()) && platform::ShellOpen(path);
}

}  // namespace update
