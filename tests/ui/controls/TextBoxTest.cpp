// The text box: one table of key sequences and the text, caret and
// selection they leave; the modes and limits; mouse selection; the
// clipboard commands and their enable states; input-method composition
// injected at the platform boundary; the caret's blink and scrolling.
#include <gtest/gtest.h>

#include <functional>

#include "FamilyFixture.h"
#include "karaoke/context/CxSkinControlsException.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CxSkinSlider.h"
#include "ui/controls/CxSkinTextBox.h"

namespace family_test {
namespace {

namespace vk = platform::vk;
using Lines = std::vector<std::wstring>;
// Short names for the modifier bits that Key takes; rows combine them with |, as in kCtrl | kShift
// for the ctrl+shift+left row.
constexpr std::uint32_t kShift = platform::kModShift;
constexpr std::uint32_t kCtrl = platform::kModControl;

// One input action in a row's script: typed text when type is non-empty, otherwise the key and
// mods are pressed.
struct Step {
    std::wstring type;  // typed text, or empty for a key
    std::uint32_t key = 0;
    std::uint32_t mods = 0;
};
// A typing step; key and mods stay zero because Run reads them only when the text is empty, so
// T(L"") would be run as key 0.
Step T(const std::wstring& text) {
    return {text, 0, 0};
}
// A key step; the empty text is what makes Run send it through Key rather than Type.
Step K(std::uint32_t key, std::uint32_t mods = 0) {
    return {L"", key, mods};
}

class TextBoxTest : public FamilyFixture {
  protected:
    // 200 x 28 at (10, 10), focused by a click.
    CxSkinTextBox* Add(const std::function<void(CxSkinTextBox&)>& setUp = {}) {
        // setUp runs before Create so that options such as maximum length, read-only, password and
        // the hint are already set when the box is built.
        auto* box = new CxSkinTextBox();
        box->SetName(L"q");
        box->SetListener(&log_);
        if (setUp) {
            setUp(*box);
        }
        // The rect is left, top, right, bottom: 200 x 28 at (10, 10), with control id 1 in the
        // fixture's dialog.
        box->Create({10, 10, 210, 38}, dialog_.get(), 1);
        // The click at (100, 20) falls inside the box and gives it focus. The log is then cleared,
        // so each test sees only the lines its own steps produce; the right-click test relies on
        // exactly two changed lines and one context line.
        Open();
        Click(100, 20);
        log_.lines.clear();
        return box;
    }
    // Steps run in order. The empty text of a step decides between a key press and typing.
    void Run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            if (s.type.empty()) {
                Key(s.key, s.mods);
            } else {
                Type(s.type);
            }
        }
    }
    // The event enters at the platform backend, as an input method would send it. cursor is a
    // position inside the pre-edit text. Pump delivers the event before the caller checks the box.
    void Compose(const std::wstring& text, int cursor) {
        platform::InputEvent e;
        e.kind = platform::InputKind::Composition;
        e.text = text;
        e.cursor = cursor;
        backend_.Inject(e);
        Pump();
    }
    // The end event carries no text. A commit is shown by typing its text afterwards; when nothing
    // is typed, the composition is cancelled and leaves the text unchanged.
    void EndComposition() {
        platform::InputEvent e;
        e.kind = platform::InputKind::CompositionEnd;
        backend_.Inject(e);
        Pump();
    }
};

