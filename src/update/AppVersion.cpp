#include "update/AppVersion.h"

#include <chrono>
#include <memory>
#include <utility>

#include "platform/folders/Folders.h"
#include "platform/text/Utf.h"
#include "update/PackageHash.h"
#include "update/Unzipper.h"
#include "update/VersionNumber.h"

namespace update {
namespace {
constexpr int kResultFailed = 2;
constexpr std::int64_t kProgressUnit = 1000;
constexpr int kHundred = 100;
constexpr int kStyleError = 3;
constexpr int kTypeClose = 0;
constexpr int kTypeYesNo = 52;
constexpr char kNotInstalled[] = "not installed: ";
// How long the version manager waits, when it goes, for a job to notice
// that its wait was ended (a package being hashed).
constexpr int kJobEndWaitMs = 30000;
// A job's state, shared between the job and the caller of RunJob.
constexpr int kJobPending = 0;
constexpr int kJobStarted = 1;
constexpr int kJobAbandoned = 2;

std::atomic<CAppVersion*> gVersionManager{nullptr};
}  // namespace

CAppVersion* GetVersionManager() {
    return gVersionManager.load();
}

void SetVersionManager(CAppVersion* manager) {
    gVersionManager.store(manager);
}

CAppVersion::CAppVersion(IDownloadManager& manager, IUpdateSettings& settings, IUpdateUi& ui,
                         IInstallerLauncher& launcher, AppVersionOptions options)
    : manager_(manager),
      settings_(settings),
      ui_(ui),
      launcher_(launcher),
      options_(std::move(options)),
      versionFolder_(platform::JoinPath(options_.dataFolder, L"Version") + L"/"),
      programNumber_(VersionNumber(options_.programVersion)) {
    platform::MakeWholePath(versionFolder_);
    manager_.AddListener(this);
}

CAppVersion::~CAppVersion() {
    StopVersionCheck();
    // Jobs still waiting end now; the ones still running are waited for.
    versionEvent_.Set();
    downloadEvent_.Set();
    jobIdle_.Set();
    {
        std::unique_lock lock(jobsLock_);
        jobsChanged_.wait_for(lock, std::chrono::milliseconds(kJobEndWaitMs),
                              [this] { return jobs_ == 0; });
    }
    if (attached_) {
        manager_.RemoveListener(this);
    }
    CAppVersion* self = this;
    gVersionManager.compare_exchange_strong(self, nullptr);
}

std::wstring CAppVersion::PackagePath() const {
    return versionFolder_ + kPackageName;
}

std::wstring CAppVersion::SetupPath() const {
    return versionFolder_ + kSetupName;
}

std::wstring CAppVersion::VersionText() const {
    std::lock_guard lock(recordLock_);
    return versionReceived_ ? record_.version : std::wstring();
}

std::wstring CAppVersion::Content() const {
    std::lock_guard lock(recordLock_);
    return versionReceived_ ? record_.content : std::wstring();
}

bool CAppVersion::Forced() const {
    std::lock_guard lock(recordLock_);
    return versionReceived_ && record_.forced;
}

// One request for a fresh answer and, when it was not answered at once, the
// wait for it and the parse of the now cached text. A cached answer is never
// taken: it would hide a version published since it was kept.
void CAppVersion::RequestVersionOnce(int waitMs) {
    versionEvent_.Reset();
    versionReceived_ = false;
    versionResult_ = kResultFailed;  // unless an answer says otherwise
    // The name of the answer is known before the request goes out, so that
    // an answer that arrives at once is not missed.
    std::wstring name;
    manager_.GetVersionCacheName(name);
    CVersionRecord record;
    {
        std::lock_guard lock(recordLock_);
        record_.version.clear();
        requestName_ = name;
        record = record_;
    }
    std::wstring fresh;  // an empty name asks the server
    bool received = manager_.RequestVersion(fresh, options_.programVersion, record, false);
    if (!received && !stopping_ && versionEvent_.Wait(waitMs) && versionReceived_ && !stopping_) {
        received = manager_.RequestVersion(name, options_.programVersion, record, false);
    }
    std::lock_guard lock(recordLock_);
    if (received) {
        record_ = record;
        versionResult_ = 0;
    }
    versionReceived_ = received;
}

bool CAppVersion::RunJob(std::wstring_view promptKey, bool progress, std::function<void()> job) {
    {
        std::lock_guard lock(jobsLock_);
        ++jobs_;
    }
    auto state = std::make_shared<std::atomic<int>>(kJobPending);
    ui_.RunWaiting(promptKey, progress, [this, state, job = std::move(job)] {
        int expected = kJobPending;
        if (state->compare_exchange_strong(expected, kJobStarted)) {
            job();
            EndJob();
        }
    });
    int expected = kJobPending;
    if (state->compare_exchange_strong(expected, kJobAbandoned)) {
        EndJob();  // the dialog never started it
        return false;
    }
    return true;
}

void CAppVersion::EndJob() {
    std::lock_guard lock(jobsLock_);
    --jobs_;
    jobsChanged_.notify_all();
}

std::wstring CAppVersion::FetchVersion(bool showDialog) {
    const auto fetch = [this] {
        if (VersionCheckRunning()) {
            checkIdle_.Wait(options_.versionWaitMs);  // its answer stands
        } else {
            RequestVersionOnce(options_.versionWaitMs);
        }
    };
    if (showDialog) {
        RunJob(L"ml_About_GetWebVersion", false, fetch);
    } else {
        fetch();
    }
    return VersionText();
}

// A running check may have heard back without having read the answer yet:
// its end is waited for (under the waiting dialog) rather than taken as no
// answer or asked for again.
void CAppVersion::EnsureVersion() {
    if (VersionCheckRunning()) {
        RunJob(L"ml_About_GetWebVersion", false,
               [this] { checkIdle_.Wait(options_.versionWaitMs); });
    } else if (!versionReceived_) {
        FetchVersion(true);
    }
}

void CAppVersion::StartVersionCheck() {
    {
        std::lock_guard lock(checkLock_);
        if (checkRunning_ || checkThread_.joinable() || stopping_) {
            return;  // one check per run
        }
        checkRunning_ = true;
        timerDue_ = false;
    }
    checkIdle_.Reset();
    checkThread_ = std::thread([this] { RunVersionCheck(); });
}

void CAppVersion::RunVersionCheck() {
    RequestVersionOnce(options_.versionWaitMs);
    bool announce = false;
    {
        std::lock_guard lock(checkLock_);
        checkRunning_ = false;
        announce = timerDue_;
        timerDue_ = false;
    }
    checkIdle_.Set();
    if (announce && !stopping_) {
        ui_.PostVersionChecked();
    }
}

bool CAppVersion::VersionCheckRunning() {
    std::lock_guard lock(checkLock_);
    return checkRunning_;
}

void CAppVersion::StopVersionCheck() {
    // Set before the event: a check that resets the event afterwards sees
    // the flag and does not wait.
    stopping_ = true;
    versionEvent_.Set();
    if (checkThread_.joinable()) {
        checkThread_.join();
    }
}

bool CAppVersion::IsNewer(bool skipFetch, bool countDownload) {
    if (!skipFetch) {
        EnsureVersion();
    }
    const std::int64_t newest = VersionNumber(VersionText());
    if (countDownload && VersionNumber(settings_.LastDownloadVersion()) >= newest) {
        return false;
    }
    return programNumber_ < newest;
}

void CAppVersion::OnVersionTimer() {
    {
        std::lock_guard lock(checkLock_);
        if (checkRunning_) {
            timerDue_ = true;  // the check's end announces its answer
            return;
        }
    }
    if (IsNewer(true, true)) {
        OfferUpdate();
    }
}

CAppVersion::CheckResult CAppVersion::CheckNow() {
    EnsureVersion();
    // Without an answer (or with one that named no version) the program's
    // version must not be called the newest.
    if (!versionReceived_ || VersionText().empty()) {
        return CheckResult::NoAnswer;
    }
    if (VersionNumber(VersionText()) <= programNumber_) {
        return CheckResult::Current;
    }
    OfferUpdate();
    return CheckResult::Offered;
}

void CAppVersion::OfferUpdate() {
    const bool forced = Forced();
    const int answer = ui_.ShowUpdateOffer(VersionText(), Content(), forced);
    // A forced offer shows only a close button, so it is taken however the
    // dialog ends; otherwise only "yes" goes on.
    if (!forced && answer != kAnswerYes) {
        return;
    }
    if (IsPackageReady()) {
        ui_.PostInstall();
    } else {
        Download();
    }
}

bool CAppVersion::CheckAtStart() {
    const std::wstring failure = TakeInstallFailure();
    const std::int64_t downloaded = VersionNumber(settings_.LastDownloadVersion());
    const bool newerPackage = programNumber_ < downloaded && platform::FileExists(PackagePath());
    if (newerPackage) {
        RequestVersionOnce(options_.startVersionWaitMs);
    }
    // A downloaded package newer than the program and not older than what
    // the server offers now (when it answered).
    const bool pending = newerPackage && downloaded >= VersionNumber(VersionText());
    if (pending && !failure.empty()) {
        // The setup program could not install it last time; starting it
        // again at once would only end the program again.
        ui_.ShowMessage(kStyleError, L"ml_About_Install_Failed", failure, kTypeClose);
        return false;
    }
    if (pending) {
        if (settings_.ForceUpdate()) {
            ui_.ShowMessage(kStyleError, L"ml_About_Install_Force", L"", kTypeClose);
        } else if (ui_.ShowMessage(kStyleError, L"ml_About_Install_Prompt", L"", kTypeYesNo) ==
                   kAnswerNo) {
            return false;  // the package stays for the next start
        }
        if (Install()) {
            return true;
        }
    }
    ClearVersionFolder(false);
    return false;
}

std::wstring CAppVersion::TakeInstallFailure() {
    const std::wstring path = versionFolder_ + kInstallResultName;
    std::string text;
    if (!platform::ReadWholeFile(path, text)) {
        return {};
    }
    platform::DeleteFile(path);
    std::wstring reason;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        if (line.rfind(kNotInstalled, 0) == 0) {
            reason = platform::FromUtf8(line.substr(sizeof kNotInstalled - 1));
        } else if (line.rfind("installed ", 0) == 0) {
            reason.clear();  // a later attempt succeeded
        }
        start = end + 1;
    }
    return reason;
}

