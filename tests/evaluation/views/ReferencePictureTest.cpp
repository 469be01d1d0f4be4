// The views of a kept performance, drawn with the program's own skin and
// texts in both layouts, against reference pictures kept beside the test.
// A changed look shows here first: after checking the new pictures by eye,
// run with VOKARI_UPDATE_VIEW_REFERENCES=1 to keep them as the references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "evaluation/views/ReplayPitchGraphData.h"
#include "evaluation/views/ResultAreaView.h"
#include "platform/draw/Image.h"

namespace {

// kFixtures points into the source tree, so update mode writes the new references beside the test.
// kProgram is the build folder whose skin and language files Draw loads.
const std::wstring kFixtures = VOKARI_SOURCE_DIR L"/tests/evaluation/views/fixtures/";
const std::wstring kProgram = VOKARI_BIN_DIR L"/";
// A pixel differs when a channel moves by more than this; a picture may
// have this share of differing pixels (text edges may move with fonts).
constexpr int kChannelTolerance = 24;
// With kDifferingShare at 0.005, a 1000 x 500 drawing may have static_cast<int>(0.005 * 500000) =
// 2500 differing pixels before the test fails.
constexpr double kDifferingShare = 0.005;

// name is both the stem of the reference file and, without its hyphens, the test name. large picks
// the layout, and phase picks the part of the area that is drawn.
struct Case {
    const char* name;
    bool large;
    ResultAreaView::Phase phase;
};

// Draws the kept performance at 14000 ms, not live, with English captions. The surface is sized
// from Layout() after Setup, so each layout gets its own picture size. data is a local that the
// graph points at, and it lives until painting has finished.
platform::Surface Draw(const Case& c) {
    evaluation::views::ReplayPitchGraphData data;
    EXPECT_EQ(data.Load(kFixtures + L"morning-walk-good/"), evaluation::ScoreReadResult::kOk);
    ResultAreaView area;
    area.Setup(kProgram, c.large, evaluation::views::ResultCaptions::Load(kProgram, L"Enu"));
    area.SetLive(false);
    area.Graph().SetData(&data);
    area.Graph().SetHighestCode(data.HighestCode());
    area.Graph().SetPosition(14000);
    area.Panels().SetResults(data.Results());
    area.SetPhase(c.phase);
    const evaluation::views::ResultLayout& l = area.Layout();
    platform::Surface surface(l.areaWidth, l.areaHeight);
    platform::Graphics g(surface);
    area.Paint(g, {0, 0, static_cast<float>(l.areaWidth), static_cast<float>(l.areaHeight)},
               {14000, true});
    return surface;
}

// Counts pixels, not channels: a pixel counts once when any of its four bytes, alpha included,
// moves by more than kChannelTolerance. For example, blue 0x30 against 0x50 differs by 32. Both
// surfaces must be the size of a, which the test asserts first.
int Differing(const platform::Surface& a, const platform::Surface& b) {
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const std::uint32_t p = a.Pixel(x, y);
            const std::uint32_t q = b.Pixel(x, y);
            for (int shift = 0; shift <= 24; shift += 8) {
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) -
                             static_cast<int>((q >> shift) & 0xFF)) > kChannelTolerance) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return differing;
}

class ReferencePicture : public ::testing::TestWithParam<Case> {};

TEST_P(ReferencePicture, MatchesTheKeptPicture) {
    const Case& c = GetParam();
    const std::wstring reference =
        kFixtures + L"reference/" + std::wstring(c.name, c.name + std::strlen(c.name)) + L".png";
    const platform::Surface drawn = Draw(c);
    // With the variable set, the drawing replaces the reference and the case is skipped, so no
    // comparison runs in that mode.
    if (std::getenv("VOKARI_UPDATE_VIEW_REFERENCES") != nullptr) {
        ASSERT_TRUE(drawn.SavePng(reference));
        GTEST_SKIP() << "reference written";
    }
    const auto kept = platform::Image::Load(reference);
    ASSERT_NE(kept, nullptr) << "no reference picture " << c.name;
    const platform::Surface& want = kept->Frame(0);
    ASSERT_EQ(want.Width(), drawn.Width());
    ASSERT_EQ(want.Height(), drawn.Height());
    const int differing = Differing(drawn, want);
    const int allowed = static_cast<int>(kDifferingShare * drawn.Width() * drawn.Height());
    if (differing > allowed) {
        // The failing drawing is saved under /tmp so it can be compared with the reference by eye.
        const std::string path = "/tmp/vokari-view-" + std::string(c.name) + ".png";
        drawn.SavePng(std::wstring(path.begin(), path.end()));
        ADD_FAILURE() << differing << " pixels differ (at most " << allowed
                      << "); the drawing is in " << path;
    }
}

// Test names may hold only letters, digits and underscores, so the name generator drops hyphens:
// graph-normal becomes graphnormal.
INSTANTIATE_TEST_SUITE_P(
    BothLayouts, ReferencePicture,
    ::testing::Values(Case{"graph-normal", false, ResultAreaView::Phase::Singing},
                      Case{"graph-large", true, ResultAreaView::Phase::Singing},
                      Case{"results-normal", false, ResultAreaView::Phase::Results},
                      Case{"results-large", true, ResultAreaView::Phase::Results}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name = info.param.name;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

}  // namespace