TEST_F(TextBoxTest, EditingTable) {
    struct Row {
        const char* what;
        std::vector<Step> steps;
        std::wstring text;
        int caret;
        int selStart;
        int selEnd;
    };
    // Each row lists the expected text, caret, selection start and selection end. For example,
    // "cut and paste back" selects the "c" of "abc" (2..3) and cuts it, leaving "ab". Home then
    // moves the caret to 0, and the paste gives "cab" with the caret at 1. In "ctrl+shift+left
    // selects a word" the caret sits at the selection's start (6 of 6..11).
    const Row rows[] = {
        {"typing", {T(L"hello")}, L"hello", 5, 5, 5},
        {"insert inside", {T(L"hello"), K(vk::kLeft), K(vk::kLeft), T(L"X")}, L"helXlo", 4, 4, 4},
        {"shift+end selects", {T(L"hello"), K(vk::kHome), K(vk::kEnd, kShift)}, L"hello", 5, 0, 5},
        {"typing replaces the selection",
         {T(L"hello"), K(vk::kLeft, kShift), K(vk::kLeft, kShift), T(L"p!")},
         L"help!",
         5,
         5,
         5},
        {"ctrl+left jumps a word",
         {T(L"hello world"), K(vk::kLeft, kCtrl)},
         L"hello world",
         6,
         6,
         6},
        {"ctrl+right jumps a word and its spaces",
         {T(L"hello world"), K(vk::kHome), K(vk::kRight, kCtrl)},
         L"hello world",
         6,
         6,
         6},
        {"ctrl+shift+left selects a word",
         {T(L"hello world"), K(vk::kLeft, kCtrl | kShift)},
         L"hello world",
         6,
         6,
         11},
        {"select all and backspace", {T(L"hello"), K('A', kCtrl), K(vk::kBack)}, L"", 0, 0, 0},
        {"delete at home", {T(L"hello"), K(vk::kHome), K(vk::kDelete)}, L"ello", 0, 0, 0},
        {"delete at the end does nothing", {T(L"ab"), K(vk::kDelete)}, L"ab", 2, 2, 2},
        {"backspace at home does nothing", {T(L"ab"), K(vk::kHome), K(vk::kBack)}, L"ab", 0, 0, 0},
        {"shift+home then delete",
         {T(L"hello"), K(vk::kLeft), K(vk::kHome, kShift), K(vk::kDelete)},
         L"o",
         0,
         0,
         0},
        {"chinese characters are one each",
         {T(L"周杰伦"), K(vk::kLeft), K(vk::kBack)},
         L"周伦",
         1,
         1,
         1},
        {"left collapses a selection to its start",
         {T(L"hello"), K(vk::kLeft, kShift), K(vk::kLeft, kShift), K(vk::kLeft, kShift),
          K(vk::kLeft)},
         L"hello",
         2,
         2,
         2},
        {"right collapses a selection to its end",
         {T(L"hello"), K(vk::kHome), K(vk::kRight, kShift), K(vk::kRight, kShift), K(vk::kRight)},
         L"hello",
         2,
         2,
         2},
        {"copy and paste",
         {T(L"ab"), K('A', kCtrl), K('C', kCtrl), K(vk::kEnd), K('V', kCtrl)},
         L"abab",
         4,
         4,
         4},
        {"cut and paste back",
         {T(L"abc"), K(vk::kLeft, kShift), K('X', kCtrl), K(vk::kHome), K('V', kCtrl)},
         L"cab",
         1,
         1,
         1},
        {"control characters and line breaks are dropped", {T(L"a\tb\rc\n")}, L"abc", 3, 3, 3},
        {"ctrl+letter types nothing", {T(L"a"), K('B', kCtrl)}, L"a", 1, 1, 1},
    };
    // Each row gets a new dialog and an empty clipboard, so no row depends on an earlier one.
    // SCOPED_TRACE adds the row's name to any failure.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        dialog_ = std::make_unique<Host>(loop_);
        dialog_->SetDialogSize(kWidth, kHeight);
        dialog_->Create();
        // With the clipboard emptied, a paste row sees only what its own copy or cut placed there.
        backend_.SetClipboardText(L"");
        CxSkinTextBox* box = Add();
        Run(row.steps);
        EXPECT_EQ(box->GetText(), row.text);
        EXPECT_EQ(box->GetCaret(), row.caret);
        EXPECT_EQ(box->GetSelStart(), row.selStart);
        EXPECT_EQ(box->GetSelEnd(), row.selEnd);
    }
}

// The maximum length counts characters, so 5 of the 8 Chinese characters are kept. With "abcde"
// and selection 1..3, removing "bc" leaves 3 characters and room for 2, so "xyz" inserts only "xy"
// and gives "axyde". At full length a paste of "123456" adds nothing. A negative length throws.
TEST_F(TextBoxTest, MaxLengthCountsCharactersAndLeavesRoomForTheSelection) {
    CxSkinTextBox* box = Add([](CxSkinTextBox& b) { b.SetMaxLength(5); });
    Type(L"周杰伦演唱会门票");
    EXPECT_EQ(box->GetText(), L"周杰伦演唱");
    box->SetText(L"abcde");
    box->SetSel(1, 3);
    Type(L"xyz");
    EXPECT_EQ(box->GetText(), L"axyde");
    backend_.SetClipboardText(L"123456");
    Key(vk::kHome);
    Key('V', kCtrl);
    EXPECT_EQ(box->GetText(), L"axyde");
    EXPECT_THROW(box->SetMaxLength(-1), CxSkinControlsException);
}

