/*
 * Gives the self-update a console in place of windows. Prompts, offer texts and percentages are
 * written as UTF-8 lines to one stream under a single mutex, so lines from a job's worker thread
 * and from the caller do not interleave. Language keys go through the lookup function before
 * anything is shown. Message boxes, including the report of a failed download, go to the given box
 * function.
 */
#include "update/WindowlessUpdateUi.h"

#include <ostream>
#include <thread>
#include <utility>

#include "catalogue/ResultMessageKeys.h"
#include "platform/text/Utf.h"
#include "update/ContentLines.h"

namespace update {
namespace {
// PostDownloadFailed picks this style when the failure has a detail text, and kStyleSingle when it
// has none.
constexpr int kStyleWithDetail = 1;
constexpr int kStyleSingle = 3;
constexpr int kTypeError = 16;
}  // namespace

CWindowlessUpdateUi::CWindowlessUpdateUi(std::ostream& out, LookUp lookUp, MessageBox messageBox,
                                         int offerAnswer)
    : out_(out),
      lookUp_(std::move(lookUp)),
      messageBox_(std::move(messageBox)),
      offerAnswer_(offerAnswer) {}

// std::endl flushes each line, so the text appears while a job is still running.
void CWindowlessUpdateUi::Write(const std::wstring& line) {
    std::lock_guard lock(outLock_);
    out_ << platform::ToUtf8(line) << std::endl;
}

void CWindowlessUpdateUi::RunWaiting(std::wstring_view promptKey, bool /*progress*/,
                                     const std::function<void()>& job) {
    {
        std::lock_guard lock(outLock_);
        // Reset so the first percentage of this job is printed even when it equals the last one of
        // an earlier job.
        lastPercent_ = -1;
    }
    Write(lookUp_(std::wstring(promptKey)));
    std::thread(job).join();  // on a worker, as under the waiting dialog
}

void CWindowlessUpdateUi::PostProgress(int percent) {
    std::lock_guard lock(outLock_);
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        out_ << percent << "%" << std::endl;
    }
}

void CWindowlessUpdateUi::PostDownloadFailed(int result) {
    lastFailure_ = result;
    const ResultMessageKeys keys = ResultMessageKeysFor(result);
    const std::wstring detail = keys.textKey ? lookUp_(keys.textKey) : std::wstring();
    messageBox_(detail.empty() ? kStyleSingle : kStyleWithDetail, lookUp_(keys.titleKey), detail,
                kTypeError);
}

int CWindowlessUpdateUi::ShowUpdateOffer(std::wstring_view version, std::wstring_view content,
                                         bool forced) {
    Write(lookUp_(L"ml_About_NewVersion") + L" V " + std::wstring(version));
    for (const std::wstring& line : ContentLines(content)) {
        Write(L"  " + line);
    }
    return forced ? kAnswerClose : offerAnswer_;
}

int CWindowlessUpdateUi::ShowMessage(int style, std::wstring_view textKey, std::wstring_view detail,
                                     int type) {
    return messageBox_(style, lookUp_(std::wstring(textKey)), std::wstring(detail), type);
}

}  // namespace update
