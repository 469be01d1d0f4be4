// What the views draw, probed pixel by pixel on image surfaces with solid
// one-colour pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ViewFixtures.h"
#include "evaluation/views/CPitchGraphView.h"
#include "evaluation/views/ReplayPitchGraphData.h"
#include "evaluation/views/ResultAreaView.h"
#include "support/TempDir.h"

namespace {

using evaluation::views::ReplayPitchGraphData;
using view_fixtures::Near;

constexpr std::uint32_t kCyan = 0xFF00FFFF;
// The grey that the bar test expects beyond a bar's value, compared with tolerance 3.
constexpr std::uint32_t kGrey = 0xFFA9A9A9;

// A loose test for the sung line: red under 60, green and blue over 200, alpha ignored, so pixels
// that are not exactly cyan still count.
bool Cyan(std::uint32_t p) {
    return ((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
}

class GraphDrawing : public ::testing::Test {
  protected:
    // The folder must be written before the pictures and captions load from it. data_ is built
    // from SyntheticReplay when the fixture is constructed, and it is declared before view_, so
    // the view's pointer to it stays valid until the view is destroyed.
    void SetUp() override {
        view_fixtures::WriteProgramFolder(dir_.Path());
        pictures_ = evaluation::views::ResultPictures::Load(dir_.Folder(), false);
        captions_ = evaluation::views::ResultCaptions::Load(dir_.Folder(), L"Enu");
        // 800 x 184: 100 pixels a second, one pixel a code unit.
        view_.Setup({0, 110, 800, 294}, pictures_, captions_);
        view_.SetData(&data_);
        view_.SetHighestCode(data_.HighestCode());  // 20: range 60
    }
    // Paints onto a fresh 800 x 300 surface so nothing from an earlier position remains. The
    // returned reference is to surface_, which the next call replaces.
    const platform::Surface& PaintAt(int positionMs) {
        view_.SetPosition(positionMs);
        surface_ = platform::Surface(800, 300);
        platform::Graphics g(surface_);
        view_.Paint(g);
        return surface_;
    }
    // y of a code on this graph (range 60): 294 - (code + 126).
    static int Y(int code) { return 294 - (code + 126); }

    testing_support::TempDir dir_;
    evaluation::views::ResultPictures pictures_;
    evaluation::views::ResultCaptions captions_;
    ReplayPitchGraphData data_{view_fixtures::SyntheticReplay()};
    CPitchGraphView view_;
    platform::Surface surface_;
};

// At 100 pixels a second, x 200 is 2 s and x 100 is 1 s, both inside code 0 (0 to 3200 ms). x 360
// is 3.6 s, inside the rest from 3200 to 4800 ms.
TEST_F(GraphDrawing, TheSungLineRunsUpToThePresentOnly) {
    const platform::Surface& s = PaintAt(4000);  // origin 0, present at x 400
    EXPECT_TRUE(Cyan(s.Pixel(200, Y(0)))) << "2 s, sung on code 0";
    EXPECT_TRUE(Cyan(s.Pixel(100, Y(0))));
    EXPECT_FALSE(Cyan(s.Pixel(360, Y(0)))) << "3.6 s is a rest: the line breaks";
    // Code 20 from 4.8 s lies right of the present: drawn as a bar, not sung.
    EXPECT_FALSE(Cyan(s.Pixel(600, Y(20))));
    EXPECT_TRUE(Near(s.Pixel(400, 150), 0xFFFFFFFF, 2)) << "the present line";
}

TEST_F(GraphDrawing, MarksOnRestsAreNeitherDrawnNorCounted) {
    const platform::Surface& s = PaintAt(4000);
    // markY probes 2 pixels into the 6-pixel mark pictures, and x 102 is the 1 s mark at x 100
    // plus 2. Only the vibrato at 1 s counts: the one at 3.5 s lies on the rest, the struck-off
    // one at 2 s is not drawn, and the up glide at 6 s is still ahead.
    const int markY = 110 + 92 + 10 + 2;
    EXPECT_TRUE(Near(s.Pixel(102, markY), view_fixtures::kMarkColour))
        << "vibrato at 1 s, on a note";
    EXPECT_FALSE(Near(s.Pixel(352, markY), view_fixtures::kMarkColour))
        << "vibrato at 3.5 s, on a rest";
    EXPECT_FALSE(Near(s.Pixel(202, markY), view_fixtures::kMarkColour)) << "struck off";
    EXPECT_EQ(view_.ShownCount(), 1);

    // The strip (1600 - 278 = 522 wide for 16 s) shows the 1 s mark, not
    // the one on the rest. Origin -4000: x = 139 + (t + 4000) * 522 / 16000.
    const int stripMarkY = (30 + 96) / 2 + 10 + 1;
    // The arithmetic is integer: stripX(1000) = 139 + 5000 * 522 / 16000 + 1 = 139 + 163 + 1 =
    // 303.
    const auto stripX = [](int t) { return 139 + (t + 4000) * 522 / 16000 + 1; };
    EXPECT_TRUE(Near(s.Pixel(stripX(1000), stripMarkY), view_fixtures::kMarkColour));
    EXPECT_FALSE(Near(s.Pixel(stripX(3500), stripMarkY), view_fixtures::kMarkColour));
}

// The present stays at x 400 while the origin moves. At 500 ms the 1 s mark would sit at x 450,
// right of the present; at 1500 ms it sits at x 350 and shows.
TEST_F(GraphDrawing, MarksRightOfThePresentWaitAndSwitchesHideThem) {
    const int markY = 110 + 92 + 10 + 2;
    EXPECT_FALSE(Near(PaintAt(500).Pixel(452, markY), view_fixtures::kMarkColour))
        << "the 1 s mark is still ahead at 0.5 s";
    EXPECT_TRUE(Near(PaintAt(1500).Pixel(352, markY), view_fixtures::kMarkColour));
    CPitchGraphView::Switches off;
    off.downAndVibratoMarks = false;
    view_.SetSwitches(off);
    EXPECT_FALSE(Near(PaintAt(1500).Pixel(352, markY), view_fixtures::kMarkColour));
}

TEST_F(GraphDrawing, TheArrowStandsOnTheSungPitchOfThePresentItem) {
    const platform::Surface& onNote = PaintAt(2000);
    // x 402 is 2 pixels into the arrow picture at the present line, and the arrow's top sits 11
    // pixels above the code-0 row. Over the rest at 4 s, the whole graph column from y 110 to 293
    // must be free of it.
    EXPECT_TRUE(Near(onNote.Pixel(402, Y(0) - 11 + 2), view_fixtures::kArrowColour));
    const platform::Surface& onRest = PaintAt(4000);
    for (int y = 110; y < 294; ++y) {
        ASSERT_FALSE(Near(onRest.Pixel(402, y), view_fixtures::kArrowColour))
            << "no arrow over a rest, y " << y;
    }
}

TEST_F(GraphDrawing, PastNotesTakeTheColoursOfThePast) {
    const platform::Surface& s = PaintAt(4000);
    // Inside the bars, between the sung line and the outline: the past bar
    // is covered in its blue, the future one stays grey.
    const std::uint32_t pastBar = s.Pixel(200, Y(0) + 4);
    const std::uint32_t futureBar = s.Pixel(600, Y(20) + 4);
    EXPECT_GT(pastBar & 0xFF, ((pastBar >> 16) & 0xFF) + 30) << "blue over red in the past";
    EXPECT_GT((futureBar >> 16) & 0xFF, ((pastBar >> 16) & 0xFF) + 10) << "grey ahead";
}

class PanelDrawing : public ::testing::Test {
  protected:
    void SetUp() override {
        view_fixtures::WriteProgramFolder(dir_.Path());
        // Empty captions are enough, as these tests probe only pictures and fills. Each Paint sets
        // the values and draws the Results phase onto a fresh 1020 x 588 surface.
        area_.Setup(dir_.Folder(), false, evaluation::views::ResultCaptions{});
        area_.SetPhase(ResultAreaView::Phase::Results);
    }
    const platform::Surface& Paint(const evaluation::views::ResultValues& v) {
        area_.Panels().SetResults(v);
        surface_ = platform::Surface(1020, 588);
        platform::Graphics g(surface_);
        area_.Paint(g, {0, 0, 1020, 588}, {});
        return surface_;
    }
    testing_support::TempDir dir_;
    ResultAreaView area_;
    platform::Surface surface_;
};

TEST_F(PanelDrawing, TheTotalIsDrawnWithDigitPicturesAtTheirAdvances) {
    evaluation::views::ResultValues v;
    v.total = 78.57f;
    const platform::Surface& s = Paint(v);
    // Panel origin (117, 54): digits from (217, 204), the point 45 lower.
    const struct {
        int x;
        int y;
        std::uint32_t colour;
    } probes[] = {{217, 204, view_fixtures::kDigitColour + 7},
                  {277, 204, view_fixtures::kDigitColour + 8},
                  {338, 249, view_fixtures::kDotColour},
                  {369, 204, view_fixtures::kDigitColour + 5},
                  {430, 204, view_fixtures::kDigitColour + 7}};
    for (const auto& p : probes) {
        EXPECT_TRUE(Near(s.Pixel(p.x + 2, p.y + 2), p.colour, 0)) << "x " << p.x;
    }
}

TEST_F(PanelDrawing, BarsAreGreyBeyondTheRoundedValue) {
    evaluation::views::ResultValues v;
    v.pitch = 49.6f;                                          // shown as 50
    v.stability = 103.0f;                                     // above the scale: full, no grey
    v.performance = std::numeric_limits<float>::quiet_NaN();  // none: all grey
    const platform::Surface& s = Paint(v);
    // Bars from x 297 (117 + 180), 485 long, rows at y 359 + 41 i (+7 inside).
    const auto at = [&s](int row, float fraction) {
        return s.Pixel(297 + static_cast<int>(485 * fraction), 359 + 41 * row + 7);
    };
    EXPECT_FALSE(Near(at(0, 0.45f), kGrey, 3));
    EXPECT_TRUE(Near(at(0, 0.55f), kGrey, 3));
    EXPECT_FALSE(Near(at(1, 0.99f), kGrey, 3));
    EXPECT_TRUE(Near(at(2, 0.05f), kGrey, 3));
}

TEST_F(PanelDrawing, TheRadarPolygonReachesEachValue) {
    evaluation::views::ResultValues v;
    v.pitch = 100;  // up from the centre (707, 199)
    v.stability = 100;
    const platform::Surface& s = Paint(v);
    // The polygon fill is tested loosely: green and blue over 120, red under 80. y 139 lies 60 of
    // the 115 pixels up the pitch axis.
    const auto cyanish = [](std::uint32_t p) {
        return ((p >> 8) & 0xFF) > 120 && (p & 0xFF) > 120 && ((p >> 16) & 0xFF) < 80;
    };
    EXPECT_TRUE(cyanish(s.Pixel(707 + 2, 199 - 60))) << "half-way up the pitch axis";
    // Performance is 0: nothing filled towards it (down and right).
    EXPECT_FALSE(cyanish(s.Pixel(707 + 29, 199 + 40)));
}

TEST(ResultArea, TheWaitingAnimationShowsOnePictureAPaint) {
    testing_support::TempDir dir;
    view_fixtures::WriteProgramFolder(dir.Path());
    ResultAreaView area;
    area.Setup(dir.Folder(), false, evaluation::views::ResultCaptions{});
    area.SetPhase(ResultAreaView::Phase::Preparing);
    platform::Surface s(1020, 588);
    platform::Graphics g(s);
    for (int paint = 0; paint < 10; ++paint) {
        // Each Paint in the Preparing phase moves to the next of 8 pictures. Ten paints check the
        // wrap from 7 back to 0 and on to 1.
        EXPECT_EQ(area.WaitingFrame(), paint % 8);
        area.Paint(g, {0, 0, 1020, 588}, {});
    }
}

}  // namespace
