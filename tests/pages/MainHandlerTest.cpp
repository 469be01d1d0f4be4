// The main window's handler and the catalogue browser on a headless window:
// closing asks and then hides or exits, the exception panel shows the notice
// that matches a page's state, the tabs switch the browser's pages, and the
// text-box menu greys what the box cannot do.
#include "pages/CMainHandler.h"

#include <gtest/gtest.h>

#include "PagesFixture.h"
#include "app/startup/AppSettings.h"
#include "pages/CPageSettings.h"
#include "pages/CSongListHandler.h"
#include "pages/CTextBoxMenu.h"
#include "platform/text/Utf.h"
#include "ui/cml/CCmlHandlerHolder.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinMenu.h"
#include "ui/controls/CxSkinMenuItem.h"
#include "ui/controls/CxSkinPanel.h"
#include "ui/controls/CxSkinStatic2.h"
#include "ui/controls/CxSkinTextBox.h"

namespace pages_test {
namespace {

namespace msg = platform::msg;

// A window that writes down the commands it is sent.
class CommandWindow : public CxSkinDialog {
  public:
    using CxSkinDialog::CxSkinDialog;
    // Each command message's wParam, in the order it arrived; tests compare this list with the
    // expected main_window commands.
    std::vector<std::uintptr_t> commands;

  protected:
    // Only command messages are taken and answered with 0; returning false leaves every other
    // message to the dialog's own handling.
    bool OnWindowMessage(const platform::Message& m, std::intptr_t& result) override {
        if (m.id == msg::kCommand) {
            commands.push_back(m.wParam);
            result = 0;
            return true;
        }
        return false;
    }
};

// An environment whose program begins to end while the question is open.
class EndingEnvironment : public FakeEnvironment {
  public:
    // The flag is set before the box is recorded, so when the handler reads the answer it already
    // sees the program ending.
    int ShowMessageBox(CLayerDialog* parent, int style, const std::wstring& text1,
                       const std::optional<std::wstring>& text2, int type, int x, int y) override {
        exiting = exitWhileAsking;
        return FakeEnvironment::ShowMessageBox(parent, style, text1, text2, type, x, y);
    }
    // When true, exiting turns on during the question, which models an exit that starts while the
    // box is open.
    bool exitWhileAsking = false;
};

// Shared by the main-handler, song-list and menu tests: it builds a headless 1024 by 680 window,
// attaches a handler of the given type and installs the fake environment and page settings
// process-wide.
template <class Handler>
class HandlerWindow : public ::testing::Test {
  protected:
    // The environment and settings are installed before the window and handler exist, so handler
    // code run during attach can see them; environment_.main is set last, once the downcast has
    // produced the handler.
    HandlerWindow() : window_(std::make_unique<CommandWindow>(loop_)) {
        environment_.loop = &loop_;
        CBaseHandler::SetEnvironment(&environment_);
        CPageSettings::Install(&settings_);
        window_->SetDialogSize(1024, 680);
        window_->Create();
        window_->Open();
        // The holder takes ownership of the new handler; the returned listener is then attached to
        // the window and cast back to Handler for the tests.
        IEventListener* made = CCmlHandlerHolder::Attach(*window_, std::make_unique<Handler>());
        made->Attach(window_.get());
        handler_ = dynamic_cast<Handler*>(made);
        environment_.main = handler_;
    }
    // The window goes first, so its handler can still reach the settings and environment while it
    // is torn down; both globals are then cleared for the next test.
    ~HandlerWindow() override {
        window_.reset();
        CPageSettings::Install(nullptr);
        CBaseHandler::SetEnvironment(nullptr);
    }
    // Runs the environment's queued tasks, then drains the loop until nothing is pending, so
    // whatever a click sent reaches CommandWindow before the checks.
    void Pump() {
        environment_.RunTasks();
        while (loop_.RunPending()) {
        }
    }
    // Creates a named control inside parent, or inside the test window when parent is null.
    template <class Control>
    Control* Add(const std::wstring& name, platform::Rect rect, CLayerWnd* parent = nullptr) {
        auto* control = new Control();
        control->SetName(name);
        control->CxSkinCtrl::Create(rect, parent ? parent : window_.get(), 0);
        return control;
    }

