#pragma once
// The self-update's user interface while the main window runs: the install
// and failure requests are posted to the main window (messages 1136 and
// 1135, by window id), the download runs under the waiting dialog in
// progress mode, whose worker receives the percentages (message 13367), the offer is the markup
// dialog "DialogVersionUpdate" at 360, 185 from the main window's corner,
// and message boxes go through the application object.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/UiTypes.h"
#include "update/UpdateUi.h"

class CMainApp;
class CWaitingWorker;
namespace platform {
class UiLoop;
}

class CMainWindowUpdateUi final : public update::IUpdateUi {
  public:
    // Offsets of the offer from the main window's top-left.
    static constexpr int kOfferX = 360;
    static constexpr int kOfferY = 185;
    static constexpr const wchar_t* kOfferDocument = L"DialogVersionUpdate";
    // The dialog's buttons: close only, or yes and no.
    static constexpr int kTypeClose = 0;
    static constexpr int kTypeYesNo = 4;

    // setText writes a dictionary entry (the offer's message type).
    CMainWindowUpdateUi(platform::UiLoop& loop, platform::WindowId mainWindow, CMainApp& app,
                        std::function<void(const std::wstring&, const std::wstring&)> setText);

    void RunWaiting(std::wstring_view promptKey, bool progress,
                    const std::function<void()>& job) override;
    void PostProgress(int percent) override;
    void PostInstall() override;
    void PostDownloadFailed(int result) override;
    void PostVersionChecked() override;
    int ShowUpdateOffer(std::wstring_view version, std::wstring_view content, bool forced) override;
    int ShowMessage(int style, std::wstring_view textKey, std::wstring_view detail,
                    int type) override;

  private:
    platform::UiLoop& loop_;
    platform::WindowId mainWindow_;
    CMainApp& app_;
    std::function<void(const std::wstring&, const std::wstring&)> setText_;
    // The worker of the waiting dialog now running a job, for the
    // percentages; it stays valid while its job runs. Shared with the job,
    // which can outlive this object when the dialog is closed under it.
    std::shared_ptr<std::atomic<CWaitingWorker*>> worker_ =
        std::make_shared<std::atomic<CWaitingWorker*>>(nullptr);
};
