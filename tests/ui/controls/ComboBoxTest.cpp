// Combo boxes: the drop-down list opened by the label and the button,
// rows chosen by mouse and keys, closing without a choice, placement at
// the work area's edge, the editable form and refused values.
#include <gtest/gtest.h>

#include "FamilyFixture.h"
#include "karaoke/context/CxSkinControlsException.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CxSkinComboBox.h"
#include "ui/controls/CxSkinDropList.h"
#include "ui/controls/CxSkinListBox.h"
#include "ui/controls/CxSkinTextBox.h"

namespace family_test {
namespace {

namespace vk = platform::vk;
using Lines = std::vector<std::wstring>;

class ComboBoxTest : public FamilyFixture {
  protected:
    // 160 x 26 at (20, 20) with four rows.
    CxSkinComboBox* Add(bool editable = false, platform::Rect rect = {20, 20, 180, 46}) {
        // Every combo gets the same four rows, one of them non-ASCII, and Add opens the dialog
        // before returning.
        auto* combo = new CxSkinComboBox();
        combo->SetName(L"c");
        combo->SetListener(&log_);
        combo->SetEditable(editable);
        for (const wchar_t* row : {L"Pop", L"Rock", L"民谣", L"Jazz"}) {
            combo->AddString(row);
        }
        combo->Create(rect, dialog_.get(), 1);
        Open();
        return combo;
    }
    platform::Rect ListRect(CxSkinComboBox* combo) const {
        // The drop list has its own window, so its rectangle is in screen coordinates.
        return loop_.GetRect(combo->DropList()->Window());
    }
    // The screen point of a row of the open list.
    platform::Point Row(CxSkinComboBox* combo, int row) const {
        const platform::Rect r = ListRect(combo);
        // Moves 30 px in, then 1 px plus one item height per row plus 12 down. Row 2 lands at top
        // + 1 + 2 * kDefaultItemHeight + 12.
        return {r.left + 30, r.top + 1 + row * CxSkinListBox::kDefaultItemHeight + 12};
    }
};

TEST_F(ComboBoxTest, LabelOpensTheListBelowAndAClickChoosesARow) {
    CxSkinComboBox* combo = Add();
    EXPECT_EQ(combo->GetTypeName(), L"combo");
    Click(60, 30);
    ASSERT_TRUE(combo->IsDroppedDown());
    const platform::Rect list = ListRect(combo);
    // The list lines up with the combo's left edge at 20, starts at its bottom at 46 and is as
    // wide as it is.
    EXPECT_EQ(list.left, Screen(20, 0).x);
    EXPECT_EQ(list.top, Screen(0, 46).y);
    EXPECT_EQ(list.Width(), 160);
    // The dialog stays the active window while the list is open.
    EXPECT_EQ(loop_.ActiveWindow(), dialog_->Window());
    // The pointer moves over the row before clicking it, as a real mouse would.
    backend_.Move(Row(combo, 2));
    backend_.Click(Row(combo, 2));
    Pump();
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(combo->GetText(), L"民谣");
    EXPECT_EQ(log_.lines, (Lines{L"combo:c sel 2"}));
}

TEST_F(ComboBoxTest, KeysMoveInTheOpenListAndEnterChooses) {
    CxSkinComboBox* combo = Add();
    combo->SetCurSel(1);
    Click(170, 30);  // the drop button
    ASSERT_TRUE(combo->IsDroppedDown());
    // The highlight starts on the current selection.
    EXPECT_EQ(combo->DropList()->List()->GetHighlight(), 1);
    Key(vk::kDown);
    Key(vk::kDown);
    // From row 1, two downs reach row 3 and the third changes nothing. The up then goes back to 2.
    Key(vk::kDown);  // stops at the last row
    Key(vk::kUp);
    Key(vk::kReturn);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->GetCurSel(), 2);
    // Closed and focused: arrows choose directly, F4 opens, Escape closes without a choice.
    Key(vk::kUp);
    EXPECT_EQ(combo->GetCurSel(), 1);
    // F1 + 3 is F4.
    Key(vk::kF1 + 3);
    EXPECT_TRUE(combo->IsDroppedDown());
    Key(vk::kEscape);
    EXPECT_FALSE(combo->IsDroppedDown());
    // Choosing logs a sel line and no closeup. Escape logs only closeup.
    EXPECT_EQ(log_.lines, (Lines{L"combo:c sel 2", L"combo:c sel 1", L"closeup:c"}));
}

TEST_F(ComboBoxTest, APressElsewhereOrTheButtonAgainClosesWithoutAChoice) {
    CxSkinComboBox* combo = Add();
    Click(60, 30);
    // A press outside both the combo and its list closes it.
    Click(300, 200);
    EXPECT_FALSE(combo->IsDroppedDown());
    Click(170, 30);
    EXPECT_TRUE(combo->IsDroppedDown());
    Click(170, 30);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->GetCurSel(), -1);
    // Each close without a choice logs a closeup and leaves the selection at -1.
    EXPECT_EQ(log_.lines, (Lines{L"closeup:c", L"closeup:c"}));
}