    // Members are built in declaration order: the loop takes the backend and clock, and window_,
    // built in the constructor's list from loop_, has to come after it.
    platform::HeadlessBackend backend_;
    platform::FakeClock clock_{1000};
    platform::UiLoop loop_{backend_, clock_};
    EndingEnvironment environment_;
    CAppSettings settings_{L"/nonexistent/", L"/nonexistent/", L"en-US"};
    std::unique_ptr<CommandWindow> window_;
    Handler* handler_ = nullptr;
};

using MainHandlerTest = HandlerWindow<CMainHandler>;

// Each case sets the tray option and the box's answer, clicks a button and compares the commands
// that reached the window. Every case expects exactly one question with the same text, style,
// type, position and parent. Answer 6 is yes, 7 is no and 2 is the box's own close, as the message
// box tests show.
TEST_F(MainHandlerTest, CloseAsksAndOnYesHidesWithTheTraySettingElseExits) {
    struct Case {
        const char* name;
        const wchar_t* button;
        int tray;
        int answer;
        bool exitWhileAsking;
        std::vector<std::uintptr_t> commands;
    };
    // Yes exits with tray 0 and hides with tray 1; no or a closed box sends nothing; a yes given
    // after the exit began also sends nothing.
    const Case cases[] = {
        {"yes exits", L"BtnClose", 0, 6, false, {main_window::kCmdExit}},
        {"yes with the tray setting hides", L"BtnClose", 1, 6, false, {main_window::kCmdHide}},
        {"no keeps running", L"BtnClose", 0, 7, false, {}},
        {"window closed keeps running", L"BtnClose", 1, 2, false, {}},
        {"the exit link asks the same", L"BtnCancel", 0, 6, false, {main_window::kCmdExit}},
        {"yes after the program began to end", L"BtnClose", 0, 6, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is built once for the whole loop, so every case resets what the previous one
        // left.
        window_->commands.clear();
        environment_.boxes.clear();
        environment_.exiting = false;
        environment_.exitWhileAsking = c.exitWhileAsking;
        settings_.systemTray = c.tray;
        environment_.answer = c.answer;
        handler_->OnClick(c.button);
        // Both the task queue and the loop are drained, so a command sent by either path is in the
        // list before it is compared.
        Pump();
        ASSERT_EQ(environment_.boxes.size(), 1u);
        const MessageBoxCall& box = environment_.boxes[0];
        EXPECT_EQ(box.style, CMainHandler::kStyleQuestion);
        EXPECT_EQ(box.type, CMainHandler::kTypeYesNo);
        EXPECT_EQ(box.text1, L"<ml_Exit_Application>");
        EXPECT_EQ(box.text2, std::nullopt);
        // The question is placed at 360, 185 relative to its parent.
        EXPECT_EQ(box.x, 360);
        EXPECT_EQ(box.y, 185);
        EXPECT_EQ(box.parent, window_.get());
        EXPECT_EQ(window_->commands, c.commands);
    }
    // While the program ends nobody is asked.
    environment_.boxes.clear();
    // No Pump follows: the handler returns before asking, so no box is recorded.
    environment_.exiting = true;
    handler_->OnClick(L"BtnClose");
    EXPECT_TRUE(environment_.boxes.empty());
}

// Minimise needs no question: only its command reaches the window.
TEST_F(MainHandlerTest, MinimiseButtonSendsTheMinimiseCommand) {
    handler_->OnClick(L"BtnMinimize");
    Pump();
    EXPECT_EQ(window_->commands, std::vector<std::uintptr_t>{main_window::kCmdMinimize});
    EXPECT_TRUE(environment_.boxes.empty());
}

// ExceptionPanelFor is a pure choice. Any nonzero code, negative included, picks a failed-request
// notice whatever the count, page or sub-state: 2 gives ExceptionServer, while 1, 3, 5 and -1 give
// ExceptionNetwork. With code 0 and count 0 the page decides: MyDownload gives
// ExceptionMyDownload2 for sub-state 2 and ExceptionMyDownload otherwise, MyKTV gives its own
// notice, and list pages share ExceptionSongList. A nonzero count with code 0 gives nullptr.
TEST(MainHandlerExceptionChoice, NoticeFollowsCodeCountPageAndSubState) {
    struct Case {
        int code;
        int count;
        const wchar_t* page;
        int subState;
        const wchar_t* notice;
    };
    const Case cases[] = {
        // A failed request, whatever the page shows.
        {1, 0, L"Newest", 0, L"ExceptionNetwork"},
        {2, 0, L"Newest", 0, L"ExceptionServer"},
        {2, 5, L"MyKTV", 2, L"ExceptionServer"},
        {3, 0, L"Ranking", 0, L"ExceptionNetwork"},
        {5, 0, L"MyDownload", 0, L"ExceptionNetwork"},
        {-1, 0, L"Newest", 0, L"ExceptionNetwork"},
        // Nothing to show.
        {0, 0, L"MyDownload", 0, L"ExceptionMyDownload"},
        {0, 0, L"MyDownload", 1, L"ExceptionMyDownload"},
        {0, 0, L"MyDownload", 2, L"ExceptionMyDownload2"},
        {0, 0, L"MyKTV", 2, L"ExceptionMyKTV"},
        {0, 0, L"Newest", 0, L"ExceptionSongList"},
        {0, 0, L"SingerSongList", 2, L"ExceptionSongList"},
        // Something to show: no notice.
        {0, 1, L"MyDownload", 2, nullptr},
        {0, 30, L"Newest", 0, nullptr},
    };
    for (const Case& c : cases) {
        const wchar_t* chosen =
            CMainHandler::ExceptionPanelFor(c.code, c.count, c.page, c.subState);
        // Null results become "(none)" so both sides compare as strings, and a failure prints the
        // inputs of its case.
        EXPECT_EQ(chosen ? std::wstring(chosen) : L"(none)",
                  c.notice ? std::wstring(c.notice) : L"(none)")
            << c.code << " " << c.count << " " << platform::ToUtf8(c.page) << " " << c.subState;
    }
}

// Builds the exception panel with one hidden notice per name in kExceptionPanels, each holding
// title and detail texts from markup, then embeds the content frame so the handler has a page it
// can navigate from.
TEST_F(MainHandlerTest, ExceptionPanelShowsOnlyTheChosenNoticeWithTheErrorTextsUntilNavigation) {
    auto* panel = Add<CxSkinPanel>(CBaseHandler::kExceptionPanel, {0, 100, 1024, 600});
    panel->SetVisible(false);
    for (const wchar_t* name : CMainHandler::kExceptionPanels) {
        auto* notice = Add<CxSkinPanel>(name, {0, 0, 1024, 500}, panel);
        notice->SetVisible(false);
        Add<CxSkinStatic2>(L"title", {0, 0, 400, 30}, notice)->SetText(L"markup title");
        Add<CxSkinStatic2>(L"detail", {0, 40, 400, 30}, notice)->SetText(L"markup detail");
    }
    handler_->EmbedPage(CBaseHandler::kFrameContent, {0, 56, 1024, 656}, true);
    // Names of the panel's direct children that are visible, in child order.
    auto visibleNotices = [&] {
        std::vector<std::wstring> shown;
        for (CLayerWnd* child : panel->Children()) {
            if (child->IsVisible()) {
                shown.push_back(child->GetWindowName());
            }
        }
        return shown;
    };
    // Takes the last child named notice, then returns the text of its child named name, or an
    // empty string; the notice has to exist, since n is dereferenced.
    auto text = [&](const wchar_t* notice, const wchar_t* name) {
        CLayerWnd* n = nullptr;
        for (CLayerWnd* child : panel->Children()) {
            n = child->GetWindowName() == notice ? child : n;
        }
        for (CLayerWnd* child : n->Children()) {
            if (child->GetWindowName() == name) {
                return dynamic_cast<CxSkinCtrl*>(child)->GetText();
            }
        }
        return std::wstring();
    };

    // Code 2 puts the busy title and text into the server notice, replacing the markup texts.
    handler_->ShowException(2, 0, L"Newest", 0);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(visibleNotices(), std::vector<std::wstring>{L"ExceptionServer"});
    EXPECT_EQ(text(L"ExceptionServer", L"title"), L"<ml_Error_Network_Busy_Title>");
    EXPECT_EQ(text(L"ExceptionServer", L"detail"), L"<ml_Error_Network_Busy_Text>");

    // Code 5 sets the unknown-network title and clears the detail.
    handler_->ShowException(5, 0, L"MyDownload", 0);
    EXPECT_EQ(visibleNotices(), std::vector<std::wstring>{L"ExceptionNetwork"});
    EXPECT_EQ(text(L"ExceptionNetwork", L"title"), L"<ml_Error_Network_Unknown>");
    EXPECT_EQ(text(L"ExceptionNetwork", L"detail"), L"");

    // A page with nothing to show keeps its notice's own texts.
    handler_->ShowException(0, 0, L"MyDownload", 2);
    EXPECT_EQ(visibleNotices(), std::vector<std::wstring>{L"ExceptionMyDownload2"});
    EXPECT_EQ(text(L"ExceptionMyDownload2", L"title"), L"markup title");

    // Items to show change nothing; a navigation hides the panel.
    handler_->ShowException(0, 3, L"Newest", 0);
    EXPECT_TRUE(panel->IsVisible());
    handler_->Navigate(L"SingerSongList", false);
    EXPECT_FALSE(panel->IsVisible());
}

// SongList is marked to keep alive. After embedding, it is the current page; navigating to
// SingerSongList records SongList as the new page handler's previous page, and navigating back
// shows SongList again.
TEST_F(MainHandlerTest, MainLevelNavigationRemembersThePageToGoBackTo) {
    environment_.keepAlive = {L"SongList"};
    handler_->EmbedPage(CBaseHandler::kFrameContent, {0, 56, 1024, 656}, true);
    ASSERT_EQ(handler_->CurrentPageName(), L"SongList");
    handler_->Navigate(L"SingerSongList", false);
    // HandlerOfPage maps the current page element to its handler; the cast is checked because only
    // a CBaseHandler carries the previous page.
    auto* shown = dynamic_cast<CBaseHandler*>(CBaseHandler::HandlerOfPage(handler_->CurrentPage()));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->PreviousPage(), L"SongList");
    handler_->Navigate(L"SongList", false);
    EXPECT_EQ(handler_->CurrentPageName(), L"SongList");
}

using SongListTest = HandlerWindow<CSongListHandler>;

// One button per kTabs entry, 90 wide and 100 apart, is named after its tab. Newest is shown after
// embedding. Clicking each tab in turn shows that tab's page and leaves only that tab checked.
TEST_F(SongListTest, TabsSwitchThePagesAndTheShownPagesTabStaysChecked) {
    std::map<std::wstring, CxSkinButton2*> tabs;
    int x = 0;
    for (const auto& [button, page] : CSongListHandler::kTabs) {
        tabs[button] = Add<CxSkinButton2>(button, {x, 0, x + 90, 40});
        x += 100;
    }
    handler_->EmbedPage(CBaseHandler::kFrameContent, {0, 60, 1000, 600}, true);
    EXPECT_EQ(handler_->CurrentPageName(), L"Newest") << "the default page";
    for (const auto& [button, page] : CSongListHandler::kTabs) {
        SCOPED_TRACE(platform::ToUtf8(button));
        handler_->OnClick(button);
        Pump();
        EXPECT_EQ(handler_->CurrentPageName(), page);
        for (const auto& [other, control] : tabs) {
            EXPECT_EQ(control->GetCheck(), other == button) << platform::ToUtf8(other);
        }
    }
    // The tab of the page already shown refreshes it, without a new load.
    const int loads = environment_.loads[L"About"];
    // Cleared so that only the events of this click are compared.
    environment_.log.clear();
    handler_->OnClick(L"BtnAbout");
    EXPECT_EQ(environment_.loads[L"About"], loads);
    EXPECT_EQ(environment_.log, std::vector<std::wstring>{L"About refresh"});
}

// With an empty box the search is refused with the empty-key box. Once the box has text and a
// frame is embedded, the search navigates to the search page and shows no second box.
TEST_F(SongListTest, SearchButtonSearchesThroughTheMainHandler) {
    auto* box = Add<CxSkinTextBox>(CBaseHandler::kSearchBox, {0, 0, 200, 30});
    handler_->OnClick(L"BtnSearch");
    ASSERT_EQ(environment_.boxes.size(), 1u);
    EXPECT_EQ(environment_.boxes[0].text1, L"<ml_Error_Empty_Search_Key>");
    box->SetText(L"lantern");
    handler_->EmbedPage(CBaseHandler::kFrameContent, {0, 60, 1000, 600}, true);
    handler_->OnClick(L"BtnSearch");
    EXPECT_EQ(handler_->CurrentPageName(), CBaseHandler::kSearchPage);
    EXPECT_EQ(environment_.boxes.size(), 1u);
}

// The text-box menu: five items built by code in place of the skin's document.
class TextBoxMenuTest : public HandlerWindow<CSongListHandler> {
  protected:
    // The builder records each document name it is asked for and fills the menu with the five
    // text-box commands. The dialog is shown and the search box added before ConnectControls, so
    // the handler finds the box when it connects.
    TextBoxMenuTest() {
        CTextBoxMenu::SetBuilder([this](CxSkinMenu& menu, const std::wstring& document) {
            documents_.push_back(document);
            for (const wchar_t* item :
                 {IxSkinTextBox::kCut, IxSkinTextBox::kCopy, IxSkinTextBox::kPaste,
                  IxSkinTextBox::kDelete, IxSkinTextBox::kSelectAll}) {
                menu.AddItem(item, item, 0, 0);
            }
            return true;
        });
        window_->ShowDialog(true);
        box_ = Add<CxSkinTextBox>(CBaseHandler::kSearchBox, {100, 100, 300, 130});
        handler_->ConnectControls(*window_);
    }
    // An empty builder is restored so later tests use the default one.
    ~TextBoxMenuTest() override { CTextBoxMenu::SetBuilder({}); }

