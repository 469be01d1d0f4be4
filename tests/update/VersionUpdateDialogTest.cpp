// The offer dialog "DialogVersionUpdate" built from markup by the markup
// controller on a headless loop, with its page handler: the title names the
// version, the list holds the changes one per line, the buttons follow the
// message type (a forced update has no way to turn it down), and the
// buttons end the dialog with their answers.
#include <gtest/gtest.h>

#include <map>

#include "pages/CBaseHandler.h"
#include "pages/CRegisteredHandlers.h"
#include "pages/HandlerRegistration.h"
#include "pages/IHandlerEnvironment.h"
#include "platform/clock/Clock.h"
#include "platform/text/Utf.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UiLoop.h"
#include "support/ByteFiles.h"
#include "ui/cml/CCmlController.h"
#include "ui/controls/CUIDialog.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/IxSkinListBox.h"
#include "ui/controls/IxUIDialogEnvironment.h"
#include "update/VersionFixture.h"

namespace {

// The About page, opened as a window of its own here.
constexpr char kAbout[] = R"(<Window Name="About" Width="976" Height="400">
  <TextBlock Name="txtVer" Left="0" Top="212" Width="976" Height="28" Text="V 0.00"/>
  <Button Name="BtnCheckVersion" Left="378" Top="340" Width="220" Height="40" Text="Check"/>
</Window>
)";

// The dialog's markup as the controller loads it from the Skin folder; BtnClose and BtnNo share
// one rectangle, and the button cases expect at most one of them to be visible for a given message
// type.
constexpr char kDocument[] = R"(<Window Name="DialogVersionUpdate" Width="480" Height="380">
  <TextBlock Name="ml_Message_Text_1" Left="24" Top="56" Width="432" Height="40"/>
  <ListBox Name="ListContent" Left="24" Top="104" Width="432" Height="176"/>
  <Button Name="BtnWinClose" Left="440" Top="12" Width="28" Height="28"/>
  <Button Name="BtnClose" Left="336" Top="316" Width="120" Height="40" Text="OK"/>
  <Button Name="BtnYes" Left="200" Top="316" Width="120" Height="40" Text="Update now"/>
  <Button Name="BtnNo" Left="336" Top="316" Width="120" Height="40" Text="Later"/>
</Window>
)";

// Dialogs built by the controller; an action runs on the first one that
// opens, inside its modal loop.
class Dialogs : public IxUIDialogEnvironment {
  public:
    // Both references are kept, so the loop and the controller must outlive this object; the
    // fixture declares them before it, so they are destroyed after it.
    Dialogs(platform::UiLoop& loop, CCmlController& controller)
        : loop_(loop), controller_(controller) {}
    // The controller turns the name into the path of its markup file and builds the dialog's
    // elements from it.
    bool LoadWindow(CUIDialog& dialog, const std::wstring& name) override {
        return controller_.LoadWindow(controller_.DocumentPath(name), &dialog, nullptr);
    }
    // Moving onOpen out empties it, so only the first dialog registered after it was set gets the
    // action, and nested dialogs opened by the handler get none; posting it makes it run once
    // DoModal pumps the loop, and the captured reference needs the dialog to live until then.
    void RegisterDialog(CUIDialog& dialog) override {
        if (auto action = std::move(onOpen)) {
            loop_.PostTask([action, &dialog] { action(dialog); });
        }
    }
    void UnregisterDialog(CUIDialog&) override {}
    void ShowMessage(std::intptr_t) override {}
    // Set just before a dialog opens; cleared by the registration that takes it.
    std::function<void(CUIDialog&)> onOpen;

  private:
    platform::UiLoop& loop_;
    CCmlController& controller_;
};