TEST_F(ComboBoxTest, OpensAboveWhenTheWorkAreaEndsBelow) {
    // The work area ends at 700 while the screen is 1080 high, so the rows do not fit below the
    // combo.
    backend_.SetScreen({1920, 1080}, 96, platform::Rect{0, 0, 1920, 700});
    CxSkinComboBox* combo = Add(false, {20, 250, 180, 276});
    Click(60, 260);
    const platform::Rect list = ListRect(combo);
    // Opened above, the list's bottom touches the combo's top.
    EXPECT_EQ(list.bottom, Screen(0, 250).y);
}

TEST_F(ComboBoxTest, EditableBoxTypesAndReportsEnter) {
    CxSkinComboBox* combo = Add(true);
    ASSERT_NE(combo->EditArea(), nullptr);
    Click(60, 30);
    // In the editable form the label area takes typing instead of opening the list.
    EXPECT_FALSE(combo->IsDroppedDown());
    Type(L"Blues");
    Key(vk::kReturn);
    EXPECT_EQ(combo->GetText(), L"Blues");
    EXPECT_EQ(log_.lines.back(), L"comboenter:c=Blues");
    Click(170, 30);
    backend_.Click(Row(combo, 0));
    Pump();
    // Choosing a row replaces the typed text.
    EXPECT_EQ(combo->GetText(), L"Pop");
}

TEST_F(ComboBoxTest, RefusedValues) {
    CxSkinComboBox* combo = Add();
    combo->SetCurSel(3);
    // With four rows, 4 and -2 are refused, while -1 is used elsewhere to mean no selection.
    EXPECT_THROW(combo->SetCurSel(4), CxSkinControlsException);
    EXPECT_THROW(combo->SetCurSel(-2), CxSkinControlsException);
    EXPECT_THROW(combo->DeleteString(9), CxSkinControlsException);
    EXPECT_THROW(combo->SetDropRows(0), CxSkinControlsException);
    // None of the refused calls changed the selection.
    EXPECT_EQ(combo->GetCurSel(), 3);
    try {
        combo->SetLabelBkImage(L"/no/label.png");
        ADD_FAILURE();
    } catch (const CxSkinControlsException& e) {
        EXPECT_EQ(e.Message(), L"SetLabelBkImage: failed to load /no/label.png");
    }
    try {
        combo->SetDropListBkImage(L"/no/list.png");
        ADD_FAILURE();
    } catch (const CxSkinControlsException& e) {
        EXPECT_EQ(e.Message(), L"DropList background: failed to load /no/list.png");
    }
    combo->DeleteString(0);
    // Deleting row 0 moves the selection from 3 to 2, so it stays on Jazz.
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(combo->GetText(), L"Jazz");
}

}  // namespace
}  // namespace family_test
