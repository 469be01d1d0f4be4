// List boxes: selection by mouse, keys and wheel in normal and drop-down
// mode with what each reports, deleting rows, the scroll bar and its
// buttons, row pictures and colours, and refused values.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <thread>

#include "FamilyFixture.h"
#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinListBox.h"
#include "ui/controls/CxSkinScrollbar.h"
#include "ui/controls/IxSkinListBoxListener.h"
#include "ui/controls/SkinRowView.h"

namespace family_test {
namespace {

namespace vk = platform::vk;
using Lines = std::vector<std::wstring>;

// Records the list's own two callbacks, selection as "sel:" and highlight as "hl:", separately
// from the fixture's Log.
class ListLog : public IxSkinListBoxListener {
  public:
    void OnSelChanged(const std::wstring& name, int index) override {
        lines.push_back(platform::Format(L"sel:{}={}", name, index));
    }
    void OnHighlight(const std::wstring& name, int index) override {
        lines.push_back(platform::Format(L"hl:{}={}", name, index));
    }
    Lines lines;
};

// The list: at (20, 20), 200 x 120, rows of 24: five rows show of ten.
constexpr int kLeft = 20;
constexpr int kTop = 20;
// Rows take the default item height, so five rows fill the default list height of 5 * kRow.
constexpr int kRow = CxSkinListBox::kDefaultItemHeight;

class ListBoxTest : public FamilyFixture {
  protected:
    // Builds the list named "songs" with rows r0, r1, ... whose texts are "Row 0", "Row 1", ...,
    // reporting to events_. It then opens the dialog so the list can take input.
    CxSkinListBox* Add(int rows = 10, int height = 5 * kRow) {
        list_ = new CxSkinListBox();
        list_->SetName(L"songs");
        list_->SetListener(&events_);
        for (int i = 0; i < rows; ++i) {
            list_->AddItem(platform::Format(L"r{}", i), platform::Format(L"Row {}", i));
        }
        list_->Create({kLeft, kTop, kLeft + 200, kTop + height}, dialog_.get(), 1);
        Open();
        return list_;
    }
    // The middle of a shown row, in the dialog's coordinates.
    int RowY(int row) const { return kTop + row * kRow - list_->GetTopOffset() + kRow / 2; }