    std::vector<std::wstring> documents_;
    CxSkinTextBox* box_ = nullptr;
};

// Cut and copy are enabled only with a non-empty selection, and paste only with clipboard text.
// Delete and select-all stay enabled in every case. For example, 0 to 4 in "lantern" selects four
// characters, which enables cut and copy, while 3 to 3 selects nothing. Each menu must also be
// shown with the settings' transparency and have its top-left corner at the box's caret.
TEST_F(TextBoxMenuTest, ItemsAreGreyedByWhatTheBoxCanDo) {
    struct Case {
        const char* name;
        const wchar_t* text;
        int selFrom, selTo;
        const wchar_t* clipboard;
        bool cut, copy, paste;
    };
    const Case cases[] = {
        {"empty box, empty clipboard", L"", 0, 0, L"", false, false, false},
        {"text without a selection", L"lantern", 3, 3, L"", false, false, false},
        {"a selection", L"lantern", 0, 4, L"", true, true, false},
        {"something to paste", L"lantern", 2, 2, L"river", false, false, true},
        {"a selection and something to paste", L"lantern", 0, 7, L"river", true, true, true},
    };
    // Set once before the loop, and every menu opened in the loop is expected to carry 30.
    settings_.uiTransparent = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box_->SetText(c.text);
        box_->SetSel(c.selFrom, c.selTo);
        loop_.SetClipboardText(c.clipboard);
        // A new menu per case, so each Open reads the current text, selection and clipboard.
        CTextBoxMenu menu;
        ASSERT_TRUE(menu.Open(*box_));
        CxSkinMenu* shown = menu.Menu();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(documents_.back(), CTextBoxMenu::kDocument);
        EXPECT_EQ(shown->IsItemEnabled(IxSkinTextBox::kCut), c.cut);
        EXPECT_EQ(shown->IsItemEnabled(IxSkinTextBox::kCopy), c.copy);
        EXPECT_EQ(shown->IsItemEnabled(IxSkinTextBox::kPaste), c.paste);
        EXPECT_TRUE(shown->IsItemEnabled(IxSkinTextBox::kDelete));
        EXPECT_TRUE(shown->IsItemEnabled(IxSkinTextBox::kSelectAll));
        EXPECT_TRUE(shown->IsShown());
        EXPECT_EQ(shown->GetTransparency(), 30);
        const platform::Point caret = box_->GetCaretScreenPosition();
        const platform::Rect at = loop_.GetRect(shown->Window());
        EXPECT_EQ((platform::Point{at.left, at.top}), caret) << "opened at the caret";
    }
}

// Opening twice on one CTextBoxMenu destroys the first menu window. Select-all on "lantern"
// selects 0 to 7, and an unknown command leaves the text as it was.
TEST_F(TextBoxMenuTest, AChosenCommandGoesToTheBoxAndANewMenuReplacesTheOld) {
    box_->SetText(L"lantern");
    box_->SetSel(3, 3);
    CTextBoxMenu menu;
    ASSERT_TRUE(menu.Open(*box_));
    const platform::WindowId first = menu.Menu()->Window();
    ASSERT_TRUE(menu.Open(*box_));
    EXPECT_FALSE(loop_.IsWindow(first)) << "the previous menu is gone";
    menu.OnMenuCommand(IxSkinTextBox::kSelectAll, 0);
    EXPECT_EQ(box_->GetSelStart(), 0);
    EXPECT_EQ(box_->GetSelEnd(), 7);
    menu.OnMenuCommand(L"SomethingElse", 0);
    EXPECT_EQ(box_->GetText(), L"lantern");
    // The box goes while its menu is open: a late choice reaches nothing.
    CLayerWnd::DestroyElement(box_);
    menu.OnMenuCommand(IxSkinTextBox::kDelete, 0);
}

// The context-menu handler opens the menu only for the search box's name. KeyboardPopup turns
// nonzero once a popup is open, and an unknown name leaves the builder uncalled.
TEST_F(TextBoxMenuTest, ARightClickInTheSearchBoxOpensTheMenu) {
    EXPECT_EQ(loop_.KeyboardPopup(), 0u);
    handler_->OnContextMenu(CBaseHandler::kSearchBox);
    EXPECT_NE(loop_.KeyboardPopup(), 0u);
    EXPECT_EQ(documents_, std::vector<std::wstring>{CTextBoxMenu::kDocument});
    handler_->OnContextMenu(L"NoSuchBox");
    EXPECT_EQ(documents_.size(), 1u);
}

}  // namespace
}  // namespace pages_test
