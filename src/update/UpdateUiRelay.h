#pragma once
// The user interface the program gives its version manager: the main
// window's while one is attached, else the windowless one. The main window
// attaches its own IUpdateUi when it opens and detaches it (null) before it
// goes; what it attaches must stay callable until it is detached, and its
// Post... calls must reach the window by id.
#include <atomic>

#include "update/UpdateUi.h"

namespace update {

class CUpdateUiRelay final : public IUpdateUi {
  public:
    explicit CUpdateUiRelay(IUpdateUi& windowless) : windowless_(windowless) {}

    void Attach(IUpdateUi* window) { window_ = window; }

    void RunWaiting(std::wstring_view promptKey, bool progress,
                    const std::function<void()>& job) override {
        Current().RunWaiting(promptKey, progress, job);
    }
    void PostProgress(int percent) override { Current().PostProgress(percent); }
    void PostInstall() override { Current().PostInstall(); }
    void PostDownloadFailed(int result) override { Current().PostDownloadFailed(result); }
    void PostVersionChecked() override { Current().PostVersionChecked(); }
    int ShowUpdateOffer(std::wstring_view version, std::wstring_view content,
                        bool forced) override {
        return Current().ShowUpdateOffer(version, content, forced);
    }
    int ShowMessage(int style, std::wstring_view textKey, std::wstring_view detail,
                    int type) override {
        return Current().ShowMessage(style, textKey, detail, type);
    }

  private:
    IUpdateUi& Current() {
        IUpdateUi* window = window_;
        return window != nullptr ? *window : windowless_;
    }

    IUpdateUi& windowless_;
    std::atomic<IUpdateUi*> window_{nullptr};
};

}  // namespace update