void CAppVersion::ClearVersionFolder(bool keepPackage) {
    for (const platform::FoundFile& entry : platform::FindFiles(versionFolder_, L"*")) {
        if (keepPackage && entry.name == kPackageName) {
            continue;
        }
        const std::wstring path = versionFolder_ + entry.name;
        if (entry.isFolder) {
            platform::DeleteFolderTree(path);
        } else {
            platform::DeleteFile(path);
        }
    }
}

bool CAppVersion::IsPackageReady() const {
    const std::int64_t newest = VersionNumber(VersionText());
    return newest != 0 && newest == VersionNumber(settings_.LastDownloadVersion()) &&
           platform::FileExists(PackagePath());
}

bool CAppVersion::Download() {
    const std::int64_t newest = VersionNumber(VersionText());
    if (newest != 0 && VersionNumber(settings_.LastDownloadVersion()) >= newest &&
        platform::FileExists(PackagePath())) {
        ui_.PostInstall();
        return true;
    }
    if (downloadRunning_.exchange(true)) {
        // Another caller's download: wait for it under the dialog.
        RunJob(L"ml_About_DownloadVersion", true,
               [this] { jobIdle_.Wait(options_.downloadWaitMs); });
        return downloadSucceeded_;
    }
    jobIdle_.Reset();
    failureTurns_ = 0;
    CVersionRecord record;
    {
        std::lock_guard lock(recordLock_);
        record = record_;
    }
    if (!RunJob(L"ml_About_DownloadVersion", true, [this, record] { DownloadJob(record); })) {
        // No waiting dialog could be shown: nothing was downloaded.
        downloadSucceeded_ = false;
        downloadResult_ = kResultFailed;
        downloadRunning_ = false;
        jobIdle_.Set();
        ui_.PostDownloadFailed(downloadResult_);
        return false;
    }
    if (TakeFailureTurn()) {
        ui_.PostDownloadFailed(downloadResult_);
    }
    if (downloadSucceeded_) {
        // The settings belong to this (the user-interface) thread.
        settings_.SetLastDownloadVersion(record.version);
        settings_.SetForceUpdate(record.forced);
        ui_.PostInstall();
    }
    return downloadSucceeded_;
}

