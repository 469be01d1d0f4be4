#pragma once
// The settings record as the page handlers read it (the tray setting, the
// window transparency): the program installs its record while the main
// window runs; without one the defaults hold.
class CAppSettings;

class CPageSettings {
  public:
    static void Install(CAppSettings* settings);
    static CAppSettings* Get();
    // "SystemTray" is non-zero: closing hides the window instead of exiting.
    static bool TrayEnabled();
    // "UITransparent", the window transparency in percent.
    static int Transparency();
};