// The dictionary the handler reads.
class Texts : public IHandlerEnvironment {
  public:
    // Keys missing from the map look up as an empty string.
    std::map<std::wstring, std::wstring> entries;
    // The message boxes shown: "<style>|<text1>|<type>|<x>,<y>".
    std::vector<std::wstring> boxes;
    IxSkinObject* LoadPage(const std::wstring&, IxSkinObject&, const platform::Rect&) override {
        return nullptr;
    }
    std::wstring LookUpText(const std::wstring& key) override {
        const auto it = entries.find(key);
        return it == entries.end() ? std::wstring() : it->second;
    }
    std::wstring TakeText(const std::wstring&) override { return {}; }
    // Each box is recorded in the form above and answered with 1, whatever its style or type.
    int ShowMessageBox(CLayerDialog*, int style, const std::wstring& text1,
                       const std::optional<std::wstring>&, int type, int x, int y) override {
        boxes.push_back(std::to_wstring(style) + L"|" + text1 + L"|" + std::to_wstring(type) +
                        L"|" + std::to_wstring(x) + L"," + std::to_wstring(y));
        return 1;
    }
    // The job is not run; every call answers 2.
    int RunWithWaitingDialog(const CWaitingWorker::Job&, void*, const std::wstring&, bool,
                             const platform::Rect&) override {
        return 2;
    }
    IHandler* MainHandler() override { return nullptr; }
    // Posted tasks are dropped, and the environment never reports an exit.
    void PostTask(std::function<void()>) override {}
    bool Exiting() override { return false; }
};

class VersionUpdateDialogTest : public update_test::VersionFixture {
  protected:
    // The markup files are written before the controller is made, since it is given the Skin
    // folder to read them from; the static environments of dialogs and handlers point at this
    // fixture's members until TearDown clears them.
    void SetUp() override {
        const auto skin = dir_.Path() / "Skin";
        std::filesystem::create_directories(skin);
        testing_support::WriteText(skin / "DesignDictResource.cml", "<ResourceDictionary/>\n");
        testing_support::WriteText(skin / "DialogVersionUpdate.cml", kDocument);
        testing_support::WriteText(skin / "About.cml", kAbout);
        pages::RegisterHandlers();
        controller_ =
            std::make_unique<CCmlController>(dir_.Folder() + L"Skin/", nullptr, &handlers_);
        dialogs_ = std::make_unique<Dialogs>(loop_, *controller_);
        CUIDialog::SetEnvironment(dialogs_.get());
        CBaseHandler::SetEnvironment(&texts_);
        texts_.entries[L"ml_About_NewVersion"] = L"New version";

        // The raw string keeps "\\n" in the JSON, so the decoded content holds a backslash
        // followed by n, not a line break; the offer records it that way, and the dialog's list
        // splits on it into the lines "Faster start" and "New songs".
        catalogue_.answer = R"({"current_version":"0.40","content":"Faster start\\nNew songs"})";
        catalogue_.answerCached = true;
        version_ = MakeVersion();
        // The fetch happens before this manager is installed; tests that need a different answer
        // build and install a manager of their own.
        version_->FetchVersion(false);
        update::SetVersionManager(version_.get());
    }
    // Cleared so no later test reaches this fixture's destroyed members through the statics.
    void TearDown() override {
        CBaseHandler::SetEnvironment(nullptr);
        CUIDialog::SetEnvironment(nullptr);
    }

    // Opens the dialog with the message type, looks at it and presses
    // `button` (empty: closes the window from outside); the answer.
    int Run(int type, const std::wstring& button, std::function<void(CUIDialog&)> look,
            const std::wstring& document = L"DialogVersionUpdate") {
        // The handler reads the message type from the dictionary, so it is stored there as text
        // before the dialog opens.
        texts_.entries[L"ml_Message_Type"] = std::to_wstring(type);
        // The look runs first, so it sees the dialog as it opened; an empty button ends the dialog
        // with 2 without any click.
        dialogs_->onOpen = [this, button, look](CUIDialog& dialog) {
            look(dialog);
            if (button.empty()) {
                dialog.EndDialog(2);
                return;
            }
            Click(dialog, button);
        };
        CUIDialog dialog(loop_, document);
        // DoModal runs the loop until a button or EndDialog ends it, and its result is what Run
        // returns.
        return dialog.DoModal();
    }
    // Clicks the element's centre in screen coordinates: window origin plus the element's offset
    // in the root plus half its size, e.g. BtnYes at 200,316 of size 120x40 is pressed at
    // window.left + 260, window.top + 336; a missing element fails the test and returns from Click
    // only.
    void Click(CUIDialog& dialog, const std::wstring& button) {
        CLayerWnd* element = CBaseHandler::FindElementIn(dialog, button);
        ASSERT_NE(element, nullptr);
        const platform::Point at = element->OffsetInRoot();
        const platform::Rect window = loop_.GetRect(dialog.Window());
        const platform::Point screen{window.left + at.x + element->GetRect().Width() / 2,
                                     window.top + at.y + element->GetRect().Height() / 2};
        backend_.Move(screen);
        backend_.Press(screen);
        backend_.Release(screen);
    }
    // Opens the About page, presses its button and closes it; its version
    // text.
    std::wstring CheckFromAbout() {
        // The version text is read before the button is pressed; after the click, pending tasks
        // run until none remain, so the whole check, its nested dialogs included, has finished
        // before the page is closed.
        std::wstring shown;
        dialogs_->onOpen = [this, &shown](CUIDialog& dialog) {
            if (auto* text =
                    dynamic_cast<CxSkinCtrl*>(CBaseHandler::FindElementIn(dialog, L"txtVer"))) {
                shown = text->GetText();
            }
            Click(dialog, L"BtnCheckVersion");
            while (loop_.RunPending()) {
            }
            dialog.EndDialog(2);
        };
        CUIDialog dialog(loop_, L"About");
        dialog.DoModal();
        return shown;
    }