void CAppVersion::DownloadJob(const CVersionRecord& record) {
    downloadEvent_.Reset();
    downloadSucceeded_ = false;
    // A refused or timed-out download must not report an earlier success.
    downloadResult_ = kResultFailed;
    std::wstring fileName = kPackageName;
    // The flag after the reset: an end that set the event before it is not
    // missed (the manager then waits for this job no longer than it must).
    if (manager_.DownloadUpdatePackage(record.packageUrl, versionFolder_, fileName) && !stopping_) {
        downloadEvent_.Wait(options_.downloadWaitMs);
    }
    if (downloadResult_ == 0 && !VerifyPackage(record.packageHash)) {
        downloadResult_ = kResultHashMismatch;
    }
    if (downloadResult_ == 0) {
        // A setup program unpacked from an older package must not be
        // started for this one, nor its files installed with it.
        ClearVersionFolder(true);
        downloadSucceeded_ = true;
    }
    if (TakeFailureTurn()) {
        ui_.PostDownloadFailed(downloadResult_);  // the dialog left before the job ended
    }
    downloadRunning_ = false;
    jobIdle_.Set();
}

// A failed download is told once both its job and its waiting dialog have
// ended, by whichever ends last: a message box opened while the dialog still
// runs would be nested in its modal loop and closed with it at once.
bool CAppVersion::TakeFailureTurn() {
    return failureTurns_.fetch_add(1) == 1 && !downloadSucceeded_;
}

