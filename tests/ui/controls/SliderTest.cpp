// Sliders and progress bars: value and thumb position both ways in every
// form, clicks on the track, drags with the veto, keys and wheel, display
// formats and the values the setters refuse.
#include <gtest/gtest.h>

#include "FamilyFixture.h"
#include "karaoke/context/CxSkinControlsException.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CxSkinSlider.h"

namespace family_test {
namespace {

namespace vk = platform::vk;

// Exercises the slider control's four forms inside a dialog fixture that feeds synthetic presses,
// moves, keys and wheel notches. Add builds a slider named "vol" at (10, 10) that reports to the
// fixture's log, which records lines of the form "pos:vol=value flag n", and then opens the
// dialog. Tests that need a fresh dialog for each case rebuild dialog_ before calling Add.
// Positions map onto 188 pixels of thumb travel, and the checks trace that mapping in both
// directions. Other tests build a slider with no window to check the value text and to check that
// refused setter values throw and leave the state unchanged.
class SliderTest : public FamilyFixture {
  protected:
    // A slider of form at (10, 10): 200 x 20 lying, 20 x 200 standing.
    CxSkinSlider* Add(int form) {
        auto* slider = new CxSkinSlider();
        slider->SetName(L"vol");
        slider->SetForm(form);
        slider->SetListener(&log_);
        // Both standing forms swap width and height, so a progress bar is sized like a slider of
        // the same orientation.
        const bool vertical =
            form == IxSkinSlider::kVertical || form == IxSkinSlider::kProgressVertical;
        slider->Create(vertical ? platform::Rect{10, 10, 30, 210} : platform::Rect{10, 10, 210, 30},
                       dialog_.get(), 1);
        // Opens only after the control exists, so it is laid out and painted with the dialog.
        Open();
        return slider;
    }
};

TEST_F(SliderTest, PositionAndThumbAgreeBothWaysInBothSliderForms) {
    struct Case {
        int form;
        int pos;
        platform::Rect thumb;  // in the slider
    };
    // Travel is 200 - 12 = 188 pixels for 0..100; a standing slider has its minimum at the bottom.
    const Case cases[] = {
        {IxSkinSlider::kHorizontal, 0, {0, 0, 12, 20}},
        {IxSkinSlider::kHorizontal, 50, {94, 0, 106, 20}},
        {IxSkinSlider::kHorizontal, 100, {188, 0, 200, 20}},
        {IxSkinSlider::kVertical, 0, {0, 188, 20, 200}},
        {IxSkinSlider::kVertical, 25, {0, 141, 20, 153}},
        {IxSkinSlider::kVertical, 100, {0, 0, 20, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "form " << c.form << " pos " << c.pos);
        // A new dialog per case, so each slider is alone and the clicks reach the control just
        // added.
        dialog_ = std::make_unique<Host>(loop_);
        dialog_->SetDialogSize(kWidth, kHeight);
        dialog_->Create();
        CxSkinSlider* slider = Add(c.form);
        // For example, 50 puts the leading edge at 188 * 50 / 100 = 94, giving 94..106. A standing
        // slider at 25 has its edge at 188 - 47 = 141.
        slider->SetPos(c.pos, true);
        EXPECT_EQ(slider->ThumbRect(), c.thumb);
        // And back: a press on the thumb's centre after moving away keeps that position.
        slider->SetPos(c.pos == 0 ? 100 : 0, true);
        // Adds the slider's origin at (10, 10). Vertical 25 gives a press at (20, 157).
        const int cx = 10 + (c.thumb.left + c.thumb.right) / 2;
        const int cy = 10 + (c.thumb.top + c.thumb.bottom) / 2;
        Click(cx, cy);
        EXPECT_EQ(slider->GetPos(), c.pos);
    }
}

TEST_F(SliderTest, ProgressFormsShowTheValueAndTakeNoInput) {
    for (const int form : {IxSkinSlider::kProgressHorizontal, IxSkinSlider::kProgressVertical}) {
        dialog_ = std::make_unique<Host>(loop_);
        dialog_->SetDialogSize(kWidth, kHeight);
        dialog_->Create();
        CxSkinSlider* bar = Add(form);
        bar->SetPos(40, true);
        // Progress forms draw no thumb.
        EXPECT_TRUE(bar->ThumbRect().Empty());
        Click(100, 100);
        Wheel(15, 15, 1);
        Key(vk::kRight);
        EXPECT_EQ(bar->GetPos(), 40);
        // Neither SetPos nor the ignored input reported anything to the listener.
        EXPECT_TRUE(log_.lines.empty());
    }
}

TEST_F(SliderTest, ProgressBarFillsItsShareOfTheBar) {
    CxSkinSlider* bar = Add(IxSkinSlider::kProgressHorizontal);
    bar->SetFilledColor(0xFFFF0000);
    bar->SetPos(25, true);
    // Advances time so that the bar is painted before the frame is read.
    Advance(20);
    const platform::Frame* frame = backend_.LastFrame(dialog_->Window());
    ASSERT_NE(frame, nullptr);
    // 25 % of 200 pixels from the left edge at x = 10.
    EXPECT_EQ(frame->At(10 + 40, 20) & 0xFFFFFF, 0xFF0000u);
    // x = 70 is past the filled edge at 10 + 50 = 60.
    EXPECT_NE(frame->At(10 + 60, 20) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(SliderTest, ClickOnTrackMovesThumbCentreThereAndReportsOnce) {
    CxSkinSlider* slider = Add(IxSkinSlider::kHorizontal);
    Click(10 + 150, 20);
    // Centre at 150: leading edge 144 of 188 → 76.6 → 77.
    EXPECT_EQ(slider->GetPos(), 77);
    // One click gives one change report with flag 1 and then the final report with flag 0.
    EXPECT_EQ(log_.lines, (std::vector<std::wstring>{L"pos:vol=77 flag 1", L"pos:vol=77 flag 0"}));
}

TEST_F(SliderTest, DragReportsValuesInOrderAndEndsWithFinal) {
    CxSkinSlider* slider = Add(IxSkinSlider::kHorizontal);
    Press(10 + 6, 20);  // on the thumb at 0
    // 16 is the thumb's centre at position 0 (10 + 6), and 47 pixels is a quarter of 188, so the
    // moves land on 25, 50 and 75.
    for (const int x : {16 + 47, 16 + 94, 16 + 141}) {
        Move(x, 20);
    }
    Release(16 + 141, 20);
    EXPECT_EQ(slider->GetPos(), 75);
    EXPECT_EQ(log_.lines, (std::vector<std::wstring>{L"pos:vol=25 flag 1", L"pos:vol=50 flag 1",
                                                     L"pos:vol=75 flag 1", L"pos:vol=75 flag 0"}));
    // Outside the control the drag goes on (the host captured the mouse).
    log_.lines.clear();
    // 157 is the thumb's centre at 75 (10 + 141 + 6). Dragging far past the right end clamps to
    // the maximum.
    Press(10 + 147, 20);
    Move(500, 20);
    Release(500, 20);
    EXPECT_EQ(slider->GetPos(), 100);
}

TEST_F(SliderTest, CanChangeVetoKeepsTheThumb) {
    CxSkinSlider* slider = Add(IxSkinSlider::kHorizontal);
    // The log vetoes any value above 30. The thumb stays at the last allowed value, and vetoed
    // moves leave no report lines.
    log_.vetoAbove = 30;
    Press(16, 20);
    Move(16 + 47, 20);   // 25: allowed
    Move(16 + 94, 20);   // 50: vetoed
    Move(16 + 141, 20);  // 75: vetoed
    Release(16 + 141, 20);
    EXPECT_EQ(slider->GetPos(), 25);
    EXPECT_EQ(log_.lines, (std::vector<std::wstring>{L"pos:vol=25 flag 1", L"pos:vol=25 flag 0"}));
}

TEST_F(SliderTest, KeysAndWheelStepAndStopAtTheEnds) {
    CxSkinSlider* slider = Add(IxSkinSlider::kHorizontal);
    slider->SetSmallChange(5);
    slider->SetLargeChange(30);
    Click(16, 20);  // focus (no move: already at 0)
    // Right and Up each add the small change: 0 + 5 + 5 = 10. Page Up then adds the large change:
    // 40.
    Key(vk::kRight);
    Key(vk::kUp);
    EXPECT_EQ(slider->GetPos(), 10);
    Key(vk::kPrior);
    EXPECT_EQ(slider->GetPos(), 40);
    Key(vk::kEnd);
    // Past the maximum, Right leaves 100; past the minimum, Left leaves 0 below.
    Key(vk::kRight);
    EXPECT_EQ(slider->GetPos(), 100);
    Key(vk::kHome);
    Key(vk::kLeft);
    EXPECT_EQ(slider->GetPos(), 0);
    // Two notches move only one small step, 0 to 5; a negative notch steps back down.
    Wheel(100, 20, 2);  // two notches: one step each message
    EXPECT_EQ(slider->GetPos(), 5);
    Wheel(100, 20, -1);
    EXPECT_EQ(slider->GetPos(), 0);
}

TEST_F(SliderTest, DisplayedValueFollowsTheScale) {
    // No window is needed: value text comes from the range, the position and the display settings.
    CxSkinSlider slider;
    slider.SetRange(0, 1000);
    slider.SetPos(15, false);
    EXPECT_EQ(slider.GetValueText(), L"15");
    slider.SetValueScale(10);
    // The value is divided by the scale: 15 / 10 = 1.5, and with a scale of 100 it is 0.15.
    EXPECT_EQ(slider.GetValueText(), L"1.5");
    EXPECT_DOUBLE_EQ(slider.ValueOf(15), 1.5);
    slider.SetValueScale(100);
    EXPECT_EQ(slider.GetValueText(), L"0.15");
    slider.SetValueScale(1);
    // At scale 1 this forces one decimal digit even for a whole number.
    slider.SetOneDecimal(true);
    EXPECT_EQ(slider.GetValueText(), L"15.0");
}

TEST_F(SliderTest, RefusedValuesThrowAndChangeNothing) {
    CxSkinSlider slider;
    slider.SetRange(10, 20);
    slider.SetPos(15, false);
    // rfind(start, 0) == 0 checks only that the message begins with start, so the tails may vary.
    const auto refused = [](auto&& call, const std::wstring& start) {
        try {
            call();
            ADD_FAILURE() << "not refused";
        } catch (const CxSkinControlsException& e) {
            EXPECT_EQ(e.Message().rfind(start, 0), 0u) << e.what();
        }
    };
    // Equal bounds count as max <= min, as reversed ones do.
    refused([&] { slider.SetRange(5, 5); },
            L"CxSkinSlider::SetRange: max <= min error, exchange them !");
    refused([&] { slider.SetRange(30, 20); }, L"CxSkinSlider::SetRange: max <= min");
    refused([&] { slider.SetPos(21, true); }, L"CxSkinSlider::SetPos");
    refused([&] { slider.SetPos(-1, true); }, L"CxSkinSlider::SetPos");
    // Forms 4 and -1 lie outside the four forms used above.
    refused([&] { slider.SetForm(4); }, L"CxSkinSlider::SetForm");
    refused([&] { slider.SetForm(-1); }, L"CxSkinSlider::SetForm");
    // 0 and 15 are refused, while the other tests accept 1, 10 and 100.
    refused([&] { slider.SetValueScale(0); }, L"CxSkinSlider::SetValueScale");
    refused([&] { slider.SetValueScale(15); }, L"CxSkinSlider::SetValueScale");
    refused([&] { slider.SetSmallChange(0); }, L"CxSkinSlider::SetSmallChange");
    refused([&] { slider.SetSkinImage(2, L"/no/such.png"); },
            L"CxSkinSlider::SetSkinImage: failed to load skin (/no/such.png)!");
    // Missing files are refused for the thumb and then, with a valid thumb picture, for the bar.
    refused([&] { slider.SetMap(L"/no/bar.png", L"", L"/no/thumb.png"); },
            L"CxSkinSlider::SetMap: thumb image is invalid!");
    refused([&] { slider.SetMap(L"/no/bar.png", L"", Picture(L"thumb", 10, 10, 0xFFFFFFFF)); },
            L"CxSkinSlider::SetMap: bar image is invalid!");
    // After every refusal the range 10..20, position 15, default form and value text are all still
    // in place.
    EXPECT_EQ(slider.GetMin(), 10);
    EXPECT_EQ(slider.GetMax(), 20);
    EXPECT_EQ(slider.GetPos(), 15);
    EXPECT_EQ(slider.GetForm(), IxSkinSlider::kHorizontal);
    EXPECT_EQ(slider.GetValueText(), L"15");
}

TEST_F(SliderTest, ThumbPictureSetsTheThumbLength) {
    CxSkinSlider* slider = Add(IxSkinSlider::kHorizontal);
    slider->SetMap(Picture(L"bar", 40, 6, 0xFF202020), L"", Picture(L"knob", 20, 20, 0xFFFFFFFF));
    slider->SetPos(100, true);
    // The 20-pixel-wide knob picture sets the thumb length, so travel is 200 - 20 = 180, and
    // position 100 gives 180..200.
    EXPECT_EQ(slider->ThumbRect(), (platform::Rect{180, 0, 200, 20}));
}

}  // namespace
}  // namespace family_test