    // Set by Add; RowY reads its scroll offset.
    CxSkinListBox* list_ = nullptr;
    ListLog events_;
};

// ---- one table: input in a mode -> the three rows, the scroll offset, the reports ----

struct Step {
    // Each step is one input at x 60 inside the list. value is a key code, a row or a count of
    // wheel notches, depending on kind.
    enum Kind { kKey, kPress, kRelease, kMove, kWheel } kind;
    int value;  // key, row, or wheel notches
};

struct InputCase {
    const char* name;
    bool dropDown;
    int initial;  // the selected row (normal) or the committed row (drop-down)
    std::vector<Step> steps;
    // The state expected after the steps, with rows as indices and the offset in pixels; -1 means
    // no row.
    int selected, highlight, committed, offset;
    Lines reports;
};

Step KeyStep(std::uint32_t key) {
    return {Step::kKey, static_cast<int>(key)};
}
Step PressStep(int row) {
    return {Step::kPress, row};
}
Step ReleaseStep(int row) {
    return {Step::kRelease, row};
}
Step MoveStep(int row) {
    return {Step::kMove, row};
}
Step WheelStep(int notches) {
    return {Step::kWheel, notches};
}

// Offsets follow from ten rows with five shown. The largest offset is 5 * kRow. Moving Down from 4
// to 6 puts row 6 at the bottom, giving 2 * kRow. A committed row 8 shown in drop-down mode needs
// 4 * kRow. In normal mode each move selects, commits and reports once. In drop-down mode only a
// release or Enter does that, and the pointer's highlight reports with an empty name.
const InputCase kInputCases[] = {
    // Normal mode: a press selects, keys move the selection, both report.
    {"press selects and reports",
     false,
     -1,
     {PressStep(2), ReleaseStep(2)},
     2,
     -1,
     2,
     0,
     {L"sel:songs=2"}},
    {"press on the selected row reports nothing", false, 2, {PressStep(2)}, 2, -1, -1, 0, {}},
    {"Down from no row selects the first",
     false,
     -1,
     {KeyStep(vk::kDown)},
     0,
     -1,
     0,
     0,
     {L"sel:songs=0"}},
    {"Up from no row selects the first",
     false,
     -1,
     {KeyStep(vk::kUp)},
     0,
     -1,
     0,
     0,
     {L"sel:songs=0"}},
    {"Down at the last row stays and reports nothing",
     false,
     9,
     {KeyStep(vk::kDown)},
     9,
     -1,
     -1,
     5 * kRow,
     {}},
    {"Down moves one row and scrolls it into view",
     false,
     4,
     {KeyStep(vk::kDown), KeyStep(vk::kDown)},
     6,
     -1,
     6,
     2 * kRow,
     {L"sel:songs=5", L"sel:songs=6"}},
    {"Home goes to the first row and the top",
     false,
     9,
     {KeyStep(vk::kHome)},
     0,
     -1,
     0,
     0,
     {L"sel:songs=0"}},
    {"End goes to the last row and the end",
     false,
     0,
     {KeyStep(vk::kEnd)},
     9,
     -1,
     9,
     5 * kRow,
     {L"sel:songs=9"}},
    {"Page Down moves by the rows shown",
     false,
     0,
     {KeyStep(vk::kNext)},
     5,
     -1,
     5,
     kRow,
     {L"sel:songs=5"}},
    {"Page Up stops at the first row",
     false,
     3,
     {KeyStep(vk::kPrior)},
     0,
     -1,
     0,
     0,
     {L"sel:songs=0"}},
    {"another key changes nothing", false, 3, {KeyStep('A')}, 3, -1, -1, 0, {}},
    {"the wheel towards the user scrolls down by a row",
     false,
     -1,
     {WheelStep(-1)},
     -1,
     -1,
     -1,
     kRow,
     {}},
    {"the wheel stops at the last position",
     false,
     -1,
     {WheelStep(-3), WheelStep(-9)},
     -1,
     -1,
     -1,
     5 * kRow,
     {}},
    {"the wheel away from the user stops at the top",
     false,
     -1,
     {WheelStep(-1), WheelStep(4)},
     -1,
     -1,
     -1,
     0,
     {}},
    {"a press after scrolling selects the row under it",
     false,
     -1,
     {WheelStep(-2), PressStep(4)},
     4,
     -1,
     4,
     2 * kRow,
     {L"sel:songs=4"}},

    // Drop-down mode: the pointer highlights, a release or Enter chooses.
    {"shown: the committed row is highlighted, none selected", true, 3, {}, -1, 3, 3, 0, {}},
    {"shown: a committed row below the view is scrolled into view",
     true,
     8,
     {},
     -1,
     8,
     8,
     4 * kRow,
     {}},
    {"the pointer moves the highlight and reports each new row, unnamed",
     true,
     3,
     {MoveStep(1), MoveStep(1), MoveStep(4)},
     -1,
     4,
     3,
     0,
     {L"hl:=1", L"hl:=4"}},
    {"Up and Down move the highlight and report nothing",
     true,
     3,
     {KeyStep(vk::kDown), KeyStep(vk::kDown), KeyStep(vk::kUp)},
     -1,
     4,
     3,
     kRow,
     {}},
    {"a press chooses nothing", true, 3, {PressStep(1)}, -1, 1, 3, 0, {L"hl:=1"}},
    {"a release on a row chooses it",
     true,
     3,
     {PressStep(2), ReleaseStep(2)},
     2,
     2,
     2,
     0,
     {L"hl:=2", L"sel:songs=2"}},
    {"Enter chooses the highlighted row",
     true,
     3,
     {KeyStep(vk::kDown), KeyStep(vk::kReturn)},
     4,
     4,
     4,
     0,
     {L"sel:songs=4"}},
    {"another key clears the highlight and reports nothing",
     true,
     3,
     {KeyStep('A')},
     -1,
     -1,
     3,
     0,
     {}},
    {"Enter without a highlight reports nothing",
     true,
     3,
     {KeyStep('A'), KeyStep(vk::kReturn)},
     -1,
     -1,
     3,
     0,
     {}},
    {"Down after the highlight was cleared starts at the first row",
     true,
     3,
     {KeyStep('A'), KeyStep(vk::kDown)},
     -1,
     0,
     3,
     0,
     {}},
    {"End highlights the last row and scrolls to it",
     true,
     -1,
     {KeyStep(vk::kEnd)},
     -1,
     9,
     -1,
     5 * kRow,
     {}},
};

// Lets gtest print a failing case by its name.
void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class ListBoxInputTable : public ListBoxTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(ListBoxInputTable, GivesTheRowsAndReports) {
    const InputCase& c = GetParam();
    CxSkinListBox* list = Add();
    // Drop-down cases open the drop-down on initial, which highlights and commits that row. Normal
    // cases select initial unless it is -1.
    if (c.dropDown) {
        list->SetDropDownMode(true);
        list->OnDropDownShown(c.initial);
    } else if (c.initial >= 0) {
        list->SetCurSel(c.initial);
    }
    // Focus is given and the loop drained before the steps, so keys reach the list.
    list->SetFocus();
    Pump();
    for (const Step& step : c.steps) {
        switch (step.kind) {
            case Step::kKey:
                Key(static_cast<std::uint32_t>(step.value));
                break;
            case Step::kPress:
                Press(60, RowY(step.value));
                break;
            case Step::kRelease:
                Release(60, RowY(step.value));
                break;
            case Step::kMove:
                Move(60, RowY(step.value));
                break;
            case Step::kWheel:
                // The wheel is turned over the first row; negative notches scroll down.
                Wheel(60, kTop + 10, step.value);
                break;
        }
    }
    EXPECT_EQ(list->GetCurSel(), c.selected);
    EXPECT_EQ(list->GetHighlight(), c.highlight);
    EXPECT_EQ(list->GetCommitted(), c.committed);
    EXPECT_EQ(list->GetTopOffset(), c.offset);
    EXPECT_EQ(events_.lines, c.reports);
}

// gtest names allow only letters, digits and underscores, so every other character becomes '_'.
// The index keeps names unique, and the name stops growing at 48 characters, prefix included; case
// 2 starts "2_Down_from_no_row".
std::string CaseName(const ::testing::TestParamInfo<InputCase>& info) {
    std::string name = std::to_string(info.index) + "_";
    for (const char* p = info.param.name; *p && name.size() < 48; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Steps, ListBoxInputTable, ::testing::ValuesIn(kInputCases), CaseName);

// ---- deleting rows ----

struct DeleteCase {
    const char* name;
    int deleted;
    int selected, committed;  // before: selected (normal mode) and committed
    int selectedAfter, committedAfter;
};

class ListBoxDeleteTable : public ListBoxTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(ListBoxDeleteTable, FixesTheRowsThatFollow) {
    const DeleteCase& c = GetParam();
    CxSkinListBox* list = Add();
    list->SetCurSel(c.committed);
    list->SetFocus();
    // Home and then c.committed presses of Down leave row c.committed committed. The SetCurSel
    // afterwards changes only the selection, as the ASSERT checks.
    Key(vk::kHome);  // commits row 0 ...
    for (int i = 0; i < c.committed; ++i) {
        Key(vk::kDown);  // ... and then the committed row
    }
    list->SetCurSel(c.selected);
    ASSERT_EQ(list->GetCommitted(), c.committed);
    list->DeleteString(c.deleted);
    EXPECT_EQ(list->GetCount(), 9);
    EXPECT_EQ(list->GetCurSel(), c.selectedAfter);
    EXPECT_EQ(list->GetCommitted(), c.committedAfter);
    // Rows after the deleted one move up, so its index now names the next row.
    EXPECT_EQ(list->GetItemName(c.deleted), platform::Format(L"r{}", c.deleted + 1));
}

// Deleting row 1, before selection 4 and committed row 6, moves them to 3 and 5. Deleting row 4
// when it is both selected and committed clears both.
const DeleteCase kDeleteCases[] = {
    {"the selected row leaves no selection", 4, 4, 4, -1, -1},
    {"a row before the selection moves it up", 1, 4, 6, 3, 5},
    {"a row after the selection leaves it", 7, 4, 2, 4, 2},
};

// Cases are named by index only.
INSTANTIATE_TEST_SUITE_P(Rows, ListBoxDeleteTable, ::testing::ValuesIn(kDeleteCases),
                         [](const ::testing::TestParamInfo<DeleteCase>& info) {
                             return std::to_string(info.index);
                         });

TEST_F(ListBoxTest, DeletingTheHighlightedRowLeavesNoHighlight) {
    CxSkinListBox* list = Add();
    list->SetDropDownMode(true);
    // Opening on 5 highlights row 5. Deleting row 2 moves the highlight to 4, and deleting row 4
    // then removes the highlighted row itself.
    list->OnDropDownShown(5);
    list->DeleteString(2);
    EXPECT_EQ(list->GetHighlight(), 4);
    list->DeleteString(4);
    EXPECT_EQ(list->GetHighlight(), -1);
    // With nothing highlighted Enter chooses nothing.
    list->SetFocus();
    Key(vk::kReturn);
    EXPECT_TRUE(events_.lines.empty());
}

TEST_F(ListBoxTest, EmptyingTheListScrollsBackAndKeysFindNoRow) {
    CxSkinListBox* list = Add();
    // Selecting the last row scrolls to the largest offset: ten rows less five shown, times kRow.
    list->SetCurSel(9);
    EXPECT_EQ(list->GetTopOffset(), 5 * kRow);
    list->ResetContent();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(list->GetTopOffset(), 0);
    EXPECT_FALSE(list->Scrollbar()->IsVisible());
    list->SetFocus();
    // With no rows, none of these keys, nor the click below, finds a row to select or report.
    for (std::uint32_t key : {vk::kDown, vk::kUp, vk::kEnd, vk::kNext}) {
        Key(key);
    }
    Click(60, RowY(0));
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_TRUE(events_.lines.empty());
}

// ---- scroll bar and buttons ----

TEST_F(ListBoxTest, TheScrollBarShowsOnlyWhileRowsOverflowAndMovesTheRows) {
    // Five rows fill the height exactly, so nothing overflows and the bar stays hidden.
    CxSkinListBox* list = Add(5);
    CxSkinScrollbar* bar = list->Scrollbar();
    EXPECT_FALSE(bar->IsVisible());
    Wheel(60, kTop + 10, -1);
    EXPECT_EQ(list->GetTopOffset(), 0) << "rows that fit do not scroll";
    // A sixth row overflows by one row. The bar appears at the right edge, in the list's own
    // coordinates, and the rows area narrows by kScrollWidth.
    list->AddString(L"Row 5");
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetRect().right, 200);
    EXPECT_EQ(list->RowsArea().right, 200 - CxSkinListBox::kScrollWidth);
    Wheel(60, kTop + 10, -1);
    EXPECT_EQ(list->GetTopOffset(), kRow);
    EXPECT_EQ(bar->GetPos(), kRow) << "the bar follows the wheel";
    Wheel(60, kTop + 10, 1);
    EXPECT_EQ(list->GetTopOffset(), 0);
    // A press on the bar's track below the thumb pages the rows down.
    Click(kLeft + 200 - 4, kTop + 5 * kRow - 2);
    // With six rows and five shown, the largest offset is kRow, so the page stops there.
    EXPECT_EQ(list->GetTopOffset(), kRow);
    list->DeleteString(0);
    // Back to five rows, the bar hides again.
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_TRUE(events_.lines.empty()) << "scrolling chooses nothing";
}

TEST_F(ListBoxTest, ScrollButtonsWithPicturesStepByTheScrollStep) {
    CxSkinListBox* list = Add();
    EXPECT_EQ(list->GetScrollStep(), 0);
    list->SetScrollImage(IxSkinListBox::kUpNormal, Picture(L"up", 16, 10, 0xFF00FF00));
    list->SetScrollImage(IxSkinListBox::kDownNormal, Picture(L"down", 16, 10, 0xFFFF0000));
    list->SetScrollStep(10);
    Pump();
    ASSERT_TRUE(list->UpButton()->IsVisible());
    ASSERT_TRUE(list->DownButton()->IsVisible());
    // The 16 x 10 down picture takes the bottom of the right column, and the bar is shortened to
    // lie between the two buttons, from 10 to 110.
    EXPECT_EQ(list->DownButton()->GetRect(), (platform::Rect{184, 110, 200, 120}));
    EXPECT_EQ(list->Scrollbar()->GetRect(), (platform::Rect{184, 10, 200, 110}));
    Click(kLeft + 190, kTop + 115);
    Click(kLeft + 190, kTop + 115);
    // Two clicks on the down button at a step of 10 give 20. One click on the up button takes back
    // 10. Two wheel notches then add 20, so the wheel also moves by the step.
    EXPECT_EQ(list->GetTopOffset(), 20);
    Click(kLeft + 190, kTop + 5);
    EXPECT_EQ(list->GetTopOffset(), 10);
    Wheel(60, kTop + 10, -2);
    EXPECT_EQ(list->GetTopOffset(), 30);
    // The buttons show their pictures on top of the rows.
    dialog_->PaintWindow();
    EXPECT_EQ(dialog_->BackBuffer().Pixel(kLeft + 190, kTop + 115), 0xFFFF0000u);
}

TEST_F(ListBoxTest, ADisabledListTakesNoInput) {
    CxSkinListBox* list = Add();
    // With the list disabled, the click, key and wheel that follow change nothing and report
    // nothing.
    list->Enable(false, true);
    Click(60, RowY(1));
    list->SetFocus();
    Key(vk::kDown);
    Wheel(60, kTop + 10, -1);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(list->GetTopOffset(), 0);
    EXPECT_TRUE(events_.lines.empty());
}

// ---- looks ----

TEST_F(ListBoxTest, RowsShowTheirPicturesAndTheSelectedColour) {
    // Three rows in the height of four, so the space below the last row shows the background
    // picture. No row overflows, so there is no scroll bar at x 195.
    CxSkinListBox* list = Add(3, 4 * kRow);
    list->SetBkImage(Picture(L"listbg", 40, 40, 0xFF101010));
    list->SetSelectedBackColor(0xFF0000FF);
    list->SetCurSel(1);
    dialog_->PaintWindow();
    // A reference to the back buffer, so the checks after the second PaintWindow read the new
    // paint.
    const platform::Surface& shot = dialog_->BackBuffer();
    EXPECT_EQ(shot.Pixel(kLeft + 195, RowY(1)), 0xFF0000FFu) << "the selected row's colour";
    EXPECT_EQ(shot.Pixel(kLeft + 195, RowY(0)), 0xFF101010u) << "the background picture";
    EXPECT_EQ(shot.Pixel(kLeft + 195, kTop + 4 * kRow - 2), 0xFF101010u) << "below the rows";
    // Row pictures take the place of the flat selected colour and of the background under the
    // rows.
    list->SetItemImage(IxSkinListBox::kNormal, Picture(L"rownormal", 40, 24, 0xFF00FF00));
    list->SetItemImage(IxSkinListBox::kSelected, Picture(L"rowlit", 40, 24, 0xFFFF0000));
    list->Redraw();
    dialog_->PaintWindow();
    EXPECT_EQ(shot.Pixel(kLeft + 195, RowY(1)), 0xFFFF0000u) << "the selected row's picture";
    EXPECT_EQ(shot.Pixel(kLeft + 195, RowY(2)), 0xFF00FF00u) << "a normal row's picture";
}

TEST_F(ListBoxTest, TheItemHeightAndMarginsPlaceTheRows) {
    CxSkinListBox* list = Add(3, 100);
    list->SetItemHeight(30);
    // Margins of 5 left and right and 10 top and bottom leave 190 x 80 for rows of 30.
    list->SetListMargin(5, 10, 5, 10);
    // 80 pixels for 90 of rows: the scroll column takes the right of the area.
    EXPECT_TRUE(list->IsScrollable());
    // The rows area is the list less its margins, 5 to 195 across and 10 to 90 down, with the
    // scroll column taken off the right.
    EXPECT_EQ(list->RowsArea(), (platform::Rect{5, 10, 195 - CxSkinListBox::kScrollWidth, 90}));
    EXPECT_EQ(list->RowAtPoint(10, 9), -1);
    EXPECT_EQ(list->RowAtPoint(10, 10), 0);
    // y 70 is 60 below the top margin, and 60 / 30 gives row 2. x 2 lies in the left margin.
    EXPECT_EQ(list->RowAtPoint(10, 70), 2);
    EXPECT_EQ(list->RowAtPoint(2, 70), -1) << "in the left margin";
    // Three rows of 30 plus margins of 10 and 10 give 110.
    EXPECT_EQ(list->HeightForRows(3), 110);
}

TEST_F(ListBoxTest, RefusedValuesChangeNothing) {
    CxSkinListBox* list = Add(3);
    list->SetCurSel(2);
    // Each refused call throws CxSkinControlsException and leaves the state set before it, as the
    // checks after the calls confirm.
    EXPECT_THROW(list->SetCurSel(3), CxSkinControlsException);
    EXPECT_THROW(list->SetCurSel(-2), CxSkinControlsException);
    EXPECT_THROW(list->DeleteString(3), CxSkinControlsException);
    EXPECT_THROW(list->DeleteString(-1), CxSkinControlsException);
    EXPECT_THROW(list->GetItemText(7), CxSkinControlsException);
    EXPECT_THROW(list->SetItemHeight(0), CxSkinControlsException);
    EXPECT_THROW(list->SetScrollStep(-1), CxSkinControlsException);
    EXPECT_THROW(list->SetScrollImage(IxSkinListBox::kScrollPictureCount, L"x"),
                 CxSkinControlsException);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetItemHeight(), kRow);
    // Each picture setter given a missing file must throw with its own message followed by the
    // path.
    const struct {
        std::function<void(const std::wstring&)> set;
        std::wstring message;
    } pictures[] = {
        {[&](const std::wstring& p) { list->SetBkImage(p); },
         L"ListBox background: failed to load "},
        {[&](const std::wstring& p) { list->SetItemImage(IxSkinListBox::kNormal, p); },
         L"ListBox ItemNormal: failed to load "},
        {[&](const std::wstring& p) { list->SetScrollImage(IxSkinListBox::kScrollBackground, p); },
         L"Scroll background: failed to load "},
    };
    for (const auto& picture : pictures) {
        try {
            picture.set(L"/no/such.png");
            // Reached only when set returned without throwing.
            ADD_FAILURE() << "no exception for " << platform::ToUtf8(picture.message);
        } catch (const CxSkinControlsException& e) {
            EXPECT_EQ(e.Message(), picture.message + L"/no/such.png");
        }
    }
}

// ---- rows from other threads ----

// Worker threads never touch the list: they post each row to the
// user-interface thread, which adds it there while the user scrolls. Every
// row arrives once, and each worker's rows keep their order.
TEST_F(ListBoxTest, RowsPostedByWorkersArriveOnceEachInOrderWhileTheUserScrolls) {
    // Starts with no rows. Only the test thread, through Wheel's pump, runs the posted tasks that
    // add them.
    CxSkinListBox* list = Add(0);
    constexpr int kWorkers = 4;
    constexpr int kRowsEach = 150;
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // Each worker waits for go, so all four start posting together.
        workers.emplace_back([this, list, w, &go] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kRowsEach; ++i) {
                // Each row's name is the worker number and its text is that worker's running
                // count.
                loop_.PostTask([list, w, i] {
                    list->AddItem(platform::Format(L"{}", w), platform::Format(L"{}", i));
                });
            }
        });
    }
    go = true;
    // Each turn wheels down a notch, or up three on every seventh turn, and pumps. It stops once
    // all 600 rows are in or the turn limit is reached.
    for (int turn = 0; turn < 100000 && list->GetCount() < kWorkers * kRowsEach; ++turn) {
        Wheel(60, kTop + 10, turn % 7 == 6 ? 3 : -1);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // After the joins every task has been posted; Pump then runs any still queued.
    Pump();
    ASSERT_EQ(list->GetCount(), kWorkers * kRowsEach);
    // next[w] counts worker w's rows seen so far, and each row's text must equal it, so a lost,
    // repeated or reordered row breaks the count.
    std::vector<int> next(kWorkers, 0);
    for (int row = 0; row < list->GetCount(); ++row) {
        const int w = std::stoi(list->GetItemName(row));
        EXPECT_EQ(list->GetItemText(row), platform::Format(L"{}", next[w]))
            << "worker " << w << " at row " << row;
        ++next[w];
    }
    EXPECT_EQ(next, std::vector<int>(kWorkers, kRowsEach));
    // The offset cannot pass the largest one, 595 rows times kRow.
    EXPECT_LE(list->GetTopOffset(), (kWorkers * kRowsEach - 5) * kRow);
}

