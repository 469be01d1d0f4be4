#pragma once
// Page handlers on a headless window without the markup layer: a fake
// environment that "builds" a page as an empty panel carrying a recording
// page handler, records the message boxes it is asked for, and keeps the
// tasks posted to the loop until the test runs them.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pages/CBaseHandler.h"
#include "pages/IHandlerEnvironment.h"
#include "platform/clock/Clock.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UiLoop.h"
#include "ui/controls/CxSkinDialog.h"

namespace pages_test {

// A page handler that logs its life as "NAME event" ("loaded", "show",
// "hide", "close", "activate", "refresh", "key K", "broadcast N").
class PageHandler : public CBaseHandler {
  public:
    PageHandler(const std::wstring& name, std::vector<std::wstring>& log, bool keepAlive,
                std::wstring defaultPage = {});
    bool KeepAlive() override { return keepAlive_; }
    void OnLoaded() override { Log(L"loaded"); }
    void OnShow() override { Log(L"show"); }
    void OnHide() override { Log(L"hide"); }
    void OnClose() override { Log(L"close"); }
    void OnActivate() override { Log(L"activate"); }
    void Refresh() override { Log(L"refresh"); }
    void Broadcast(int code) override { Log(L"broadcast " + std::to_wstring(code)); }
    void SetSearchKey(const std::wstring& key) override { Log(L"key " + key); }
    std::wstring GetDefaultPage() override { return defaultPage_; }

  private:
    void Log(const std::wstring& event);
    std::vector<std::wstring>& log_;
    bool keepAlive_;
    std::wstring defaultPage_;
};

// The handler under test: the base's behaviour, with a default page.
class FrameHandler : public CBaseHandler {
  public:
    FrameHandler() : CBaseHandler(L"MainWindow") {}
    std::wstring GetDefaultPage() override { return defaultPage; }
    void OnSelChanged(const std::wstring& name, int index) override {
        selections.push_back(name + L" " + std::to_wstring(index));
    }
    std::vector<std::wstring> selections;
    using CBaseHandler::RunWithWaitingDialog;
    using CBaseHandler::SuppressNextActivation;
    std::wstring defaultPage;
};

struct MessageBoxCall {
    CLayerDialog* parent;
    int style;
    std::wstring text1;
    std::optional<std::wstring> text2;
    int type;
    int x, y;
};

class FakeEnvironment : public IHandlerEnvironment {
  public:
    IxSkinObject* LoadPage(const std::wstring& name, IxSkinObject& parent,
                           const platform::Rect& rect) override;
    // "<key>" for every key.
    std::wstring LookUpText(const std::wstring& key) override { return L"<" + key + L">"; }
    std::wstring TakeText(const std::wstring& key) override;
    int RunWithWaitingDialog(const CWaitingWorker::Job& job, void* context,
                             const std::wstring& prompt, bool alternateBackground,
                             const platform::Rect& rect) override;
    int ShowMessageBox(CLayerDialog* parent, int style, const std::wstring& text1,
                       const std::optional<std::wstring>& text2, int type, int x, int y) override;
    IHandler* MainHandler() override { return main; }
    void PostTask(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    bool Exiting() override { return exiting; }
    void RunTasks();

    std::map<std::wstring, int> loads;
    std::set<std::wstring> failing;
    std::set<std::wstring> keepAlive;
    // The default page of a loaded page's own navigation area.
    std::map<std::wstring, std::wstring> defaultPages;
    std::vector<std::wstring> log;
    std::vector<MessageBoxCall> boxes;
    // One-shot texts, emptied when taken.
    std::map<std::wstring, std::wstring> oneShot;
    std::vector<std::wstring> waitingPrompts;
    int answer = 6;
    IHandler* main = nullptr;
    platform::UiLoop* loop = nullptr;
    bool exiting = false;
    std::deque<std::function<void()>> tasks;
};

// A window whose handler has its navigation area at kFrame.
class Fixture : public ::testing::Test {
  protected:
    static constexpr platform::Rect kFrame{10, 20, 410, 320};

    Fixture();
    ~Fixture() override;
    // Places "FrameContent" (showing defaultPage) in the window's handler.
    void PlaceFrame(const std::wstring& defaultPage = {});
    // The handler of the page shown, or null.
    IHandler* Shown() const;
    std::vector<std::wstring> TakeLog();

    platform::HeadlessBackend backend_;
    platform::FakeClock clock_{1000};
    platform::UiLoop loop_{backend_, clock_};
    FakeEnvironment environment_;
    std::unique_ptr<CxSkinDialog> dialog_;
    FrameHandler* handler_ = nullptr;
};

}  // namespace pages_test