// "a1b2c3٣" keeps only "123": the letters and the Arabic-Indic digit are dropped, and the pasted
// "4x5" adds "45". In natural-number mode, Enter strips leading zeros down to a single digit
// ("00120" to "120", "000" to "0"). It reports the result as "enter:q=<text>" and also writes it
// back to the box.
TEST_F(TextBoxTest, DigitModesTakeDigitsOnlyAndNaturalNumbersLoseLeadingZerosOnEnter) {
    CxSkinTextBox* box = Add([](CxSkinTextBox& b) { b.SetDigitsOnly(true); });
    Type(L"a1b2c3٣");
    backend_.SetClipboardText(L"4x5");
    Key('V', kCtrl);
    EXPECT_EQ(box->GetText(), L"12345");

    struct Case {
        std::wstring typed;
        std::wstring reported;
    };
    // Each case clears the text first, and the trailing "x" checks that letters are still refused.
    // The log is cleared before Enter, so back() reads the line that Enter produced.
    for (const Case& c : {Case{L"00120", L"120"}, Case{L"000", L"0"}, Case{L"7", L"7"}}) {
        box->SetNaturalNumber(true);
        box->SetText(L"");
        Type(c.typed + L"x");
        log_.lines.clear();
        Key(vk::kReturn);
        EXPECT_EQ(log_.lines.back(), L"enter:q=" + c.reported);
        EXPECT_EQ(box->GetText(), c.reported);
    }
}

// Typing, backspace and cut all leave "fixed" unchanged, and the cut does not reach the clipboard
// either. After select all, only copy works, as the enable states confirm.
TEST_F(TextBoxTest, ReadOnlyRefusesEditsButCopies) {
    CxSkinTextBox* box = Add([](CxSkinTextBox& b) {
        b.SetText(L"fixed");
        b.SetReadOnly(true);
    });
    Type(L"x");
    Key(vk::kBack);
    Key('A', kCtrl);
    Key('X', kCtrl);
    EXPECT_EQ(box->GetText(), L"fixed");
    EXPECT_EQ(backend_.ClipboardText(), L"");
    Key('C', kCtrl);
    EXPECT_EQ(backend_.ClipboardText(), L"fixed");
    EXPECT_FALSE(box->CanCut());
    EXPECT_FALSE(box->CanPaste());
    EXPECT_FALSE(box->CanDelete());
    EXPECT_TRUE(box->CanCopy());
}

// DisplayText shows one kMaskChar per character, six for "s3cr3t". After select all, copy and cut
// leave the clipboard empty, and the cut does not remove the text either. Delete stays enabled.
TEST_F(TextBoxTest, PasswordIsMaskedAndNeverReachesTheClipboard) {
    CxSkinTextBox* box = Add([](CxSkinTextBox& b) { b.SetPassword(true); });
    Type(L"s3cr3t");
    EXPECT_EQ(box->DisplayText(), std::wstring(6, CxSkinTextBox::kMaskChar));
    Key('A', kCtrl);
    Key('C', kCtrl);
    Key('X', kCtrl);
    EXPECT_EQ(backend_.ClipboardText(), L"");
    EXPECT_EQ(box->GetText(), L"s3cr3t");
    EXPECT_FALSE(box->CanCopy());
    EXPECT_FALSE(box->CanCut());
    EXPECT_TRUE(box->CanDelete());
}

