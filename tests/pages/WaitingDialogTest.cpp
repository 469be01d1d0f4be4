// The waiting dialog: the job on its worker thread closes the dialog with
// its result, progress messages move the bar, the dialog places itself, and
// a dialog closed under a running job cancels it and leaves it nothing to
// touch.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "DialogsFixture.h"
#include "pages/CWaitingDialog.h"
#include "ui/controls/CxSkinSlider.h"
#include "ui/controls/CxSkinStatic2.h"

namespace pages_test {
namespace {

using namespace std::chrono_literals;

// Fixture for the waiting-dialog tests. Its one helper lets a job stay alive until the UI side has
// looked at the open dialog.
class WaitingDialog : public DialogsFixture {
  protected:
    // Waits (without touching the dialog) until flag is set or the job is
    // cancelled; true when the flag was set.
    static bool WaitFor(const std::atomic<bool>& flag, CWaitingWorker& worker) {
        // The loop polls every millisecond. The cancel check ends it when the dialog is closed
        // before the flag is set, so the job cannot spin forever.
        while (!flag && !worker.Cancelled()) {
            std::this_thread::sleep_for(1ms);
        }
        // A cancelled wait returns false. The cases below show that a job returning false gives
        // the dialog result 2.
        return flag;
    }
};

// The value the job returns and the dialog result it must produce: true gives 1, false gives 2.
struct JobCase {
    bool succeeds;
    int result;
};

class WaitingJobs : public WaitingDialog, public ::testing::WithParamInterface<JobCase> {};

// The job records its own thread id and the context it was handed. RunWithWaitingDialog returns
// only after the job's result has closed the dialog.
TEST_P(WaitingJobs, TheJobRunsOnItsOwnThreadWithTheContextAndItsResultClosesTheDialog) {
    int context = 0;
    std::thread::id jobThread;
    void* seen = nullptr;
    // The arguments are the job, its context, the prompt, false for the first background, and an
    // empty rectangle, which centres the dialog on the main window.
    const int result = dialogs_->RunWithWaitingDialog(
        [&](CWaitingWorker& worker) {
            jobThread = std::this_thread::get_id();
            seen = worker.Context();
            return GetParam().succeeds;
        },
        &context, L"Loading", false, {});
    EXPECT_EQ(result, GetParam().result);
    // A different thread id shows the job did not run on the thread that called
    // RunWithWaitingDialog.
    EXPECT_NE(jobThread, std::this_thread::get_id());
    EXPECT_EQ(seen, &context);
    // No dialog remains in the environment's open list once the result has closed it.
    EXPECT_TRUE(environment_->open.empty());
}

INSTANTIATE_TEST_SUITE_P(Results, WaitingJobs,
                         ::testing::Values(JobCase{true, 1}, JobCase{false, 2}));

TEST_F(WaitingDialog, TakesItsBackgroundShowsTheAnimationBesideThePromptAndCentresOnTheMain) {
    std::atomic<bool> seen{false};
    platform::Rect placed{}, prompt{}, animation{};
    std::wstring text;
    // The callback reads geometry while the dialog is open. Setting seen is what lets the job
    // below return and close the dialog.
    WhenOpen([&](CUIDialog& dialog) {
        auto& waiting = dynamic_cast<CWaitingDialog&>(dialog);
        placed = loop_.GetRect(dialog.Window());
        prompt = waiting.Prompt()->GetRect();
        text = waiting.Prompt()->GetText();
        ASSERT_NE(waiting.Animation(), nullptr);
        animation = waiting.Animation()->GetRect();
        EXPECT_EQ(waiting.ProgressBar(), nullptr);
        seen = true;
    });
    // The job returns only once the callback has set seen, so the dialog stays open until it has
    // been inspected.
    dialogs_->RunWithWaitingDialog([&](CWaitingWorker& w) { return WaitFor(seen, w); }, nullptr,
                                   L"Loading songs", false, {});
    const int w = kBackgroundWidth, h = kBackgroundHeight;
    // The main window's frame is taken as left 100, top 50, 800 by 600. A 400-pixel-wide
    // background, for example, gives left = 100 + 200 = 300.
    const int left = 100 + (800 - w) / 2, top = 50 + (600 - h) / 2;
    EXPECT_EQ(placed, (platform::Rect{left, top, left + w, top + h}));
    // The text starts 25 pixels after the animation and fills the height.
    EXPECT_EQ(prompt, (platform::Rect{kAnimationSize + 25, 0, w, h}));
    EXPECT_EQ(text, L"Loading songs");
    // The animation sits 20 pixels in from the left, centred vertically: for h = 90 and a 32-pixel
    // animation, the top is 29.
    const int pictureTop = (h - kAnimationSize) / 2;
    EXPECT_EQ(animation,
              (platform::Rect{20, pictureTop, 20 + kAnimationSize, pictureTop + kAnimationSize}));
}

// With the second background and a rectangle, the dialog is centred horizontally on the rectangle,
// and its bottom is the rectangle's bottom.
TEST_F(WaitingDialog, WithTheSecondBackgroundAndARectangleItSitsOnTheRectanglesBottomEdge) {
    std::atomic<bool> seen{false};
    platform::Rect placed{};
    WhenOpen([&](CUIDialog& dialog) {
        placed = loop_.GetRect(dialog.Window());
        seen = true;
    });
    // A rectangle narrower than the dialog: the offset is negative.
    const platform::Rect list{500, 400, 650, 700};
    dialogs_->RunWithWaitingDialog([&](CWaitingWorker& w) { return WaitFor(seen, w); }, nullptr,
                                   L"More", true, list);
    // The rectangle is 150 wide. An alternate width of 250 gives x = 500 + (-100) / 2 = 450, and
    // C++ division truncates toward zero for odd negative differences.
    const int x = 500 + (150 - kAlternateWidth) / 2;
    EXPECT_EQ(placed, (platform::Rect{x, 700 - kAlternateHeight, x + kAlternateWidth, 700}));
}

TEST_F(WaitingDialog, WithoutTheAnimationThePromptStartsAtSixty) {
    // Removing the animation picture from the skin folder before the dialog opens means no
    // animation control is created, and the prompt falls back to a left edge of 60.
    std::filesystem::remove(folder_.Path() / "Skin/Main/Waiting.gif");
    std::atomic<bool> seen{false};
    platform::Rect prompt{};
    bool animation = true;
    WhenOpen([&](CUIDialog& dialog) {
        auto& waiting = dynamic_cast<CWaitingDialog&>(dialog);
        prompt = waiting.Prompt()->GetRect();
        animation = waiting.Animation() != nullptr;
        seen = true;
    });
    dialogs_->RunWithWaitingDialog([&](CWaitingWorker& w) { return WaitFor(seen, w); }, nullptr,
                                   L"Loading", false, {});
    EXPECT_FALSE(animation);
    EXPECT_EQ(prompt.left, 60);
}

// ---- progress mode ----

class WaitingProgress : public WaitingDialog {
  protected:
    // The dialog is built here directly, not through dialogs_, so progress mode can be switched on
    // before DoModal.
    int RunProgress(const CWaitingWorker::Job& job) {
        CWaitingDialog dialog(loop_, main_->Window(), skin_);
        dialog.SetProgressMode(true);
        dialog.SetPrompt(L"Downloading");
        dialog.SetJob(job, nullptr);
        // dialog_ is set only while DoModal runs, so tasks the job posts can reach this stack
        // object. It is cleared because the dialog dies at the end of this function.
        dialog_ = &dialog;
        // DoModal blocks until the job's result closes the dialog. Tasks posted to loop_ by the
        // job run inside it.
        const int result = dialog.DoModal();
        dialog_ = nullptr;
        return result;
    }
    CWaitingDialog* dialog_ = nullptr;
};

// Each PostTask runs after the progress message posted just before it, so every check sees the
// state that message left.
TEST_F(WaitingProgress, APercentageMovesTheBarAndTheLabelAndTheSameOneAgainRedrawsNothing) {
    int position = -1;
    std::wstring label;
    bool repaintAfterSame = true;
    platform::Rect bar{}, prompt{};
    const int result = RunProgress([&](CWaitingWorker& worker) {
        worker.PostProgress(40);
        // Tasks posted after the message are handled after it.
        loop_.PostTask([&] {
            position = dialog_->ProgressBar()->GetPos();
            label = dialog_->Percentage()->GetText();
            bar = dialog_->ProgressBar()->GetRect();
            prompt = dialog_->Prompt()->GetRect();
            // Painting here empties the dirty region, so the check after the repeated 40 sees only
            // what that second message dirtied.
            dialog_->PaintDirty();
        });
        worker.PostProgress(40);
        // An empty dirty region after a second 40 shows that an unchanged percentage marks nothing
        // for repainting.
        loop_.PostTask([&] { repaintAfterSame = !dialog_->DirtyRegion().empty(); });
        worker.PostProgress(250);
        loop_.PostTask([&] { label = dialog_->Percentage()->GetText(); });
        return true;
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(position, 40);
    EXPECT_FALSE(repaintAfterSame);
    // Clamped to the bar's range.
    EXPECT_EQ(label, L"100%");
    // The bar is centred horizontally with its top 6 pixels above two thirds of the height; a
    // 90-pixel height puts it at y = 54. The prompt takes the band above it, from x = 20.
    const int x = (kBackgroundWidth - kBarWidth) / 2, y = kBackgroundHeight * 2 / 3 - 6;
    EXPECT_EQ(bar, (platform::Rect{x, y, x + kBarWidth, y + kBarHeight}));
    EXPECT_EQ(prompt, (platform::Rect{20, 0, kBackgroundWidth, kBackgroundHeight * 2 / 3}));
}

TEST_F(WaitingProgress, WithoutTheBarPictureProgressMessagesAreIgnored) {
    // Without the bar picture, neither the bar nor the percentage label is created, and the
    // progress message that follows changes nothing.
    std::filesystem::remove(folder_.Path() / "Skin/DialogWaiting/pb_no.png");
    bool bar = true, label = true;
    const int result = RunProgress([&](CWaitingWorker& worker) {
        worker.PostProgress(50);
        loop_.PostTask([&] {
            bar = dialog_->ProgressBar() != nullptr;
            label = dialog_->Percentage() != nullptr;
        });
        return true;
    });
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(bar);
    EXPECT_FALSE(label);
}

TEST_F(WaitingProgress, EscapeClosesADialogWithABarAndCancelsItsJob) {
    std::atomic<bool> sawCancel{false};
    const int result = RunProgress([&](CWaitingWorker& worker) {
        // Posting the key through loop_ delivers it on the dialog's thread, not on the worker
        // thread.
        loop_.PostTask([&] { backend_.Key(platform::vk::kEscape); });
        // The job waits at most about 5000 polls for the cancel, so a failure ends the test
        // instead of hanging it.
        for (int i = 0; i < 5000 && !worker.Cancelled(); ++i) {
            std::this_thread::sleep_for(1ms);
        }
        sawCancel = worker.Cancelled();
        return true;
    });
    // A dialog closed by Escape gives 2, the cancel result, even though the job returned true.
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(sawCancel);
}

TEST_F(WaitingDialog, EscapeLeavesADialogWithoutABarRunning) {
    std::atomic<bool> keyHandled{false};
    const int result = dialogs_->RunWithWaitingDialog(
        [&](CWaitingWorker& worker) {
            loop_.PostTask([&] { backend_.Key(platform::vk::kEscape); });
            // This task runs after the key has been handled, so keyHandled means Escape has
            // already reached the dialog.
            loop_.PostTask([&] { keyHandled = true; });
            return WaitFor(keyHandled, worker);
        },
        nullptr, L"Loading", false, {});
    // Result 1 means the job's own true closed the dialog: Escape did not cancel a dialog without
    // a bar.
    EXPECT_EQ(result, 1);
}

// ---- cancelling ----

TEST_F(WaitingDialog, ClosingTheDialogCancelsTheJobWhichThenEnds) {
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};
    WhenOpen([&](CUIDialog& dialog) {
        // Holding the cancel back until the job has started tests a running job, not a worker
        // cancelled before it starts.
        while (!started) {
            std::this_thread::sleep_for(1ms);
        }
        // What the main window does to its open dialogs when it closes.
        loop_.Post(dialog.Window(), platform::msg::kCommand, CxSkinDialog::kIdCancel);
    });
    const int result = dialogs_->RunWithWaitingDialog(
        [&](CWaitingWorker& worker) {
            started = true;
            // The job ends only through the cancel flag, so reaching sawCancel proves the cancel
            // reached the worker.
            while (!worker.Cancelled()) {
                std::this_thread::sleep_for(1ms);
            }
            sawCancel = true;
            return true;
        },
        nullptr, L"Loading", false, {});
    EXPECT_EQ(result, 2);
    // The dialog waited for the job before it went.
    EXPECT_TRUE(sawCancel);
}

TEST_F(WaitingDialog, AJobThatIgnoresTheCancelOutlivesItsDialogWithoutTouchingIt) {
    std::atomic<bool> started{false};
    // release holds the job past the cancel; done tells the test when the job has finished.
    std::atomic<bool> release{false};
    std::atomic<bool> done{false};
    WhenOpen([&](CUIDialog& dialog) {
        while (!started) {
            std::this_thread::sleep_for(1ms);
        }
        loop_.Post(dialog.Window(), platform::msg::kCommand, CxSkinDialog::kIdCancel);
    });
    // RunWithWaitingDialog returns 2 while this job is still blocked on release.
    const int result = dialogs_->RunWithWaitingDialog(
        [&](CWaitingWorker& worker) {
            started = true;
            while (!release) {
                std::this_thread::sleep_for(1ms);
            }
            // Its dialog is gone: posting progress does nothing.
            worker.PostProgress(90);
            done = true;
            return true;
        },
        nullptr, L"Loading", false, {});
    EXPECT_EQ(result, 2);
    // The job is released only after its dialog is gone, so its PostProgress and result have no
    // window left to reach.
    release = true;
    while (!done) {
        std::this_thread::sleep_for(1ms);
    }
    // Give the worker time to finish its last steps, then run what it left.
    std::this_thread::sleep_for(20ms);
    // Pump runs anything the finished worker posted. The open list must still be empty afterwards.
    Pump();
    EXPECT_TRUE(environment_->open.empty());
}

// A window that records the messages it gets.
class Recorder : public platform::WindowHandler {
  public:
    // Every message is answered with 0 and its id is kept in arrival order, so the test can check
    // both presence and order.
    std::intptr_t OnMessage(const platform::Message& m) override {
        ids.push_back(m.id);
        return 0;
    }
    std::vector<std::uint32_t> ids;
};

TEST_F(WaitingDialog, AWorkerCancelledBeforeItStartsRunsNothingAndPostsNothing) {
    Recorder recorder;
    platform::WindowDesc desc;
    desc.rect = {0, 0, 10, 10};
    const platform::WindowId window = loop_.CreateWindow(desc, &recorder);
    bool ran = false;
    // The worker is built directly, outside any dialog, so its messages go only to the recorder
    // window.
    CWaitingWorker worker(
        loop_,
        [&](CWaitingWorker&) {
            ran = true;
            return true;
        },
        nullptr, true);
    worker.SetWindow(window);
    // Cancelling before Run means Run skips the job and the result is 2.
    worker.Cancel();
    worker.PostProgress(10);
    worker.Run();
    Pump();
    EXPECT_FALSE(ran);
    EXPECT_EQ(worker.Result(), 2);
    // A cancelled worker posts neither its progress nor its result to the window.
    EXPECT_TRUE(recorder.ids.empty());

    // Not cancelled: progress and then the result reach the window.
    CWaitingWorker running(
        loop_, [](CWaitingWorker& w) { return w.PostProgress(30), true; }, nullptr, true);
    running.SetWindow(window);
    running.Run();
    Pump();
    // The progress message comes first, then the command that carries the result.
    EXPECT_EQ(recorder.ids, (std::vector<std::uint32_t>{CWaitingWorker::kProgressMessage,
                                                        platform::msg::kCommand}));
    // The window is destroyed before the stack-allocated recorder goes out of scope.
    loop_.DestroyWindow(window);
}

// The bytes done, the total, and the whole percentage expected.
struct PercentCase {
    std::int64_t done, total;
    int percent;
};

class ProgressPercent : public ::testing::TestWithParam<PercentCase> {};

TEST_P(ProgressPercent, IsAWholePercentageWithoutDividingByZero) {
    // The cases show that a zero total gives 0 and that values are clamped to 0 to 100: 2000 of
    // 1000 gives 100, and -5 gives 0. 500 of 999 gives 50, and totals beyond 32 bits are handled.
    EXPECT_EQ(CWaitingWorker::Percent(GetParam().done, GetParam().total), GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(Totals, ProgressPercent,
                         ::testing::Values(PercentCase{0, 0, 0}, PercentCase{5, 0, 0},
                                           PercentCase{1, 999, 0}, PercentCase{500, 999, 50},
                                           PercentCase{999, 999, 100}, PercentCase{2000, 1000, 100},
                                           PercentCase{-5, 1000, 0},
                                           PercentCase{5'000'000'000, 10'000'000'000, 50}));

}  // namespace
}  // namespace pages_test