    // A missing element counts as hidden.
    static bool Visible(CUIDialog& dialog, const wchar_t* name) {
        CLayerWnd* element = CBaseHandler::FindElementIn(dialog, name);
        return element != nullptr && element->IsVisible();
    }

    platform::HeadlessBackend backend_;
    platform::MonotonicClock clock_;
    // Members are built in declaration order, so the loop comes after the backend and clock it is
    // given, and the dialogs after the loop and controller they hold.
    platform::UiLoop loop_{backend_, clock_};
    CRegisteredHandlers handlers_;
    std::unique_ptr<CCmlController> controller_;
    std::unique_ptr<Dialogs> dialogs_;
    Texts texts_;
    std::unique_ptr<update::CAppVersion> version_;
};

TEST_F(VersionUpdateDialogTest, ShowsTheVersionAndItsChanges) {
    std::wstring title;
    std::vector<std::wstring> lines;
    // Type 4 is the asked offer; pressing BtnYes answers 6.
    const int answer = Run(4, L"BtnYes", [&](CUIDialog& dialog) {
        if (auto* text = dynamic_cast<CxSkinCtrl*>(
                CBaseHandler::FindElementIn(dialog, L"ml_Message_Text_1"))) {
            title = text->GetText();
        }
        if (auto* list =
                dynamic_cast<IxSkinListBox*>(CBaseHandler::FindElementIn(dialog, L"ListContent"))) {
            for (int i = 0; i < list->GetCount(); ++i) {
                lines.push_back(list->GetItemText(i));
            }
        }
    });
    EXPECT_EQ(answer, 6);
    // The title is the dictionary's ml_About_NewVersion text followed by " V " and the server's
    // version.
    EXPECT_EQ(title, L"New version V 0.40");
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"Faster start", L"New songs"}));
}

// The About page's button offers a newer version, or names this one.
TEST_F(VersionUpdateDialogTest, AboutPageOffersANewerVersion) {
    // The offer is declined; the page shows the running program's version, and the offer is
    // recorded by the fake UI with no message box.
    ui_.offerAnswer = update::kAnswerNo;
    EXPECT_EQ(CheckFromAbout(), L" V 0.38");
    EXPECT_EQ(ui_.offers, std::vector<std::wstring>{L"0.40|Faster start\\nNew songs|asked"});
    EXPECT_TRUE(texts_.boxes.empty());
}

// The button cannot be pressed again while its check runs (its dialogs run
// nested loops), and works again afterwards.
TEST_F(VersionUpdateDialogTest, AboutPageButtonIsDisabledWhileItsCheckRuns) {
    ui_.offerAnswer = update::kAnswerNo;
    CUIDialog* about = nullptr;
    std::vector<bool> enabled;
    // Runs while an offer is shown, so each check records the button's state in the middle of its
    // run.
    ui_.whileOffering = [&] {
        enabled.push_back(CBaseHandler::FindElementIn(*about, L"BtnCheckVersion")->IsEnabledSelf());
    };
    dialogs_->onOpen = [&](CUIDialog& dialog) {
        about = &dialog;
        // Each click is followed by draining the loop, so the first check has ended before the
        // second click; both clicks therefore make an offer, giving two false entries, and the
        // last entry, read after both, is true.
        for (int i = 0; i < 2; ++i) {
            Click(dialog, L"BtnCheckVersion");
            while (loop_.RunPending()) {
            }
        }
        enabled.push_back(CBaseHandler::FindElementIn(dialog, L"BtnCheckVersion")->IsEnabledSelf());
        dialog.EndDialog(2);
    };
    CUIDialog dialog(loop_, L"About");
    dialog.DoModal();
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(ui_.offers.size(), 2u);
}