// With an empty box, every command is off, and DoCommand reports false for a paste. Once there is
// text, select-all and paste turn on, but cut, copy and delete stay off until there is a
// selection. The deleted "abc" comes back through the paste because the copy wrote it to the
// clipboard. An unknown command name returns false.
TEST_F(TextBoxTest, CommandEnableStatesFollowSelectionClipboardAndText) {
    CxSkinTextBox* box = Add();
    struct State {
        bool cut, copy, paste, del, all;
    };
    const auto states = [&] {
        return State{box->CanCut(), box->CanCopy(), box->CanPaste(), box->CanDelete(),
                     box->CanSelectAll()};
    };
    State s = states();
    EXPECT_FALSE(s.cut || s.copy || s.paste || s.del || s.all);
    EXPECT_FALSE(box->DoCommand(IxSkinTextBox::kPaste));
    Type(L"abc");
    backend_.SetClipboardText(L"xy");
    s = states();
    EXPECT_TRUE(!s.cut && !s.copy && s.paste && !s.del && s.all);
    EXPECT_TRUE(box->DoCommand(IxSkinTextBox::kSelectAll));
    s = states();
    EXPECT_TRUE(s.cut && s.copy && s.paste && s.del && s.all);
    EXPECT_TRUE(box->DoCommand(IxSkinTextBox::kCopy));
    EXPECT_EQ(backend_.ClipboardText(), L"abc");
    EXPECT_TRUE(box->DoCommand(IxSkinTextBox::kDelete));
    EXPECT_EQ(box->GetText(), L"");
    EXPECT_TRUE(box->DoCommand(IxSkinTextBox::kPaste));
    EXPECT_EQ(box->GetText(), L"abc");
    EXPECT_FALSE(box->DoCommand(L"TextBox_Unknown"));
    // A line break in pasted text does not make a second line.
    backend_.SetClipboardText(L"one\ntwo\n");
    box->SetText(L"");
    box->Paste();
    EXPECT_EQ(box->GetText(), L"one two");
}

// A press at the text's left edge puts the caret at 0. Dragging to x 500, beyond the box, ends the
// selection at the text's end (11). CaretX is measured from the box's left edge, so adding 10
// converts it to a window x. A shift-click extends the selection from 0 to 5. A double-click 20
// pixels past position 5 lands in "world" and selects 6..11, without the space before it.
TEST_F(TextBoxTest, MouseSelectsByDragDoubleClickAndShiftClick) {
    CxSkinTextBox* box = Add();
    Type(L"hello world");
    const int start = 10 + 6;  // the text's left edge: the box's margin
    Press(start, 24);
    EXPECT_EQ(box->GetCaret(), 0);
    Move(500, 24);
    Release(500, 24);
    EXPECT_EQ(box->GetSelStart(), 0);
    EXPECT_EQ(box->GetSelEnd(), 11);
    // The caret's own position is where a click puts it back.
    box->SetSel(5, 5);
    const int atFive = 10 + static_cast<int>(box->CaretX());
    Click(start, 24);
    Click(atFive, 24, platform::kModShift);
    EXPECT_EQ(box->GetSelStart(), 0);
    EXPECT_EQ(box->GetSelEnd(), 5);
    DoubleClick(atFive + 20, 24);
    EXPECT_EQ(box->GetSelStart(), 6);
    EXPECT_EQ(box->GetSelEnd(), 11);
}

// After Left, the caret is at 1. The pre-edit appears in DisplayText at the caret but not in
// GetText. The candidate window's left edge is the box's left edge plus CaretX.
TEST_F(TextBoxTest, CompositionShowsPreeditAtTheCaretAndCommitsOrCancels) {
    CxSkinTextBox* box = Add();
    Type(L"ab");
    Key(vk::kLeft);
    Compose(L"zhou", 4);
    EXPECT_TRUE(box->IsComposing());
    EXPECT_EQ(box->Preedit(), L"zhou");
    EXPECT_EQ(box->GetText(), L"ab");
    EXPECT_EQ(box->DisplayText(), L"azhoub");
    // The candidate window is placed at the caret, after the pre-edit.
    EXPECT_EQ(backend_.TextInputWindow(), dialog_->Window());
    EXPECT_EQ(backend_.CandidateRect().left, 10 + static_cast<int>(box->CaretX()));
    // Keys belong to the input method meanwhile.
    Key(vk::kBack);
    EXPECT_EQ(box->GetText(), L"ab");
    Compose(L"周", 1);
    EXPECT_EQ(box->DisplayText(), L"a周b");
    EndComposition();
    Type(L"周");
    EXPECT_EQ(box->GetText(), L"a周b");
    EXPECT_EQ(box->GetCaret(), 2);
    EXPECT_FALSE(box->IsComposing());
    // Cancelled: nothing is inserted.
    Compose(L"jie", 3);
    EndComposition();
    EXPECT_EQ(box->GetText(), L"a周b");
    EXPECT_EQ(box->DisplayText(), L"a周b");
    // A composition replaces the selection; the commit respects the maximum length.
    box->SetMaxLength(4);
    box->SetSel(0, 1);
    Compose(L"ab", 2);
    EXPECT_EQ(box->GetText(), L"周b");
    EndComposition();
    Type(L"杰伦歌");
    EXPECT_EQ(box->GetText(), L"杰伦周b");
}

