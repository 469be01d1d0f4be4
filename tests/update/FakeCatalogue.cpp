/*
 * Answers the version manager's catalogue requests from fields a test sets. Uncached version
 * answers and package downloads are delivered on one worker thread, which calls the single
 * registered listener while holding lock_. Each new worker first joins the previous one, so at
 * most one runs at a time. The fake user interface records prompts, progress, offers and messages,
 * and treats each waiting job in one of three ways.
 */
#include "update/FakeCatalogue.h"

#include "catalogue/CatalogueJson.h"
#include "support/ByteFiles.h"

namespace update_test {

// Setting release_ first lets a worker held by holdAnswer finish, so the join cannot block
// forever.
FakeCatalogue::~FakeCatalogue() {
    release_.Set();
    Join();
}

void FakeCatalogue::Join() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

void FakeCatalogue::AddListener(IDownloadManagerListener* listener) {
    std::lock_guard lock(lock_);
    listener_ = listener;
}

void FakeCatalogue::RemoveListener(IDownloadManagerListener* /*listener*/) {
    // Joins before taking lock_, because the worker holds lock_ while it calls the listener; once
    // the join returns, no callback can reach the listener being removed.
    Join();
    std::lock_guard lock(lock_);
    listener_ = nullptr;
}

// Like the real client: a cached answer is parsed at once (a malformed one
// leaves the record as it was); otherwise the request goes to a worker that
// reports its end to the listeners.
bool FakeCatalogue::RequestVersion(std::wstring& name, const std::wstring& /*currentVersion*/,
                                   CVersionRecord& record, bool /*force*/) {
    ++versionRequests;
    GetVersionCacheName(name);
    // After a worker has reported success, later requests read the answer as if it were cached. If
    // the answer was reset, value_or("") hands the parser a malformed text, which leaves the
    // record as it was.
    if (answerCached || answered_) {
        catalogue::ParseVersion(answer.value_or(""), record);
        return true;
    }
    // With no answer the request returns false and starts no worker, so no report ever comes.
    if (!answer) {
        return false;
    }
    Join();
    worker_ = std::thread([this, name] {
        if (holdAnswer) {
            release_.Wait();
        }
        std::lock_guard lock(lock_);
        // Only result 0 makes later requests parse the answer; any other result leaves them going
        // to a new worker.
        answered_ = versionResult == 0;
        if (listener_ != nullptr) {
            listener_->OnListDownloaded(versionResult, name);
        }
    });
    return false;
}

bool FakeCatalogue::DownloadUpdatePackage(const std::wstring& url, const std::wstring& folder,
                                          std::wstring& fileName) {
    downloadUrl = url;
    if (refuseDownload) {
        return false;
    }
    // The download is accepted but nothing is written or reported.
    if (silentDownload) {
        return true;
    }
    const std::filesystem::path path = std::filesystem::path(folder) / fileName;
    Join();
    // The worker writes package_ to folder/fileName and replays each progress pair. It then
    // reports downloadResult, all while holding lock_.
    worker_ = std::thread([this, path] {
        std::lock_guard lock(lock_);
        testing_support::WriteText(path, package);
        for (const auto& [done, total] : progress) {
            if (listener_ != nullptr) {
                listener_->OnUpdateProgress(done, total);
            }
        }
        if (listener_ != nullptr) {
            listener_->OnUpdateDownloaded(downloadResult, L"", L"", L"");
        }
    });
    return true;
}

void FakeUi::RunWaiting(std::wstring_view promptKey, bool /*progress*/,
                        const std::function<void()>& job) {
    {
        std::lock_guard lock(lock_);
        prompts.emplace_back(promptKey);
    }
    switch (jobMode) {
        case JobMode::Run:
            // waiting_ marks failures posted while the job runs. Joining at once keeps the job on
            // another thread, yet finishes it before RunWaiting returns.
            waiting_ = true;
            std::thread(job).join();  // on a worker, as the waiting dialog does
            waiting_ = false;
            break;
        case JobMode::Skip:
            break;
        case JobMode::Leave: {
            std::lock_guard lock(lock_);
            // Constructs a thread that runs the job while RunWaiting returns at once; the
            // destructor joins every such thread.
            left_.emplace_back(job);
            break;
        }
    }
}

FakeUi::~FakeUi() {
    for (std::thread& t : left_) {
        t.join();
    }
}

int FakeUi::ShowUpdateOffer(std::wstring_view version, std::wstring_view content, bool forced) {
    // The hook runs before this offer is added to offers.
    if (whileOffering) {
        whileOffering();
    }
    offers.push_back(std::wstring(version) + L"|" + std::wstring(content) + L"|" +
                     (forced ? L"forced" : L"asked"));
    return offerAnswer;
}

int FakeUi::ShowMessage(int style, std::wstring_view textKey, std::wstring_view detail, int type) {
    messages.push_back(std::to_wstring(style) + L"|" + std::wstring(textKey) + L"|" +
                       std::wstring(detail) + L"|" + std::to_wstring(type));
    return messageAnswer;
}

void FakeUi::PostProgress(int percent) {
    std::lock_guard lock(lock_);
    percents.push_back(percent);
}

}  // namespace update_test
