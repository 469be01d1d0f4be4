#pragma once
// A catalogue client that answers the version request and the package
// download from memory, on its own thread like the real one, and records
// what the version manager asked. The settings, user interface and
// launcher fakes record what they were told.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/DownloadManager.h"
#include "platform/thread/Event.h"
#include "update/InstallerLauncher.h"
#include "update/UpdateSettings.h"
#include "update/UpdateUi.h"

namespace update_test {

class FakeCatalogue final : public IDownloadManager {
  public:
    ~FakeCatalogue() override;

    // The version answer; nullopt: the request never ends.
    std::optional<std::string> answer;
    bool answerCached = false;  // answered at once from the cache
    int versionResult = 0;      // result of the request when not cached
    // A slow server: the answer waits until ReleaseAnswer.
    bool holdAnswer = false;
    void ReleaseAnswer() { release_.Set(); }
    // The package download: refused, or written and reported with `result`.
    bool refuseDownload = false;
    // The download is queued but never reported.
    bool silentDownload = false;
    int downloadResult = 0;
    std::string package;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    std::atomic<int> versionRequests{0};
    std::wstring downloadUrl;

    void AddListener(IDownloadManagerListener* listener) override;
    void RemoveListener(IDownloadManagerListener* listener) override;
    void GetVersionCacheName(std::wstring& name) override { name = L"checkversion.jsn"; }
    bool RequestVersion(std::wstring& name, const std::wstring& currentVersion,
                        CVersionRecord& record, bool force) override;
    bool DownloadUpdatePackage(const std::wstring& url, const std::wstring& folder,
                               std::wstring& fileName) override;

    // Unused by the version manager.
    void GetSongListCacheName(std::wstring&, int, int, int) override {}
    bool RequestSongList(std::wstring&, int, int, int, std::vector<CSongItem>&, bool&,
                         bool) override {
        return false;
    }
    void GetTypeGroupCacheName(std::wstring&) override {}
    bool RequestTypeGroup(std::wstring&, int, std::vector<CSongTypeEntry>&, bool) override {
        return false;
    }
    void GetSongsByTypeCacheName(std::wstring&, int, int, int) override {}
    bool RequestSongsByType(std::wstring&, int, int, int, std::vector<CSongItem>&, bool&,
                            bool) override {
        return false;
    }
    void GetSingerSongsCacheName(std::wstring&, int, int, const std::wstring&) override {}
    bool RequestSingerSongs(std::wstring&, int, int, const std::wstring&, std::vector<CSongItem>&,
                            bool&, bool) override {
        return false;
    }
    void GetSearchResultCacheName(std::wstring&, int, int, const std::wstring&) override {}
    bool RequestSearchResult(std::wstring&, int, int, const std::wstring&, std::vector<CSongItem>&,
                             bool&, bool) override {
        return false;
    }
    void GetSearchWordsCacheName(std::wstring&, int, int, const std::wstring&) override {}
    bool RequestSearchWords(std::wstring&, int, int, const std::wstring&,
                            std::vector<std::wstring>&, bool&, bool) override {
        return false;
    }
    bool GetDownloadedSongs(int, int, std::vector<CSongItem>&, bool&) override { return false; }
    bool FindDownloadedSong(const std::wstring&, CSongItem&) override { return false; }
    bool SearchDownloadedSongs(int, int, const std::wstring&, std::vector<CSongItem>&,
                               bool&) override {
        return false;
    }
    bool DownloadSong(const CSongItem&) override { return false; }
    bool CancelSongDownload(const CSongItem&) override { return false; }
    bool DeleteDownloadedSong(const CSongItem&, bool) override { return false; }
    bool GetPerformances(int, int, std::vector<CSongItem>&, bool&) override { return false; }
    bool DeletePerformance(const CSongItem&) override { return false; }
    void ClearListCache() override {}
    bool IsSongDownloadBusy() override { return false; }
    void ReleaseInstance() override {}

  private:
    void Join();
    std::mutex lock_;
    IDownloadManagerListener* listener_ = nullptr;
    std::atomic<bool> answered_{false};  // the answer is in the "cache"
    platform::Event release_{platform::Event::Mode::ManualReset};
    std::thread worker_;
};

class FakeSettings final : public update::IUpdateSettings {
  public:
    std::wstring lastDownload;
    bool forced = false;
    int autoUpdate = 0;
    std::wstring LastDownloadVersion() const override { return lastDownload; }
    void SetLastDownloadVersion(const std::wstring& v) override { lastDownload = v; }
    bool ForceUpdate() const override { return forced; }
    void SetForceUpdate(bool f) override { forced = f; }
    void SetAutoUpdate(int v) override { autoUpdate = v; }
};

class FakeUi final : public update::IUpdateUi {
  public:
    // How the waiting dialog treats its job: runs it to its end on a
    // worker; never starts it (the dialog could not be shown); or returns
    // at once while it runs (the dialog closed under it).
    enum class JobMode { Run, Skip, Leave };
    JobMode jobMode = JobMode::Run;
    ~FakeUi() override;
    std::vector<std::wstring> prompts;
    std::vector<int> percents;
    int installs = 0;
    std::vector<int> failures;
    void RunWaiting(std::wstring_view promptKey, bool progress,
                    const std::function<void()>& job) override;
    void PostProgress(int percent) override;
    void PostInstall() override { ++installs; }
    void PostDownloadFailed(int result) override {
        failuresWhileWaiting += waiting_ ? 1 : 0;
        failures.push_back(result);
    }
    std::atomic<int> versionChecks{0};
    void PostVersionChecked() override { ++versionChecks; }
    // Failures reported while a waiting dialog still ran its job: a message
    // box opened then would be closed with the dialog.
    std::atomic<int> failuresWhileWaiting{0};

    // The offers shown ("<version>|<content>|forced or asked") and the
    // answer each gets.
    std::vector<std::wstring> offers;
    int offerAnswer = update::kAnswerYes;
    std::function<void()> whileOffering;  // runs while the offer is shown
    int ShowUpdateOffer(std::wstring_view version, std::wstring_view content, bool forced) override;
    // The message boxes shown ("<style>|<key>|<detail>|<type>") and the
    // answer each gets.
    std::vector<std::wstring> messages;
    int messageAnswer = update::kAnswerClose;
    int ShowMessage(int style, std::wstring_view textKey, std::wstring_view detail,
                    int type) override;

  private:
    std::atomic<bool> waiting_{false};

    std::mutex lock_;
    std::vector<std::thread> left_;
};

class FakeLauncher final : public update::IInstallerLauncher {
  public:
    std::vector<std::wstring> started;
    bool Start(const std::wstring& path) override {
        started.push_back(path);
        return true;
    }
};

}  // namespace update_test