// The caret is shown at focus and toggles after every kBlinkMs. Typing lights it again and
// restarts the period, so it is still shown kBlinkMs - 1 later.
TEST_F(TextBoxTest, CaretBlinksWhileFocusedAndFocusLossIsReported) {
    CxSkinTextBox* box = Add();
    EXPECT_TRUE(box->IsFocused());
    EXPECT_TRUE(box->CaretShown());
    Advance(CxSkinTextBox::kBlinkMs);
    EXPECT_FALSE(box->CaretShown());
    Advance(CxSkinTextBox::kBlinkMs);
    EXPECT_TRUE(box->CaretShown());
    Type(L"x");
    Advance(CxSkinTextBox::kBlinkMs - 1);
    EXPECT_TRUE(box->CaretShown());  // typing relights it
    // The slider occupies y 100..120, so a click at (100, 110) moves focus there. The box then
    // hides its caret, the backend's text-input window becomes 0, and the listener gets
    // "focuslost:q=" followed by the text.
    auto* slider = new CxSkinSlider();
    slider->Create({10, 100, 210, 120}, dialog_.get(), 2);
    Click(100, 110);
    EXPECT_FALSE(box->IsFocused());
    EXPECT_FALSE(box->CaretShown());
    EXPECT_EQ(backend_.TextInputWindow(), 0u);
    EXPECT_EQ(log_.lines.back(), L"focuslost:q=x");
}

// Sixty 'w' characters overflow the 200-pixel box, so the view scrolls. The caret stays within the
// 6-pixel margins (6..194), Home scrolls back to 0, and End keeps the caret within the right
// margin.
TEST_F(TextBoxTest, LongTextScrollsToKeepTheCaretInView) {
    CxSkinTextBox* box = Add();
    Type(std::wstring(60, L'w'));
    EXPECT_GT(box->ScrollOffset(), 0);
    const float x = box->CaretX();
    EXPECT_GE(x, 6);
    EXPECT_LE(x, 200 - 6);
    Key(vk::kHome);
    EXPECT_EQ(box->ScrollOffset(), 0);
    Key(vk::kEnd);
    EXPECT_LE(box->CaretX(), 200 - 6);
}

TEST_F(TextBoxTest, RightClickAsksForTheContextMenuAndChangesAreReported) {
    CxSkinTextBox* box = Add();
    Type(L"ab");
    // The context point is relative to the box's origin: window (50, 20) minus (10, 10) gives (40,
    // 10). The log shows one changed line for each typed character, then the context request.
    RightClick(50, 20);
    EXPECT_EQ(box->GetContextPoint(), (platform::Point{40, 10}));
    EXPECT_EQ(log_.lines, (Lines{L"changed:q", L"changed:q", L"context:q"}));
    const platform::Point caret = box->GetCaretScreenPosition();
    EXPECT_EQ(caret.x, Screen(10, 0).x + static_cast<int>(box->CaretX()));
}

// The hint colour is drawn only while the box is empty. A negative margin throws.
TEST_F(TextBoxTest, HintShowsOnlyWhileEmpty) {
    CxSkinTextBox* box = Add([](CxSkinTextBox& b) {
        b.SetHintText(L"歌名 / singer");
        b.SetHintColor(0xFFFF0000);
    });
    // Advancing 20 ms lets a new frame be drawn. The lambda counts pixels inside the box rect
    // whose bits 16..23 exceed 0xA0 and whose bits 8..15 stay below 0x60; this reads the red hint
    // as red in bits 16..23.
    const auto redPixels = [&] {
        Advance(20);
        const platform::Frame* frame = backend_.LastFrame(dialog_->Window());
        int red = 0;
        for (int y = 10; y < 38; ++y) {
            for (int x = 10; x < 210; ++x) {
                const std::uint32_t p = frame->At(x, y);
                red += ((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) < 0x60 ? 1 : 0;
            }
        }
        return red;
    };
    EXPECT_GT(redPixels(), 20);
    Type(L"a");
    EXPECT_EQ(redPixels(), 0);
    EXPECT_THROW(box->SetMargins(-1, 0, 0, 0), CxSkinControlsException);
}

}  // namespace
}  // namespace family_test
