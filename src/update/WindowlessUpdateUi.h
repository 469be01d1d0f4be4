#pragma once
// The self-update's user interface where there are no windows (vokari-cli,
// or the program before its main window exists): the waiting dialog's job
// runs on a worker thread while its prompt and percentages are written to a
// stream, the offer is answered by a fixed choice, message boxes go to the
// given function, and a request to install is kept for the caller, who acts
// as the main window would on message 1136.
#include <atomic>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>

#include "update/UpdateUi.h"

namespace update {

class CWindowlessUpdateUi final : public IUpdateUi {
  public:
    using LookUp = std::function<std::wstring(const std::wstring& key)>;
    using MessageBox = std::function<int(int style, const std::wstring& text1,
                                         const std::wstring& text2, int type)>;

    // offerAnswer: what the offer of an update that is not forced answers.
    CWindowlessUpdateUi(std::ostream& out, LookUp lookUp, MessageBox messageBox, int offerAnswer);

    void RunWaiting(std::wstring_view promptKey, bool progress,
                    const std::function<void()>& job) override;
    void PostProgress(int percent) override;
    void PostInstall() override { installRequested_ = true; }
    void PostDownloadFailed(int result) override;
    // Without a window there is no timer waiting for the answer.
    void PostVersionChecked() override {}
    int ShowUpdateOffer(std::wstring_view version, std::wstring_view content, bool forced) override;
    int ShowMessage(int style, std::wstring_view textKey, std::wstring_view detail,
                    int type) override;

    // Whether an install was asked for since the last call.
    bool TakeInstallRequest() { return installRequested_.exchange(false); }
    // The result code of the last failed download, 0 when none failed.
    int LastFailure() const { return lastFailure_; }

  private:
    void Write(const std::wstring& line);

    std::ostream& out_;
    LookUp lookUp_;
    MessageBox messageBox_;
    int offerAnswer_;
    std::mutex outLock_;
    int lastPercent_ = -1;
    std::atomic<bool> installRequested_{false};
    std::atomic<int> lastFailure_{0};
};

}  // namespace update
