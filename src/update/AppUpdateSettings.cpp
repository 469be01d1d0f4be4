#include "update/AppUpdateSettings.h"

#include "app/startup/AppSettings.h"

namespace update {

std::wstring CAppUpdateSettings::LastDownloadVersion() const {
    const CAppSettings* record = record_();
    return record != nullptr ? record->lastDownloadVersion : std::wstring();
}

void CAppUpdateSettings::SetLastDownloadVersion(const std::wstring& version) {
    if (CAppSettings* record = record_()) {
        // The record holds what its file can hold.
        record->lastDownloadVersion = version.substr(0, CAppSettings::kMaxValueChars);
    }
}

bool CAppUpdateSettings::ForceUpdate() const {
    const CAppSettings* record = record_();
    return record != nullptr && record->forceUpdate == 1;
}

void CAppUpdateSettings::SetForceUpdate(bool forced) {
    if (CAppSettings* record = record_()) {
        record->forceUpdate = forced ? 1 : 0;
    }
}

void CAppUpdateSettings::SetAutoUpdate(int value) {
    if (CAppSettings* record = record_()) {
        record->autoUpdate = value;
    }
}

}  // namespace update
