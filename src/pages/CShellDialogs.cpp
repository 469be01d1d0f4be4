#include "pages/CShellDialogs.h"

#include <chrono>
#include <future>

#include "app/startup/CLanguageDictionary.h"
#include "pages/CWaitingDialog.h"
#include "platform/ui/UiLoop.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CUIDialog.h"

namespace {
constexpr auto kWaitSlice = std::chrono::milliseconds(50);
}

CShellDialogs::CShellDialogs(platform::UiLoop& loop, CLanguageDictionary& dictionary,
                             std::function<CLayerDialog*()> mainWindow, std::wstring skinFolder)
    : loop_(loop),
      dictionary_(dictionary),
      mainWindow_(std::move(mainWindow)),
      skinFolder_(std::move(skinFolder)) {}

void CShellDialogs::Close() {
    closed_->store(true);
}

platform::WindowId CShellDialogs::MainWindowId() const {
    CLayerDialog* main = mainWindow_ ? mainWindow_() : nullptr;
    return main ? main->Window() : 0;
}

int CShellDialogs::OnLoopThread(const std::function<int()>& show) {
    if (loop_.OnLoopThread()) {
        return show();
    }
    // The task owns the promise: a loop that drops it unrun breaks the
    // promise, which ends the wait as well.
    auto promise = std::make_shared<std::promise<int>>();
    std::future<int> answer = promise->get_future();
    loop_.PostTask([promise, show, closed = closed_] {
        promise->set_value(closed->load() ? kNotShown : show());
    });
    promise.reset();
    while (answer.wait_for(kWaitSlice) != std::future_status::ready) {
        if (closed_->load()) {
            return kNotShown;
        }
    }
    try {
        return answer.get();
    } catch (const std::future_error&) {
        return kNotShown;
    }
}

int CShellDialogs::ShowMessageBox(CLayerDialog* parent, int style, const std::wstring& text1,
                                  const std::optional<std::wstring>& text2, int type, int x,
                                  int y) {
    return OnLoopThread([=, this] {
        // The page handler of the box reads its parameters back from here.
        dictionary_.SetEntry(kText1Key, text1);
        // A box without a second text clears it: the entry would otherwise
        // still hold the previous message's detail and show it again.
        dictionary_.SetEntry(kText2Key, text2 ? *text2 : std::wstring());
        dictionary_.SetEntry(kTypeKey, std::to_wstring(type));
        dictionary_.SetEntry(kStyleKey, std::to_wstring(style));
        const platform::WindowId main = MainWindowId();
        const platform::WindowId owner = parent && parent->Window() ? parent->Window() : main;
        CUIDialog box(loop_, kMessageBoxDocument, owner);
        // Offsets count from the main window whatever the parent.
        if (x >= 0 && y >= 0 && main && loop_.IsWindow(main)) {
            const platform::Rect r = loop_.GetRect(main);
            box.SetPosition(r.left + x, r.top + y);
        }
        return box.DoModal();
    });
}

int CShellDialogs::RunWithWaitingDialog(const CWaitingWorker::Job& job, void* context,
                                        const std::wstring& prompt, bool alternateBackground,
                                        const platform::Rect& rect) {
    return OnLoopThread([=, this] {
        CWaitingDialog dialog(loop_, MainWindowId(), skinFolder_);
        dialog.SetPrompt(prompt);
        dialog.SetJob(job, context);
        dialog.SetAlternateBackground(alternateBackground);
        dialog.SetPlacement(rect);
        return dialog.DoModal();
    });
}
