#pragma once
// The program's self-update: the version manager over the process's
// catalogue client and settings record, with the windowless user interface
// (message boxes through the application object) until the main window
// attaches its own to Relay(). The setup program it starts is told to
// replace this program's folder and to wait for this process.
#include <memory>

#include "update/AppUpdateSettings.h"
#include "update/AppVersion.h"
#include "update/SetupLauncher.h"
#include "update/UpdateUiRelay.h"
#include "update/WindowlessUpdateUi.h"

class CMainApp;
class IDownloadManager;

class CProgramUpdate {
  public:
    CProgramUpdate(CMainApp& app, IDownloadManager& manager);
    ~CProgramUpdate();
    CProgramUpdate(const CProgramUpdate&) = delete;
    CProgramUpdate& operator=(const CProgramUpdate&) = delete;

    update::CAppVersion& Manager() { return *version_; }
    update::CUpdateUiRelay& Relay() { return relay_; }

  private:
    IDownloadManager& manager_;
    update::CAppUpdateSettings settings_;
    update::CWindowlessUpdateUi windowless_;
    update::CUpdateUiRelay relay_;
    update::CSetupLauncher launcher_;
    std::unique_ptr<update::CAppVersion> version_;
};