// A server that does not answer is reported with the request's network
// error, never as "this is the current version".
TEST_F(VersionUpdateDialogTest, AboutPageReportsAServerWithoutAnswer) {
    texts_.entries[L"ml_About_CurrentVersion"] = L"Current version";
    texts_.entries[L"ml_Error_Network_Disconnect_Title"] = L"No internet connection";
    // The fake fails the version request with result 1 and has nothing cached; a fresh manager is
    // built because the fixture's one has already fetched the good answer.
    catalogue_.answerCached = false;
    catalogue_.versionResult = 1;
    auto offline = MakeVersion();
    update::SetVersionManager(offline.get());
    CheckFromAbout();
    EXPECT_TRUE(ui_.offers.empty());
    // The error box uses the network error's title text, the title-and-text style and the error
    // type, at the same position as the current-version box.
    EXPECT_EQ(texts_.boxes,
              std::vector<std::wstring>{std::to_wstring(CBaseHandler::kStyleTitleAndText) +
                                        L"|No internet connection|" +
                                        std::to_wstring(CBaseHandler::kTypeError) + L"|360,185"});
    offline.reset();
}

TEST_F(VersionUpdateDialogTest, AboutPageNamesTheCurrentVersion) {
    texts_.entries[L"ml_About_CurrentVersion"] = L"Current version";
    // With the program at the server's version, 0.40, no offer is made, and a message box names
    // the version instead.
    auto current = MakeVersion(L"0.40");
    update::SetVersionManager(current.get());
    EXPECT_EQ(CheckFromAbout(), L" V 0.40");
    EXPECT_TRUE(ui_.offers.empty());
    EXPECT_EQ(texts_.boxes, std::vector<std::wstring>{L"3|Current version V 0.40|0|360,185"});
    current.reset();
}

// The buttons of each message type, and what each answers.
struct ButtonCase {
    // The test-name suffix; it has to be a valid gtest name.
    const char* what;
    int type;
    const wchar_t* button;
    // The DoModal result expected after pressing the button; the flags below are the expected
    // visibility of each button.
    int answer;
    bool close, yes, no, windowClose;
};

class VersionUpdateButtonsTest : public VersionUpdateDialogTest,
                                 public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(VersionUpdateButtonsTest, FollowTheMessageType) {
    const ButtonCase& c = GetParam();
    bool close = false, yes = false, no = false, windowClose = false;
    const int answer = Run(c.type, c.button, [&](CUIDialog& dialog) {
        close = Visible(dialog, L"BtnClose");
        yes = Visible(dialog, L"BtnYes");
        no = Visible(dialog, L"BtnNo");
        windowClose = Visible(dialog, L"BtnWinClose");
    });
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(close, c.close);
    EXPECT_EQ(yes, c.yes);
    EXPECT_EQ(no, c.no);
    EXPECT_EQ(windowClose, c.windowClose);
}

// Type 4 shows Yes, No and the window close and hides OK; type 0 shows only OK. Yes answers 6, No
// 7, the window close 2, OK 1, and a dialog ended from outside 2 through Run's EndDialog.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionUpdateButtonsTest,
    ::testing::Values(ButtonCase{"asked_yes", 4, L"BtnYes", 6, false, true, true, true},
                      ButtonCase{"asked_no", 4, L"BtnNo", 7, false, true, true, true},
                      ButtonCase{"asked_window_close", 4, L"BtnWinClose", 2, false, true, true,
                                 true},
                      ButtonCase{"forced_close", 0, L"BtnClose", 1, true, false, false, false},
                      ButtonCase{"forced_ended_outside", 0, L"", 2, true, false, false, false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
