#pragma once
// What the self-update needs from the user interface. The main window and
// the waiting dialog implement it; every Post... is safe from any thread
// and reaches its window through the window's message queue, by window id,
// never through a pointer read on a worker thread.
#include <functional>
#include <string_view>

namespace update {

// Answers of the offer dialog and the message boxes.
inline constexpr int kAnswerClose = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

class IUpdateUi {
  public:
    virtual ~IUpdateUi() = default;
    // Runs `job` on a worker thread under the waiting dialog with the
    // language text `promptKey` (in progress mode when `progress`), and
    // returns when the job has ended.
    virtual void RunWaiting(std::wstring_view promptKey, bool progress,
                            const std::function<void()>& job) = 0;
    // The percentage of the running download, for the waiting dialog when
    // it shows progress.
    virtual void PostProgress(int percent) = 0;
    // Asks the main window to install the downloaded package.
    virtual void PostInstall() = 0;
    // Asks the main window to report a failed download with the texts of
    // the result code.
    virtual void PostDownloadFailed(int result) = 0;
    // Asks the main window to run its version check again: the answer that
    // its timer found missing has arrived.
    virtual void PostVersionChecked() = 0;
    // Shows the offer of `version` with its description of the changes
    // (lines separated by a backslash and "n", see ContentLines): with only
    // a close button when `forced`, else with yes and no. Returns the answer
    // (kAnswerYes, kAnswerNo, kAnswerClose, ...).
    virtual int ShowUpdateOffer(std::wstring_view version, std::wstring_view content,
                                bool forced) = 0;
    // The program's message box with the language text `textKey` and
    // `detail` (may be empty) as its second text; returns its answer.
    virtual int ShowMessage(int style, std::wstring_view textKey, std::wstring_view detail,
                            int type) = 0;
};

}  // namespace update
