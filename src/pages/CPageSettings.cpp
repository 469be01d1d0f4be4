/*
 * Keeps one process-wide settings pointer in a function-local static; until one is installed,
 * TrayEnabled gives false and Transparency gives 0.
 */
#include "pages/CPageSettings.h"

#include "app/startup/AppSettings.h"

namespace {
CAppSettings*& Slot() {
    static CAppSettings* settings = nullptr;
    return settings;
}
}  // namespace

void CPageSettings::Install(CAppSettings* settings) {
    Slot() = settings;
}

CAppSettings* CPageSettings::Get() {
    return Slot();
}

bool CPageSettings::TrayEnabled() {
    return Slot() && Slot()->systemTray != 0;
}

int CPageSettings::Transparency() {
    return Slot() ? Slot()->uiTransparent : 0;
}
