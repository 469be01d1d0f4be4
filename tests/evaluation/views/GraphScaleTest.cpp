#include "evaluation/views/GraphScale.h"

#include <gtest/gtest.h>

namespace {

using evaluation::views::GraphRect;
using evaluation::views::GraphScale;

TEST(GraphScale, RangeIsTheHighestCodeWithHeadroomButNeverBelowSixty) {
    struct Case {
        int highest;
        int range;
        int top;
        int bottom;
    };
    const Case cases[] = {
        {40, 60, 58, -126},    // a low melody keeps the least range
        {80, 88, 86, -98},     // a high one lifts the top
        {52, 60, 58, -126},    // exactly at the least range
        {53, 61, 59, -125},    // one code above it
        {-128, 60, 58, -126},  // no note at all
    };
    for (const Case& c : cases) {
        GraphScale scale({0, 0, 800, 184}, evaluation::views::kGraphSpanMs);
        scale.SetRange(GraphScale::RangeFor(c.highest));
        EXPECT_EQ(scale.Range(), c.range) << "highest " << c.highest;
        EXPECT_EQ(scale.TopCode(), c.top) << "highest " << c.highest;
        EXPECT_EQ(scale.BottomCode(), c.bottom) << "highest " << c.highest;
        // The top and bottom codes land on the rectangle's edges.
        EXPECT_FLOAT_EQ(scale.Y(static_cast<float>(c.top)), 0.0f);
        EXPECT_FLOAT_EQ(scale.Y(static_cast<float>(c.bottom)), 184.0f);
    }
}

TEST(GraphScale, CodesSpreadOverTheHeightAtOneHundredEightyFourUnits) {
    GraphScale scale({10, 100, 810, 468}, evaluation::views::kGraphSpanMs);  // 368 high
    scale.SetRange(60);
    EXPECT_FLOAT_EQ(scale.Y(58), 100.0f);
    EXPECT_FLOAT_EQ(scale.Y(-126), 468.0f);
    EXPECT_FLOAT_EQ(scale.Y(-34), 284.0f);  // the middle code, half-way down
    EXPECT_FLOAT_EQ(scale.CodeHeight(8), 16.0f);
}

TEST(GraphScale, EightHundredPixelsShowEightSecondsWithThePresentAtTheCentre) {
    GraphScale scale({50, 0, 850, 200}, evaluation::views::kGraphSpanMs);
    scale.SetPosition(30000);
    EXPECT_EQ(scale.Scale(), 160);
    EXPECT_FLOAT_EQ(scale.PresentX(), 450.0f) << "400 pixels from the left";
    EXPECT_FLOAT_EQ(scale.X(30000), 450.0f);
    EXPECT_FLOAT_EQ(scale.X(31000) - scale.X(30000), 100.0f) << "one second is 100 pixels";
    EXPECT_FLOAT_EQ(scale.X(26000), 50.0f);
    EXPECT_FLOAT_EQ(scale.X(34000), 850.0f);
    EXPECT_EQ(scale.OriginMs(), 26000);
    EXPECT_EQ(scale.VisibleEndMs(), 34000);
    // Positions are kept in sixteenths of a pixel, cut towards the origin.
    EXPECT_FLOAT_EQ(scale.X(30001), 450.0625f);
    EXPECT_FLOAT_EQ(scale.X(30009), 450.875f);
}

TEST(GraphScale, TheStripShowsSixteenSeconds) {
    GraphScale strip({139, 30, 1739, 96}, evaluation::views::kStripSpanMs);  // 1600 wide
    strip.SetPosition(8000);
    EXPECT_FLOAT_EQ(strip.PresentX(), 939.0f);
    EXPECT_FLOAT_EQ(strip.X(9000) - strip.X(8000), 100.0f);
    EXPECT_FLOAT_EQ(strip.X(0), 139.0f);
}

TEST(GraphScale, ALongSongAtAWideGraphDoesNotOverflow) {
    GraphScale scale({0, 0, 1546, 300}, evaluation::views::kGraphSpanMs);
    const int hours = 10 * 3600 * 1000;
    scale.SetPosition(hours);
    EXPECT_NEAR(scale.X(hours), scale.PresentX(), 1.0f);
    EXPECT_GT(scale.X(hours + 1000), scale.X(hours));
}

}  // namespace