// A package without an announced hash, or with a different one, is deleted.
bool CAppVersion::VerifyPackage(const std::wstring& announced) {
    if (PackageMatches(PackagePath(), announced)) {
        return true;
    }
    platform::DeleteFile(PackagePath());
    return false;
}

bool CAppVersion::Install() {
    if (!platform::FileExists(PackagePath())) {
        return false;
    }
    if (!platform::FileExists(SetupPath())) {
        ClearVersionFolder(true);  // nothing half unpacked is installed
        CUnzipper unzipper;
        if (!unzipper.Unzip(PackagePath(), versionFolder_)) {
            return false;
        }
    }
    if (!platform::FileExists(SetupPath())) {
        return false;
    }
    settings_.SetAutoUpdate(1);
    return launcher_.Start(SetupPath());
}

void CAppVersion::OnListDownloaded(int result, const std::wstring& name) {
    {
        std::lock_guard lock(recordLock_);
        if (name != requestName_ || requestName_.empty()) {
            return;
        }
    }
    versionResult_ = result;
    versionReceived_ = result == 0;
    versionEvent_.Set();
}

int CAppVersion::ProgressPercent(std::int64_t done, std::int64_t total) {
    if (total <= 0 || done < 0 || done >= total) {
        return -1;
    }
    // Whole kilobytes keep the product small for large packages; a total
    // under one kilobyte is counted in bytes (it would divide by zero).
    if (total < kProgressUnit) {
        return static_cast<int>(done * kHundred / total);
    }
    return static_cast<int>((done / kProgressUnit) * kHundred / (total / kProgressUnit));
}

void CAppVersion::OnUpdateProgress(std::int64_t done, std::int64_t total) {
    const int percent = ProgressPercent(done, total);
    if (percent >= 0) {
        ui_.PostProgress(percent);
    }
}

void CAppVersion::OnUpdateDownloaded(int result, const std::wstring& /*url*/,
                                     const std::wstring& /*folder*/, const std::wstring& /*file*/) {
    downloadResult_ = result;
    downloadEvent_.Set();
}

}  // namespace update
