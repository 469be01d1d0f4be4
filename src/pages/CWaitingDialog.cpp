/*
 * Runs one job behind a modal skinned dialog. OnInitDialog builds the background, the prompt and
 * either a progress bar with a percentage or an animation, then starts a thread on a shared
 * CWaitingWorker that has the dialog's window. The worker posts progress and its final command to
 * that window, which OnWindowMessage handles. The destructor removes the animation and then
 * cancels the worker, waiting a bounded time before joining or detaching the thread.
 */
#include "pages/CWaitingDialog.h"

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "platform/ui/UiLoop.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/CxSkinSlider.h"
#include "ui/controls/CxSkinStatic2.h"

namespace {

constexpr int kBold = 1;
constexpr int kAlignNear = 0;
constexpr int kAlignCentre = 1;

// A default rectangle is empty, so an unset placement falls back to centring on the parent.
bool IsEmpty(const platform::Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

CWaitingDialog::CWaitingDialog(platform::UiLoop& loop, platform::WindowId parent,
                               std::wstring skinFolder)
    : CUIDialog(loop, L"", parent), skinFolder_(std::move(skinFolder)) {}

// Runs whether or not the dialog was shown; StopWorker does nothing if no worker was made.
CWaitingDialog::~CWaitingDialog() {
    // The animation stops with its control, before the worker is waited for.
    if (animation_ && IsLiveElement(animation_)) {
        CLayerWnd::DestroyElement(animation_);
        animation_ = nullptr;
    }
    StopWorker();
}

void CWaitingDialog::SetJob(CWaitingWorker::Job job, void* context) {
    job_ = std::move(job);
    context_ = context;
}

// Cancel comes first so the worker stops posting before the wait begins.
void CWaitingDialog::StopWorker() {
    if (!worker_) {
        return;
    }
    worker_->Cancel();
    if (!thread_.joinable()) {
        return;
    }
    // Waits at most stopWaitMs_, 500 ms by default; a finished worker is joined and its flags and
    // window cleared.
    if (worker_->WaitFinished(stopWaitMs_)) {
        thread_.join();
        worker_->Reset();
        return;
    }
    // A job that does not listen to the cancel flag: the thread keeps its
    // share of the record and ends on its own; it posts nothing more.
    thread_.detach();
}

void CWaitingDialog::OnInitDialog() {
    // Registration with the main window's open dialogs.
    CUIDialog::OnInitDialog();
    // The background sets the dialog size, which the prompt, bar and animation layout below depend
    // on.
    ApplyBackground();
    std::shared_ptr<const platform::Image> animation;
    animationPath_ = skinFolder_ + L"Main/Waiting.gif";
    // The animation is loaded only without progress mode, so a dialog in progress mode whose bar
    // fails shows neither.
    if (!progressMode_) {
        animation = CxSkinImageCache::Instance().Load(animationPath_);
    }
    // Example: an animation 32 wide puts the text at 57; progress mode puts it at 20; no animation
    // at 60.
    const int textLeft = progressMode_ ? kProgressTextLeft
                         : animation   ? animation->Width() + kTextGap
                                       : kTextLeftWithoutAnimation;
    CreatePrompt(textLeft);
    const bool bar = progressMode_ && CreateProgressBar();
    if (!bar && animation) {
        CreateAnimationControl();
        // Posted rather than started here, so the animation begins from the message loop once
        // initialisation has returned.
        Loop()->Post(Window(), kStartAnimation);
    }
    // The job and context must have been set before the dialog opens; the worker takes its own
    // copy of the job.
    worker_ = std::make_shared<CWaitingWorker>(*Loop(), job_, context_, progressMode_);
    // The window is set before the thread starts, so the worker's first post already has a target.
    worker_->SetWindow(Window());
    // The thread holds its own share of the worker, so the record outlives a detached thread.
    thread_ = std::thread([worker = worker_] { worker->Run(); });
    Place();
    PaintWindow();
}

void CWaitingDialog::ApplyBackground() {
    const std::wstring background =
        skinFolder_ + (alternateBackground_ ? L"DialogWaiting/bg2.png" : L"DialogWaiting/bg.png");
    if (SetBackgroundImage(background)) {
        // With a picture the size passed is 0 by 0; without one the window's own size is used.
        SetDialogSize(0, 0);
    } else {
        // No picture: the window's size, grey.
        const platform::Rect r = Loop()->GetRect(Window());
        SetDialogSize(r.Width(), r.Height());
    }
    Create();
}

void CWaitingDialog::CreatePrompt(int left) {
    auto* text = new CxSkinStatic2();
    // Example: a dialog 90 high gives a prompt 60 high in progress mode, leaving the lower third
    // for the bar.
    const int height = progressMode_ ? Height() * 2 / 3 : Height();
    text->SetForeground(kPromptColour);
    text->SetFontSize(kPromptFontSize);
    text->SetFontStyle(kBold);
    text->SetTextAlignment(kAlignNear);
    text->SetLineAlignment(kAlignCentre);
    text->SetText(prompt_);
    // The prompt is shown as given, not looked up again.
    text->SetTextFromLanguageKey(false);
    // Allocated with new and handed to the dialog's tree, which owns it.
    text->CxSkinCtrl::Create({left, 0, Width(), height}, this, 0);
    promptText_ = text;
}

bool CWaitingDialog::CreateProgressBar() {
    const std::wstring barPath = skinFolder_ + L"DialogWaiting/pb_no.png";
    const auto picture = CxSkinImageCache::Instance().Load(barPath);
    if (!picture) {
        return false;
    }
    // Example: dialog 400 wide and bar 300 wide gives x 50; the bar sits 6 above the two-thirds
    // line.
    const int x = (Width() - picture->Width()) / 2;
    const int y = Height() * 2 / 3 - kBarRaise;
    const platform::Rect r{x, y, x + picture->Width(), y + picture->Height()};
    auto* bar = new CxSkinSlider();
    bar->SetForm(CxSkinSlider::kProgressHorizontal);
    bar->SetSkinImage(CxSkinSlider::kBar, barPath);
    try {
        bar->SetSkinImage(CxSkinSlider::kFilled, skinFolder_ + L"DialogWaiting/pb_color_no.png");
    } catch (const CxSkinControlsException&) {
        // An empty bar still shows the percentage.
    }
    // The bar's range matches the clamped percentages the worker posts.
    bar->SetRange(0, 100);
    bar->CxSkinCtrl::Create(r, this, 0);
    bar->SetPos(0, true);
    progressBar_ = bar;

    auto* label = new CxSkinStatic2();
    label->SetForeground(kPercentColour);
    label->SetFontSize(kPercentFontSize);
    label->SetFontStyle(kBold);
    label->SetTextAlignment(kAlignCentre);
    label->SetLineAlignment(kAlignCentre);
    label->SetTextFromLanguageKey(false);
    label->SetText(L"0%");
    // The label takes the bar's rectangle, so the percentage is drawn over the bar.
    label->CxSkinCtrl::Create(r, this, 0);
    percentage_ = label;
    return true;
}

void CWaitingDialog::CreateAnimationControl() {
    const auto picture = CxSkinImageCache::Instance().Load(animationPath_);
    const int top = (Height() - picture->Height()) / 2;
    auto* control = new CxSkinStatic2();
    control->CxSkinCtrl::Create(
        {kAnimationLeft, top, kAnimationLeft + picture->Width(), top + picture->Height()}, this, 0);
    animation_ = control;
}

void CWaitingDialog::Place() {
    // Without a placement rectangle the dialog is placed at its own size.
    if (IsEmpty(placement_)) {
        PlaceWindow(Width(), Height());
        return;
    }
    // Centred on the bottom edge of the rectangle.
    const int x = placement_.left + (placement_.Width() - Width()) / 2;
    const int y = placement_.bottom - Height();
    Loop()->SetRect(Window(), {x, y, x + Width(), y + Height()});
}

bool CWaitingDialog::OnWindowMessage(const platform::Message& m, std::intptr_t& result) {
    // Escape only closes a dialog in progress mode; otherwise the key goes to the base handling.
    if (m.id == platform::msg::kKeyDown && m.wParam == platform::vk::kEscape && progressMode_) {
        // A job with a bar is one the user may stop: the dialog closes with
        // 2 and its destructor cancels the worker.
        result = 0;
        EndDialog(kIdCancel);
        return true;
    }
    if (m.id == CWaitingWorker::kProgressMessage) {
        result = 0;
        OnProgress(static_cast<int>(m.wParam));
        return true;
    }
    if (m.id == kStartAnimation) {
        result = 0;
        // The control may be gone by the time the posted message arrives, so it is checked first.
        if (animation_ && IsLiveElement(animation_)) {
            animation_->SetSkin(animationPath_);
            animation_->Invalidate(false);
        }
        return true;
    }
    return CUIDialog::OnWindowMessage(m, result);
}

void CWaitingDialog::OnProgress(int percent) {
    if (!progressBar_ || !percentage_) {
        return;
    }
    // A repeated percentage changes nothing and causes no repaint.
    if (progressBar_->GetPos() == percent) {
        return;
    }
    percentage_->SetText(platform::Format(L"{}%", percent));
    percentage_->Invalidate(false);
    progressBar_->SetPos(percent, true);
}
