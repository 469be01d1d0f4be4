// The area's repaint from its prepared layers: a paint limited by a clip
// and a paint of a view that has painted before both give the pixels a
// whole first paint gives; the waiting text follows the phase.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ViewFixtures.h"
#include "evaluation/views/ReplayPitchGraphData.h"
#include "evaluation/views/ResultAreaView.h"
#include "support/TempDir.h"

namespace {

using evaluation::views::ReplayPitchGraphData;

constexpr int kWidth = 1020;
constexpr int kHeight = 588;
const platform::RectF kArea{0, 0, kWidth, kHeight};

// A live view of the small layout with the synthetic performance.
class AreaRepaint : public ::testing::Test {
  protected:
    void SetUp() override { view_fixtures::WriteProgramFolder(dir_.Path()); }

    std::unique_ptr<ResultAreaView> NewView() {
        auto view = std::make_unique<ResultAreaView>();
        view->Setup(dir_.Folder(), false,
                    evaluation::views::ResultCaptions::Load(dir_.Folder(), L"Enu"));
        view->SetLive(true);
        view->Graph().SetData(&data_);
        view->Graph().SetHighestCode(data_.HighestCode());
        view->Panels().SetResults(data_.Results());
        view->SetPhase(ResultAreaView::Phase::Singing);
        return view;
    }

    // Paints view at positionMs; a clip of zero size paints the whole area.
    static platform::Surface Paint(ResultAreaView& view, int positionMs,
                                   const platform::RectF& clip = {}) {
        platform::Surface surface(kWidth, kHeight);
        platform::Graphics g(surface);
        if (clip.width > 0) {
            g.ClipRect(clip);
        }
        view.Graph().SetPosition(positionMs);
        view.Paint(g, kArea, {positionMs, true});
        return surface;
    }

    // The first pixel inside rect where a and b differ, as text; empty when
    // none does.
    static std::string FirstDifference(const platform::Surface& a, const platform::Surface& b,
                                       const platform::RectF& rect) {
        const auto x0 = static_cast<int>(rect.x);
        const auto y0 = static_cast<int>(rect.y);
        for (int y = y0; y < y0 + static_cast<int>(rect.height); ++y) {
            for (int x = x0; x < x0 + static_cast<int>(rect.width); ++x) {
                if (a.Pixel(x, y) != b.Pixel(x, y)) {
                    return "at " + std::to_string(x) + ", " + std::to_string(y);
                }
            }
        }
        return {};
    }

    testing_support::TempDir dir_;
    ReplayPitchGraphData data_{view_fixtures::SyntheticReplay()};
};

TEST_F(AreaRepaint, AClippedPaintDrawsWhatAWholePaintDrawsInsideTheClip) {
    const auto view = NewView();
    const platform::Surface whole = Paint(*view, 4000);
    // The graph lies from y 110 to 250 across the width, the strip from
    // x 139 to 881 and y 30 to 96, the counter at the graph's right end,
    // the gauge at (20, 20), the time left of the right edge at y 40.
    const struct {
        const char* what;
        platform::RectF clip;
    } cases[] = {
        {"the strip only", {300, 40, 200, 40}},
        {"across the present line", {450, 120, 120, 100}},
        {"the counter's corner", {900, 200, 120, 60}},
        {"the gauge", {10, 10, 100, 100}},
        {"the time", {880, 30, 140, 60}},
        {"below the graph", {0, 260, kWidth, 100}},
        {"a sliver of the graph's bottom edge", {0, 249, kWidth, 3}},
    };
    for (const auto& c : cases) {
        const platform::Surface clipped = Paint(*view, 4000, c.clip);
        EXPECT_EQ(FirstDifference(whole, clipped, c.clip), "") << c.what;
    }
}

TEST_F(AreaRepaint, RepaintsAtNewPositionsMatchAFreshView) {
    // The counter goes 0, 1 (vibrato at 1 s), 1, 2 (glide at 6 s) and the
    // time text changes: every cached layer has to follow.
    const auto kept = NewView();
    for (const int position : {500, 1500, 3900, 6500, 6900}) {
        const platform::Surface again = Paint(*kept, position);
        const auto fresh = NewView();
        EXPECT_EQ(FirstDifference(Paint(*fresh, position), again, kArea), "")
            << "position " << position;
    }
}

TEST_F(AreaRepaint, SwitchingTheGraphOffLeavesNoBackdrop) {
    const auto view = NewView();
    // Left of the background picture (from x 117) the graph's backdrop lies
    // on the black ground.
    EXPECT_NE(Paint(*view, 4000).Pixel(5, 150), 0xFF000000U);
    CPitchGraphView::Switches off;
    off.graph = false;
    view->Graph().SetSwitches(off);
    const platform::Surface hidden = Paint(*view, 4000);
    EXPECT_EQ(hidden.Pixel(5, 150), 0xFF000000U);
    EXPECT_EQ(hidden.Pixel(60, 240), 0xFF000000U);
}

TEST(ResultAreaWaiting, TheTextSaysLoadingUntilALivePerformanceHasEnded) {
    const testing_support::TempDir dir;
    view_fixtures::WriteProgramFolder(dir.Path());
    evaluation::views::ResultCaptions captions;
    captions.loading = L"loading";
    captions.analysis = L"analysis";
    const struct {
        bool live;
        ResultAreaView::Phase phase;
        const wchar_t* text;
    } cases[] = {
        {true, ResultAreaView::Phase::Loading, L"loading"},
        {true, ResultAreaView::Phase::Preparing, L"analysis"},
        {false, ResultAreaView::Phase::Loading, L"loading"},
        {false, ResultAreaView::Phase::Preparing, L"loading"},
    };
    for (const auto& c : cases) {
        ResultAreaView area;
        area.Setup(dir.Folder(), false, captions);
        area.SetLive(c.live);
        area.SetPhase(c.phase);
        EXPECT_EQ(area.WaitingCaption(), c.text)
            << (c.live ? "live" : "replay") << " phase " << static_cast<int>(c.phase);
    }
}

}  // namespace
