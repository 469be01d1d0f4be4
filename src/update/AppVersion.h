#pragma once
// The version manager: asks the catalogue for the newest program version,
// offers it, downloads its setup package into the version folder, verifies
// it and starts the setup program it holds. Windows come in through
// IUpdateUi (offer dialog, message boxes, waiting dialog, main-window
// messages). The main window calls OnVersionTimer when its timer 1234
// fires and Install when message 1136 arrives (posting its exit command
// 32888 when Install returns true); start-up calls CheckAtStart.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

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
// Written beside the setup program for it: where the running program lives.
inline constexpr wchar_t kInstallTargetName[] = L"InstallTarget.txt";
// Written by the setup program: what it did ("installed ...", "not
// installed: <why>", "restarted <pid>"), one line each.
inline constexpr wchar_t kInstallResultName[] = L"InstallResult.txt";
// Download result when the package failed verification.
inline constexpr int kResultHashMismatch = 6;

struct AppVersionOptions {
    std::wstring dataFolder;
    std::wstring programVersion = kProgramVersion;
    int versionWaitMs = 200000;
    // The start-up's wait for the answer when a downloaded package waits to
    // be installed (without a pending package the start-up does not ask).
    int startVersionWaitMs = 5000;
    int downloadWaitMs = 20000000;
};

class CAppVersion final : public IDownloadManagerListener {
  public:
    CAppVersion(IDownloadManager& manager, IUpdateSettings& settings, IUpdateUi& ui,
                IInstallerLauncher& launcher, AppVersionOptions options);
    ~CAppVersion() override;
    CAppVersion(const CAppVersion&) = delete;
    CAppVersion& operator=(const CAppVersion&) = delete;

    // The start-up check: installs a downloaded package that is newer than
    // the program (asking first unless it is forced), or clears the version
    // folder. True when a setup program was started: the program must end.
    // The newest version is asked for only when such a package is there,
    // and waited for briefly: a package the server has since replaced is
    // dropped, and without an answer the (verified) package is installed.
    bool CheckAtStart();
    // Asks for the newest version on a thread of its own, so that neither
    // the start-up nor the window waits for the server. When the main
    // window's timer fires before the answer, the answer is announced with
    // IUpdateUi::PostVersionChecked and the window calls OnVersionTimer
    // again.
    void StartVersionCheck();
    // Ends the check started above (its wait for the answer) and waits for
    // its thread; afterwards nothing of it reaches the catalogue client.
    void StopVersionCheck();
    // True while the thread of StartVersionCheck asks; a fetch then waits
    // for its answer instead of asking a second time.
    bool VersionCheckRunning();
    // The main window's timer: offers the received version when it is newer
    // and not downloaded yet; while the check still runs, the offer waits
    // for its answer.
    void OnVersionTimer();
    // What "check now" found: a newer version (offered), none newer than
    // the program, or no answer from the server (VersionResult says why).
    enum class CheckResult { Offered, Current, NoAnswer };
    // The About page's "check now": fetches a version (under the waiting
    // dialog) unless one was received, and offers it when it is newer than
    // the program.
    CheckResult CheckNow();
    // The result code of the last version request: 0 when answered, else
    // the transfer's failure (2 when it did not end in time).
    int VersionResult() const { return versionResult_; }
    // Shows the offer and, on consent (always for a forced update), asks the
    // main window to install a package that is ready, or downloads it.
    void OfferUpdate();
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
    const std::wstring& ProgramVersion() const { return options_.programVersion; }

    const std::wstring& VersionFolder() const { return versionFolder_; }
    std::wstring PackagePath() const;
    std::wstring SetupPath() const;

    bool DownloadSucceeded() const { return downloadSucceeded_; }
    int DownloadResult() const { return downloadResult_; }

    // The catalogue client has gone (released by the main window's exit):
    // it must not be told to forget this listener any more.
    void DetachFromManager() { attached_ = false; }

    void OnListDownloaded(int result, const std::wstring& name) override;
    void OnUpdateProgress(std::int64_t done, std::int64_t total) override;
    void OnUpdateDownloaded(int result, const std::wstring& url, const std::wstring& folder,
                            const std::wstring& file) override;

    // The waiting dialog's percentage for done of total bytes, or -1 when
    // nothing is to be shown (finished, or an unknown total).
    static int ProgressPercent(std::int64_t done, std::int64_t total);

  private:
    // Runs `job` under the waiting dialog. The dialog can return before the
    // job has ended (the main window closes it when the program ends), so a
    // job uses only what it owns and this object, which waits for its jobs
    // when it goes; a job the dialog never started does not run later.
    // False when the dialog did not start the job.
    bool RunJob(std::wstring_view promptKey, bool progress, std::function<void()> job);
    void EndJob();
    void RequestVersionOnce(int waitMs);
    void RunVersionCheck();
    // A version for CheckNow and IsNewer: the running check's, the one
    // received, or a fetch.
    void EnsureVersion();
    // Downloads and verifies the package of `record` (the version being
    // downloaded, which a new fetch cannot change under the job).
    void DownloadJob(const CVersionRecord& record);
    bool VerifyPackage(const std::wstring& announced);
    bool TakeFailureTurn();
    // Deletes what is in the version folder, except the package with
    // `keepPackage`.
    void ClearVersionFolder(bool keepPackage);
    // The setup program's report of an install it could not do (its reason),
    // read once; empty when there is none.
    std::wstring TakeInstallFailure();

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
    std::atomic<int> versionResult_{0};
    std::atomic<bool> downloadSucceeded_{false};
    std::atomic<int> downloadResult_{0};
    std::atomic<bool> downloadRunning_{false};
    std::atomic<int> failureTurns_{0};  // the job's end and its dialog's
    std::atomic<bool> attached_{true};
    std::mutex jobsLock_;
    std::condition_variable jobsChanged_;
    int jobs_ = 0;  // jobs handed to the waiting dialog and not ended

    std::mutex checkLock_;  // the two flags below
    bool checkRunning_ = false;
    bool timerDue_ = false;  // the timer fired while the check ran
    platform::Event checkIdle_{platform::Event::Mode::ManualReset, true};
    std::atomic<bool> stopping_{false};
    std::thread checkThread_;
};

// The program's version manager, for the windows that call it (the main
// window, the About page); null when there is none.
CAppVersion* GetVersionManager();
void SetVersionManager(CAppVersion* manager);

}  // namespace update