// ---- the row arithmetic ----

TEST(SkinRowViewTest, DegenerateSizesNeverDivideByZero) {
    SkinRowView view;
    // A row height of 0 is used as 1 and a negative view height as empty. With three rows, that
    // makes the page one row and the largest offset 3.
    view.SetRowHeight(0);
    view.SetViewHeight(-5);
    EXPECT_EQ(view.RowAt(0), -1);
    // With no rows, a key has no target.
    EXPECT_FALSE(view.KeyTarget(vk::kDown, -1).has_value()) << "no rows";
    view.SetRowCount(3);
    EXPECT_EQ(view.RowHeight(), 1);
    EXPECT_EQ(view.RowsPerPage(), 1);
    EXPECT_EQ(view.MaxOffset(), 3);
    // With a page of one row, Page Down from 0 goes to 1.
    EXPECT_EQ(view.KeyTarget(vk::kNext, 0), 1);
    // Rows outside 0 to 2 cannot be scrolled to.
    EXPECT_FALSE(view.ScrollIntoView(-1));
    EXPECT_FALSE(view.ScrollIntoView(3));
    // Rows of 10 in a view of 25 give content of 30 and a largest offset of 5; at offset 0, rows 0
    // to 2 show.
    view.SetRowHeight(10);
    view.SetViewHeight(25);
    EXPECT_EQ(view.FirstShown(), 0);
    EXPECT_EQ(view.EndShown(), 3);
    view.SetOffset(7);
    EXPECT_EQ(view.Offset(), 5) << "clamped to the end";
    EXPECT_EQ(view.FirstShown(), 0);
    // RowAt takes a y within the view. At offset 5, y 4 is content 9, in row 0, and y 5 is content
    // 10, in row 1. y 25 is the view's bottom edge.
    EXPECT_EQ(view.RowAt(4), 0);
    EXPECT_EQ(view.RowAt(5), 1);
    EXPECT_EQ(view.RowAt(25), -1) << "below the view";
    // One row of 10 fits the view of 25, so the largest offset is 0.
    view.SetRowCount(1);
    EXPECT_EQ(view.Offset(), 0) << "fewer rows pull the offset back";
}

