/*
 * Checks the layout arithmetic of the result views without drawing anything: which digit pictures
 * a total score becomes and where each one lands, where a radar value sits on its axis, and how a
 * level turns the gauge needle. Each function takes plain numbers and returns positions, so the
 * expected values can be worked out by hand.
 */
#include "evaluation/views/ResultGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using namespace evaluation::views;

// Collects only the first count glyphs, so slots beyond count never enter a comparison.
std::vector<int> Pictures(const ScoreGlyphs& glyphs) {
    std::vector<int> out;
    for (int i = 0; i < glyphs.count; ++i) {
        out.push_back(glyphs.glyphs[static_cast<std::size_t>(i)].picture);
    }
    return out;
}

TEST(TotalScoreGlyphs, EachCharacterAdvancesByItsOwnWidth) {
    const ScoreGlyphs g = TotalScoreGlyphs(78.57f, {100, 150});
    ASSERT_EQ(Pictures(g), (std::vector<int>{7, 8, kDotPicture, 5, 7}));
    const float lefts[] = {100, 160, 221, 252, 313};  // 60 + 61 + 31 + 61 apart
    for (int i = 0; i < g.count; ++i) {
        EXPECT_FLOAT_EQ(g.glyphs[static_cast<std::size_t>(i)].at.x, lefts[i]) << "glyph " << i;
    }
    EXPECT_FLOAT_EQ(g.glyphs[0].at.y, 150.0f);
    EXPECT_FLOAT_EQ(g.glyphs[2].at.y, 195.0f) << "the point sits 45 pixels lower";
    EXPECT_FLOAT_EQ(g.glyphs[3].at.y, 150.0f);
}

TEST(TotalScoreGlyphs, ValuesOutsideTheScaleStillMapToPictures) {
    struct Case {
        float total;
        std::vector<int> pictures;
    };
    // Totals are clamped to 0..100 before formatting with two decimals. Negatives and NaN give
    // 0.00, and anything above 100, infinity included, gives 100.00. 9.995f is stored slightly
    // below 9.995, hence 9.99.
    const std::vector<Case> cases = {
        {0.0f, {0, kDotPicture, 0, 0}},
        {100.0f, {1, 0, 0, kDotPicture, 0, 0}},
        {250.0f, {1, 0, 0, kDotPicture, 0, 0}},
        {-3.0f, {0, kDotPicture, 0, 0}},
        {std::numeric_limits<float>::quiet_NaN(), {0, kDotPicture, 0, 0}},
        {std::numeric_limits<float>::infinity(), {1, 0, 0, kDotPicture, 0, 0}},
        {9.995f, {9, kDotPicture, 9, 9}},  // %.2f of the single-precision value
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pictures(TotalScoreGlyphs(c.total, {0, 0})), c.pictures) << c.total;
    }
}

// The radius is 115 around the centre. Axis 0 at value 100 lands at y 145 - 115 = 30, and at value
// 50 at 145 - 57.5 = 87.5. Values are clamped to 100, so 103.5 lands where 100 does.
TEST(Radar, ZeroIsAtTheCentreAndAHundredOnThePentagon) {
    const platform::PointF centre{590, 145};
    for (int axis = 0; axis < kRadarAxes; ++axis) {
        const platform::PointF zero = RadarCorner(centre, axis, 0);
        EXPECT_FLOAT_EQ(zero.x, centre.x);
        EXPECT_FLOAT_EQ(zero.y, centre.y);
        const platform::PointF full = RadarCorner(centre, axis, 100);
        const double angle = kRadarAngles[static_cast<std::size_t>(axis)] * std::numbers::pi / 180;
        EXPECT_NEAR(full.x, centre.x + 115 * std::cos(angle), 1e-3) << "axis " << axis;
        EXPECT_NEAR(full.y, centre.y + 115 * std::sin(angle), 1e-3) << "axis " << axis;
    }
    // Pitch points straight up; a half value lies half-way.
    EXPECT_NEAR(RadarCorner(centre, 0, 100).y, 30.0, 1e-3);
    EXPECT_NEAR(RadarCorner(centre, 0, 50).y, 87.5, 1e-3);
    // Stability above 100 (it can be) stays on the pentagon.
    EXPECT_NEAR(RadarCorner(centre, 1, 103.5f).x, RadarCorner(centre, 1, 100).x, 1e-4);
}

// The angle is 50 + 0.8 * level, with level clamped to 0..100; for example, level 50 gives 90,
// pointing straight up. The probes put the pivot at (67, 87) with a 25-pixel needle: below 90
// degrees it leans left, above 90 it leans right.
TEST(LevelGauge, TheNeedleTurnsFromFiftyToOneHundredThirtyDegrees) {
    struct Case {
        float level;
        float degrees;
    };
    const Case cases[] = {{0, 50}, {50, 90}, {100, 130}, {-20, 50}, {180, 130}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(NeedleAngleDegrees(c.level), c.degrees) << "level " << c.level;
    }
    const platform::PointF up = NeedleEnd(50);
    EXPECT_NEAR(up.x, 67.0, 1e-4);
    EXPECT_NEAR(up.y, 62.0, 1e-4) << "straight up, 25 pixels";
    EXPECT_LT(NeedleEnd(0).x, 67.0f) << "level 0 points up and left";
    EXPECT_GT(NeedleEnd(100).x, 67.0f) << "level 100 points up and right";
    EXPECT_LT(NeedleEnd(0).y, 87.0f);
}

}  // namespace
