// The message box: its parameters travel through the dictionary to its page
// handler, which shows the panel of the style with the texts and the
// buttons of the type; the buttons answer 1, 2, 6 and 7.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "DialogsFixture.h"
#include "pages/CBaseHandler.h"
#include "pages/CMessageBoxHandler.h"
#include "platform/text/Utf.h"
#include "ui/controls/CxSkinCtrl.h"

namespace pages_test {
namespace {

// Taken while the dialog is open, since the dialog is gone by the time ShowMessageBox returns.
struct Shown {
    std::vector<bool> panels;  // Style1..Style4
    std::wstring text1, text2;
    bool close = false, yes = false, no = false;
    std::wstring yesText, closeText;
};

// Reads the visibility of the four style panels, the two texts inside the given style's panel, and
// the buttons' visibility and labels. A missing text control reads as "-" so it can be told apart
// from an empty text; a missing button label reads as empty.
Shown Inspect(CUIDialog& dialog, int style) {
    auto text = [&](const std::wstring& panel, const wchar_t* name) {
        CLayerWnd* in = CBaseHandler::FindElementIn(dialog, panel);
        auto* control =
            in ? dynamic_cast<CxSkinCtrl*>(CBaseHandler::FindElementIn(*in, name)) : nullptr;
        return control ? control->GetText() : std::wstring(L"-");
    };
    auto visible = [&](const wchar_t* name) {
        CLayerWnd* element = CBaseHandler::FindElementIn(dialog, name);
        return element && element->IsVisible();
    };
    auto label = [&](const wchar_t* name) {
        auto* control = dynamic_cast<CxSkinCtrl*>(CBaseHandler::FindElementIn(dialog, name));
        return control ? control->GetText() : std::wstring();
    };
    Shown shown;
    // Panels are looked up by name Style1 to Style4; one that is not found counts as hidden.
    for (int i = 1; i <= 4; ++i) {
        shown.panels.push_back(visible(std::wstring(L"Style" + std::to_wstring(i)).c_str()));
    }
    const std::wstring panel = L"Style" + std::to_wstring(style);
    shown.text1 = text(panel, L"ml_Message_Text_1");
    shown.text2 = text(panel, L"ml_Message_Text_2");
    shown.close = visible(L"BtnClose");
    shown.yes = visible(L"BtnYes");
    shown.no = visible(L"BtnNo");
    shown.yesText = label(L"BtnYes");
    shown.closeText = label(L"BtnClose");
    return shown;
}

struct StyleCase {
    int style;
    int type;
    const wchar_t* button;  // pressed to answer
    int result;
    bool closeButton;  // otherwise yes and no
};

class MessageBoxStyles : public DialogsFixture, public ::testing::WithParamInterface<StyleCase> {};

// WhenOpen's callback runs while the box is open: it takes the snapshot and clicks the case's
// button, and ShowMessageBox returns that button's answer. Only the style's panel may be visible,
// and the close button shows alone for close types, otherwise yes and no show.
TEST_P(MessageBoxStyles, ShowsTheStylesPanelWithTheTextsAndTheTypesButtonsAndAnswers) {
    const StyleCase& c = GetParam();
    Shown shown;
    WhenOpen([&](CUIDialog& box) {
        shown = Inspect(box, c.style);
        Click(box, c.button);
    });
    EXPECT_EQ(dialogs_->ShowMessageBox(nullptr, c.style, L"first", std::wstring(L"second"), c.type,
                                       -1, -1),
              c.result);
    std::vector<bool> panels(4, false);
    // Styles count from 1, so style 2 sets index 1.
    panels[c.style - 1] = true;
    EXPECT_EQ(shown.panels, panels);
    EXPECT_EQ(shown.text1, L"first");
    // Style 3 has no second text control.
    EXPECT_EQ(shown.text2, c.style == 3 ? L"-" : L"second");
    EXPECT_EQ(shown.close, c.closeButton);
    EXPECT_EQ(shown.yes, !c.closeButton);
    EXPECT_EQ(shown.no, !c.closeButton);
}

// Types 16 and 0 show a close button answering 1; type 52 shows yes answering 6 and no answering
// 7.
INSTANTIATE_TEST_SUITE_P(
    Answers, MessageBoxStyles,
    ::testing::Values(StyleCase{1, 16, L"BtnClose", 1, true}, StyleCase{2, 52, L"BtnNo", 7, false},
                      StyleCase{3, 52, L"BtnYes", 6, false}, StyleCase{4, 0, L"BtnClose", 1, true},
                      // The window's own close button answers 2 whatever the type.
                      StyleCase{3, 16, L"BtnWinClose", 2, true},
                      StyleCase{2, 52, L"BtnWinClose", 2, false}));

class MessageBox : public DialogsFixture {};

// Built from the box's markup, the same panel, texts and answers are expected.
TEST_F(MessageBox, BuiltFromItsMarkupTheBoxShowsTheStyleAndAnswersFromItsButtons) {
    UseMarkup();
    Shown shown;
    WhenOpen([&](CUIDialog& box) {
        shown = Inspect(box, 2);
        Click(box, L"BtnNo");
    });
    EXPECT_EQ(dialogs_->ShowMessageBox(nullptr, 2, L"Moon River", std::wstring(L"Delete it?"), 52,
                                       -1, -1),
              7);
    EXPECT_EQ(shown.panels, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(shown.text1, L"Moon River");
    EXPECT_EQ(shown.text2, L"Delete it?");
    EXPECT_FALSE(shown.close);
    EXPECT_TRUE(shown.yes);
    EXPECT_TRUE(shown.no);
}

// Style 7 matches no panel, so all four read hidden, yet type 52 still shows yes and no and yes
// answers 6.
TEST_F(MessageBox, AStyleWithoutAPanelHidesThemAllAndStillSetsUpTheButtons) {
    Shown shown;
    WhenOpen([&](CUIDialog& box) {
        shown = Inspect(box, 7);
        Click(box, L"BtnYes");
    });
    EXPECT_EQ(dialogs_->ShowMessageBox(nullptr, 7, L"first", std::nullopt, 52, -1, -1), 6);
    EXPECT_EQ(shown.panels, std::vector<bool>(4, false));
    EXPECT_FALSE(shown.close);
    EXPECT_TRUE(shown.yes);
}

// The first box takes the override; the second, with no new entry, is back to "Yes". A new
// override on a close-button type labels the close button.
TEST_F(MessageBox, AButtonTextOverrideAppliesToTheNextBoxOnly) {
    dictionary_.SetEntry(L"ml_Message_Btn_1", L"Retry");
    Shown first, second, third;
    WhenOpen([&](CUIDialog& box) {
        first = Inspect(box, 3);
        Click(box, L"BtnYes");
    });
    dialogs_->ShowMessageBox(nullptr, 3, L"a", std::nullopt, 52, -1, -1);
    WhenOpen([&](CUIDialog& box) {
        second = Inspect(box, 3);
        Click(box, L"BtnYes");
    });
    dialogs_->ShowMessageBox(nullptr, 3, L"b", std::nullopt, 52, -1, -1);
    // For a close button the first override names the close button.
    dictionary_.SetEntry(L"ml_Message_Btn_1", L"Understood");
    WhenOpen([&](CUIDialog& box) {
        third = Inspect(box, 3);
        Click(box, L"BtnClose");
    });
    dialogs_->ShowMessageBox(nullptr, 3, L"c", std::nullopt, 0, -1, -1);
    EXPECT_EQ(first.yesText, L"Retry");
    EXPECT_EQ(second.yesText, L"Yes");
    EXPECT_EQ(third.closeText, L"Understood");
}

// After two boxes the dictionary holds only the last box's parameters. A missing second text
// writes an empty string over "detail", and type and style are stored as decimal text.
TEST_F(MessageBox, TheParametersStayInTheDictionaryAndABoxWithoutASecondTextClearsIt) {
    WhenOpen([&](CUIDialog& box) { Click(box, L"BtnClose"); });
    dialogs_->ShowMessageBox(nullptr, 1, L"title", std::wstring(L"detail"), 16, -1, -1);
    WhenOpen([&](CUIDialog& box) { Click(box, L"BtnClose"); });
    dialogs_->ShowMessageBox(nullptr, 3, L"message", std::nullopt, 0, -1, -1);
    EXPECT_EQ(dictionary_.Lookup(L"ml_Message_Text_1"), L"message");
    EXPECT_EQ(dictionary_.Lookup(L"ml_Message_Text_2"), L"");
    EXPECT_EQ(dictionary_.Lookup(L"ml_Message_Type"), L"0");
    EXPECT_EQ(dictionary_.Lookup(L"ml_Message_Style"), L"3");
}

// Clicking BtnUrl hands the button's tag to the opener and leaves the box modal. After the tag is
// emptied, a second click opens nothing, so exactly one address is recorded. opened is static so
// that the opener, a lambda without captures, can reach it; the opener is reset afterwards so that
// later tests record nothing.
TEST_F(MessageBox, TheAddressButtonOpensItsTagAndTheBoxStaysOpen) {
    static std::vector<std::wstring> opened;
    opened.clear();
    CMessageBoxHandler::SetUrlOpener([](const std::wstring& address) {
        opened.push_back(address);
        return true;
    });
    bool stillOpen = false;
    WhenOpen([&](CUIDialog& box) {
        Click(box, L"BtnUrl");
        stillOpen = loop_.InModal(box.Window());
        // An empty tag opens nothing.
        dynamic_cast<CxSkinCtrl*>(CBaseHandler::FindElementIn(box, L"BtnUrl"))->SetTag(L"");
        Click(box, L"BtnUrl");
        Click(box, L"BtnClose");
    });
    EXPECT_EQ(dialogs_->ShowMessageBox(nullptr, 4, L"driver", std::nullopt, 0, -1, -1), 1);
    CMessageBoxHandler::SetUrlOpener(nullptr);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(opened, std::vector<std::wstring>{L"https://example.invalid/driver"});
}

// OnDialogCommand with an identifier that matches no control returns -1. With BtnYes's identifier
// it acts like a click on yes: it returns 0 and the box answers 6.
TEST_F(MessageBox, ACommandByControlIdentifierIsDispatchedLikeAClickOnThatControl) {
    int unknown = 0, known = -1;
    WhenOpen([&](CUIDialog& box) {
        auto* handler = dynamic_cast<CDialogHandler*>(box.GetPageHandler());
        ASSERT_NE(handler, nullptr);
        unknown = handler->OnDialogCommand(0, -42, 0);
        const int yes = CBaseHandler::FindElementIn(box, L"BtnYes")->GetId();
        known = handler->OnDialogCommand(0, yes, 0);
    });
    EXPECT_EQ(dialogs_->ShowMessageBox(nullptr, 3, L"m", std::nullopt, 52, -1, -1), 6);
    EXPECT_EQ(unknown, -1);
    EXPECT_EQ(known, 0);
}

// Given offsets, the box is placed from the main window's corner at 100, 50, not from the other
// parent at 1200, 700: 460, 235, 300 wide and 160 high. With x at -1 it is centred on the parent
// instead, whose centre 1300, 750 gives 1150, 670 to 1450, 830; the 185 is ignored.
TEST_F(MessageBox, OffsetsCountFromTheMainWindowEvenWithAnotherParentAndNegativeOnesCentre) {
    CxSkinDialog other(loop_);
    other.SetDialogSize(200, 100);
    other.Create();
    other.Open();
    other.ShowDialog(true);
    const platform::Rect otherRect{1200, 700, 1400, 800};
    loop_.SetRect(other.Window(), otherRect);

    platform::Rect placed{}, centred{};
    WhenOpen([&](CUIDialog& box) {
        placed = loop_.GetRect(box.Window());
        Click(box, L"BtnClose");
    });
    dialogs_->ShowMessageBox(&other, 3, L"m", std::nullopt, 0, CBaseHandler::kMessageOffsetX,
                             CBaseHandler::kMessageOffsetY);
    WhenOpen([&](CUIDialog& box) {
        centred = loop_.GetRect(box.Window());
        Click(box, L"BtnClose");
    });
    dialogs_->ShowMessageBox(&other, 3, L"m", std::nullopt, 0, -1, 185);
    EXPECT_EQ(placed, (platform::Rect{100 + 360, 50 + 185, 100 + 360 + 300, 50 + 185 + 160}));
    EXPECT_EQ(centred, (platform::Rect{1300 - 150, 750 - 80, 1300 + 150, 750 + 80}));
}

// When the markup cannot be built, the call answers 2 without opening a box.
TEST_F(MessageBox, AMarkupThatCannotBeBuiltAnswersTwo) {
    environment_->buildable = false;
    EXPECT_EQ(dialogs_->ShowMessageBox(nullptr, 3, L"m", std::nullopt, 52, -1, -1), 2);
}

// Called from a worker, the box is shown on the loop while the worker blocks. The main thread runs
// the loop, waiting on the backend between rounds, for at most 1000 rounds or until the answer
// arrives.
TEST_F(MessageBox, ACallFromAnotherThreadIsShownOnTheLoopAndAnswered) {
    WhenOpen([&](CUIDialog& box) { Click(box, L"BtnYes"); });
    std::atomic<int> answer{0};
    std::thread caller([&] {
        answer = dialogs_->ShowMessageBox(nullptr, 3, L"from a worker", std::nullopt, 52, -1, -1);
    });
    // The loop shows the box and answers it; the worker waits meanwhile.
    for (int i = 0; i < 1000 && answer == 0; ++i) {
        loop_.RunPending();
        backend_.Wait(10);
    }
    caller.join();
    EXPECT_EQ(answer, 6);
}

// Close releases the waiting worker with kNotShown even though the loop never ran; the join makes
// the plain int written by the worker visible.
TEST_F(MessageBox, ClosingReleasesACallerOnAnotherThreadThatTheLoopNeverServes) {
    int answer = 0;
    std::thread caller(
        [&] { answer = dialogs_->ShowMessageBox(nullptr, 3, L"late", std::nullopt, 52, -1, -1); });
    dialogs_->Close();
    caller.join();
    EXPECT_EQ(answer, CShellDialogs::kNotShown);
    // The task it left on the loop shows nothing.
    Pump();
    EXPECT_TRUE(environment_->open.empty());
}

}  // namespace
}  // namespace pages_test