TEST(SkinRowViewTest, HugeRowsStopAtTheEndOfTheIntRange) {
    SkinRowView view;
    // Rows of 1073741823 make five rows about 5.37e9 in all, so the content height stops at
    // INT_MAX. A view of INT_MAX leaves nothing to scroll.
    view.SetRowHeight(INT_MAX / 2);
    view.SetRowCount(5);
    view.SetViewHeight(INT_MAX);
    EXPECT_EQ(view.ContentHeight(), INT_MAX);
    EXPECT_EQ(view.MaxOffset(), 0);
    // 2147483646 / 1073741823 is exactly 2. Row 3 would start at 3221225469, past INT_MAX, so the
    // shown rows end at 3.
    EXPECT_EQ(view.RowAt(INT_MAX - 1), 2);
    EXPECT_EQ(view.EndShown(), 3);
    view.SetViewHeight(100);
    // Row 4's top, 4294967292, also stops at INT_MAX, so bringing row 4 into a view of 100 needs
    // an offset of INT_MAX - 100.
    EXPECT_TRUE(view.ScrollIntoView(4));
    EXPECT_EQ(view.Offset(), INT_MAX - 100);
    EXPECT_EQ(view.RowTop(4), INT_MAX);
}

}  // namespace
}  // namespace family_test
