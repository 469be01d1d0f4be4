#pragma once
// The version manager: asks the catalogue for the newest program version,
// downloads its setup package into the version folder, verifies it and
// starts the setup program it holds. Windows come in through IUpdateUi
// (waiting dialog, main-window messages); the offer dialog and the start-up
// prompts are driven by the window layer, which calls IsNewer, Download,
// Install and IsPackageReady.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "catalogue/DownloadManager.h"
#include "catalogue/DownloadManagerListener.h"
#include "catalogue/SongItem.h"
#include "platform/thread/Event.h"
#include "update/InstallerLauncher.h"
#include "update/UpdateSettings.h"
#include "update/UpdateUi.h"

namespace update {

inline constexpr wchar_t kPackageName[] = L"Norvane_Karaoke_Setup.zip";
inline constexpr wchar_t kSetupName[] = L"Norvane_Karaoke_Setup.exe";
inline constexpr wchar_t kProgramVersion[] = L"0.38";
// Download result when the package failed verification.
inline constexpr int kResultHashMismatch = 6;

struct AppVersionOptions {
    std::wstring dataFolder;
    std::wstring programVersion = kProgramVersion;
    int versionWaitMs = 200000;
    int downloadWaitMs = 20000000;
};

class CAppVersion final : public IDownloadManagerListener {
  public:
    CAppVersion(IDownloadManager& manager, IUpdateSettings& settings, IUpdateUi& ui,
                IInstallerLauncher& launcher, AppVersionOptions options);
    ~CAppVersion() override;
    CAppVersion(const CAppVersion&) = delete;
    CAppVersion& operator=(const CAppVersion&) = delete;

    // Asks for the newest version (under the waiting dialog with
    // `showDialog`) and returns its text, empty when none was received.
    std::wstring FetchVersion(bool showDialog);
    // Whether an update is to be offered. Without `skipFetch` a version is
    // fetched first unless one was received; with `countDownload` a package
    // already downloaded for that version means no.
    bool IsNewer(bool skipFetch, bool countDownload);
    // Downloads and verifies the package under the waiting dialog; on
    // success asks the main window to install. True on success.
    bool Download();
    // Unpacks the package (once) and starts its setup program. True when it
    // was started: the program must then end.
    bool Install();
    // The package in the version folder is the newest version's.
    bool IsPackageReady() const;

    // The received version's texts for the offer dialog; empty without one.
    std::wstring VersionText() const;
    std::wstring Content() const;
    bool Forced() const;
    bool VersionReceived() const { return versionReceived_; }
    std::int64_t ProgramVersionNumber() const { return programNumber_; }

    const std::wstring& VersionFolder() const { return versionFolder_; }
    std::wstring PackagePath() const;
    std::wstring SetupPath() const;

    bool DownloadSucceeded() const { return downloadSucceeded_; }
    int DownloadResult() const { return downloadResult_; }

    void OnListDownloaded(int result, const std::wstring& name) override;
    void OnUpdateProgress(std::int64_t done, std::int64_t total) override;
    void OnUpdateDownloaded(int result, const std::wstring& url, const std::wstring& folder,
                            const std::wstring& file) override;

    // The waiting dialog's percentage for done of total bytes, or -1 when
    // nothing is to be shown (finished, or an unknown total).
    static int ProgressPercent(std::int64_t done, std::int64_t total);

  private:
    void RequestVersionOnce();
    void DownloadJob();
    bool VerifyPackage();

    IDownloadManager& manager_;
    IUpdateSettings& settings_;
    IUpdateUi& ui_;
    IInstallerLauncher& launcher_;
    AppVersionOptions options_;
    std::wstring versionFolder_;
    std::int64_t programNumber_ = 0;

    mutable std::mutex recordLock_;  // the record and the request name
    CVersionRecord record_;
    std::wstring requestName_;

    platform::Event versionEvent_;
    platform::Event downloadEvent_;
    // Set while no download job runs; a second caller waits on it, so that
    // it cannot take the download event from the job.
    platform::Event jobIdle_{platform::Event::Mode::ManualReset, true};
    std::atomic<bool> versionReceived_{false};
    std::atomic<bool> downloadSucceeded_{false};
    std::atomic<int> downloadResult_{0};
    std::atomic<bool> downloadRunning_{false};
};

}  // namespace update
