#pragma once
// The waiting dialog: a borderless skinned dialog with an animation and a
// prompt, or with a progress bar and a percentage, that runs one job on a
// worker thread and closes itself with the job's result (1 success, 2
// failure). Escape closes the one with a bar with 2, cancelling its job. The main window closes it
// like its other dialogs; it then cancels the job and waits a moment for the worker, which from
// then on posts nothing and must not touch the dialog.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "pages/CWaitingWorker.h"
#include "ui/controls/CUIDialog.h"

class CxSkinSlider;
class CxSkinStatic2;

class CWaitingDialog : public CUIDialog {
  public:
    // Posted to itself at initialisation: start the animation.
    static constexpr std::uint32_t kStartAnimation = 2024;
    static constexpr unsigned kStopWaitMs = 500;
    static constexpr int kTextGap = 25;
    static constexpr int kTextLeftWithoutAnimation = 60;
    static constexpr int kProgressTextLeft = 20;
    static constexpr int kAnimationLeft = 20;
    static constexpr int kBarRaise = 6;
    static constexpr std::uint32_t kPromptColour = 0xFFFFFFFF;
    static constexpr std::uint32_t kPercentColour = 0xFFFFFF00;
    static constexpr double kPromptFontSize = 16.0;
    static constexpr double kPercentFontSize = 14.0;

    // Over parent; skinFolder (ending with '/') holds the pictures.
    CWaitingDialog(platform::UiLoop& loop, platform::WindowId parent, std::wstring skinFolder);
    ~CWaitingDialog() override;

    void SetPrompt(const std::wstring& prompt) { prompt_ = prompt; }
    void SetJob(CWaitingWorker::Job job, void* context);
    void SetAlternateBackground(bool alternate) { alternateBackground_ = alternate; }
    // Screen rectangle to sit centred on the bottom edge of; empty: centred
    // on the parent.
    void SetPlacement(const platform::Rect& rect) { placement_ = rect; }
    void SetProgressMode(bool progress) { progressMode_ = progress; }

    // ---- what it made, for tests ----
    CWaitingWorker* Worker() const { return worker_.get(); }
    CxSkinSlider* ProgressBar() const { return progressBar_; }
    CxSkinStatic2* Percentage() const { return percentage_; }
    CxSkinStatic2* Prompt() const { return promptText_; }
    CxSkinStatic2* Animation() const { return animation_; }

  protected:
    void OnInitDialog() override;
    bool OnWindowMessage(const platform::Message& message, std::intptr_t& result) override;

  private:
    void ApplyBackground();
    void CreatePrompt(int left);
    // False when the bar picture is missing (no bar, no percentage).
    bool CreateProgressBar();
    void CreateAnimationControl();
    void OnProgress(int percent);
    void Place();
    void StopWorker();

    std::wstring skinFolder_;
    std::wstring prompt_;
    bool alternateBackground_ = false;
    platform::Rect placement_{};
    unsigned stopWaitMs_ = kStopWaitMs;
    bool progressMode_ = false;
    CWaitingWorker::Job job_;
    void* context_ = nullptr;
    std::shared_ptr<CWaitingWorker> worker_;
    std::thread thread_;
    // Elements of the dialog's tree, which owns them.
    CxSkinSlider* progressBar_ = nullptr;
    CxSkinStatic2* percentage_ = nullptr;
    CxSkinStatic2* promptText_ = nullptr;
    CxSkinStatic2* animation_ = nullptr;
    std::wstring animationPath_;
};
