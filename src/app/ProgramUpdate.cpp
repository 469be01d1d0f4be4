/*
 * Wires the self-update objects together. The settings, the windowless message-box interface, the
 * relay and the setup launcher are built from the application object in member order. The version
 * manager is built last from them and handed to update::SetVersionManager. The destructor drops it
 * before the members it refers to.
 */
#include "app/ProgramUpdate.h"

#include <iostream>

#include "app/MainApp.h"
#include "catalogue/DownloadManager.h"
#include "platform/process/ChildProcess.h"
#include "update/ProgramVersion.h"

namespace {
// Collects the version manager's options: the data folder, and the version read from the program
// folder.
update::AppVersionOptions OptionsOf(const CMainApp& app) {
    update::AppVersionOptions options;
    options.dataFolder = app.DataFolder();
    options.programVersion = update::ReadProgramVersion(app.ProgramFolder());
    return options;
}
}  // namespace

CProgramUpdate::CProgramUpdate(CMainApp& app, IDownloadManager& manager)
    : manager_(manager),
      settings_([&app] { return app.Settings(); }),
      windowless_(
          std::cerr, [&app](const std::wstring& key) { return app.LookUpText(key); },
          [&app](int style, const std::wstring& text1, const std::wstring& text2, int type) {
              return app.ShowMessageBox(style, text1, text2, type);
          },
          update::kAnswerNo),
      relay_(windowless_),
      launcher_(app.ProgramFolder(), platform::CurrentProcessId()),
      version_(std::make_unique<update::CAppVersion>(manager, settings_, relay_, launcher_,
                                                     OptionsOf(app))) {
    update::SetVersionManager(version_.get());
}

CProgramUpdate::~CProgramUpdate() {
    // The main window's exit releases the catalogue client before the
    // shut-down destroys the version manager.
    if (PeekDownloadManager() != &manager_) {
        version_->DetachFromManager();
    }
    version_.reset();
}
