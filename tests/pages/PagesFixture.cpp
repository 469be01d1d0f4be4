/*
 * Supplies the fakes behind the page tests: a page handler that logs its events, an environment
 * that builds plain panels as pages, records message boxes and waiting prompts and queues tasks,
 * and a fixture with an 800 by 600 dialog driven by a FrameHandler. Each page the environment
 * loads gets a PageHandler attached through the handler holder. When a default page is set for it,
 * the page embeds its own content frame before it is notified as loaded. The environment is
 * installed process-wide for the fixture's life, and the dialog is destroyed before the
 * environment is removed.
 */
#include "PagesFixture.h"

#include "ui/cml/CCmlHandlerHolder.h"
#include "ui/controls/CxSkinPanel.h"

namespace pages_test {

// The log is held by reference, so every page writes into the one vector the environment owns.
PageHandler::PageHandler(const std::wstring& name, std::vector<std::wstring>& log, bool keepAlive,
                         std::wstring defaultPage)
    : CBaseHandler(name), log_(log), keepAlive_(keepAlive), defaultPage_(std::move(defaultPage)) {}

// Entries read as the page name, a space and the event, for example "About refresh".
void PageHandler::Log(const std::wstring& event) {
    log_.push_back(GetName() + L" " + event);
}

// Every call counts a load, a failing one included. A name listed in failing, or a parent that is
// not a CxSkinObject, gives nullptr.
IxSkinObject* FakeEnvironment::LoadPage(const std::wstring& name, IxSkinObject& parent,
                                        const platform::Rect& rect) {
    ++loads[name];
    auto* into = dynamic_cast<CxSkinObject*>(&parent);
    if (failing.count(name) || !into) {
        return nullptr;
    }
    auto* page = new CxSkinPanel();
    page->SetName(name);
    page->CxSkinCtrl::Create(rect, into->Element(), 0);
    // Looked up once: the result names the handler's default page (empty when none is set) and
    // decides whether the page embeds a frame covering itself from 0, 0.
    const auto defaultPage = defaultPages.find(name);
    IEventListener* handler = CCmlHandlerHolder::Attach(
        *page, std::make_unique<PageHandler>(
                   name, log, keepAlive.count(name) > 0,
                   defaultPage == defaultPages.end() ? L"" : defaultPage->second));
    handler->Attach(page);
    if (defaultPage != defaultPages.end()) {
        handler->EmbedPage(CBaseHandler::kFrameContent, {0, 0, rect.Width(), rect.Height()}, true);
    }
    // Comes after the embed, so a nested default page already exists when the handler is notified.
    handler->NotifyLoaded();
    return page;
}

// Records every call and returns the preset answer whatever the arguments are.
int FakeEnvironment::ShowMessageBox(CLayerDialog* parent, int style, const std::wstring& text1,
                                    const std::optional<std::wstring>& text2, int type, int x,
                                    int y) {
    boxes.push_back({parent, style, text1, text2, type, x, y});
    return answer;
}

// Swapping with the map entry returns the stored text and leaves the entry empty, so a second take
// of the same key gives an empty string; an absent key is created empty.
std::wstring FakeEnvironment::TakeText(const std::wstring& key) {
    std::wstring text;
    text.swap(oneShot[key]);
    return text;
}

// The job runs at once on this thread, without a dialog.
int FakeEnvironment::RunWithWaitingDialog(const CWaitingWorker::Job& job, void* context,
                                          const std::wstring& prompt, bool, const platform::Rect&) {
    // The prompt is recorded even though no dialog is shown.
    waitingPrompts.push_back(prompt);
    CWaitingWorker worker(*loop, job, context, false);
    worker.Run();
    return worker.Result();
}

// Runs until the queue is empty, so tasks queued by a running task also run in this call. Each
// task is moved out and popped before it runs, so pushing from inside a task does not disturb the
// one running.
void FakeEnvironment::RunTasks() {
    while (!tasks.empty()) {
        auto task = std::move(tasks.front());
        tasks.pop_front();
        task();
    }
}

// Same order as the page-test window: the environment is installed before the handler is attached,
// and main is set once the cast is done.
Fixture::Fixture() : dialog_(std::make_unique<CxSkinDialog>(loop_)) {
    environment_.loop = &loop_;
    CBaseHandler::SetEnvironment(&environment_);
    dialog_->SetDialogSize(800, 600);
    dialog_->Create();
    dialog_->Open();
    IEventListener* handler = CCmlHandlerHolder::Attach(*dialog_, std::make_unique<FrameHandler>());
    handler->Attach(dialog_.get());
    handler_ = dynamic_cast<FrameHandler*>(handler);
    environment_.main = handler_;
}

// The dialog goes before the environment is cleared, so its handlers can still use the environment
// while they are torn down.
Fixture::~Fixture() {
    dialog_.reset();
    CBaseHandler::SetEnvironment(nullptr);
}

// defaultPage is set before the embed, so the frame loads that page.
void Fixture::PlaceFrame(const std::wstring& defaultPage) {
    handler_->defaultPage = defaultPage;
    handler_->EmbedPage(CBaseHandler::kFrameContent, kFrame, true);
}

IHandler* Fixture::Shown() const {
    return CBaseHandler::HandlerOfPage(handler_->CurrentPage());
}

// Swapping hands the caller the log so far and leaves the environment's log empty for the next
// step.
std::vector<std::wstring> Fixture::TakeLog() {
    std::vector<std::wstring> log;
    log.swap(environment_.log);
    return log;
}

}  // namespace pages_test
