// The value syntaxes of markup attributes, read the same under any locale.
#include <gtest/gtest.h>

#include <clocale>
#include <optional>

#include "ui/cml/CmlValues.h"

namespace {

struct IntegerCase {
    const wchar_t* text;
    std::optional<int> value;
};

// Parsing takes the leading digits after optional spaces and a sign, and ignores the rest: "12px"
// gives 12 and "0x10" gives 0. Out-of-range values clamp to the int limits, while empty text or a
// bare sign gives nullopt.
TEST(CmlValues, Integers) {
    const IntegerCase cases[] = {
        {L"42", 42},
        {L"-7", -7},
        {L"+3", 3},
        {L"12px", 12},
        {L" 5", 5},
        {L"0x10", 0},
        {L"abc", std::nullopt},
        {L"", std::nullopt},
        {L"-", std::nullopt},
        {L"99999999999", 2147483647},
        {L"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cml::ParseInteger(c.text), c.value) << "\"" << c.text << "\"";
    }
}

// Positions and sizes stay far enough from the int limits that a right
// edge or a moved position cannot overflow.
TEST(CmlValues, CoordinatesStayWithinTenMillionPixels) {
    // Unlike ParseInteger, a value beyond ±10,000,000 gives nullopt rather than a clamped number.
    const IntegerCase cases[] = {
        {L"10000000", 10000000},      {L"-10000000", -10000000},      {L"10000001", std::nullopt},
        {L"-10000001", std::nullopt}, {L"99999999999", std::nullopt}, {L"12px", 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cml::ParseCoordinate(c.text), c.value) << "\"" << c.text << "\"";
    }
}

struct NumberCase {
    const wchar_t* text;
    std::optional<double> value;
};

TEST(CmlValues, NumbersIgnoreTheLocale) {
    // A comma-decimal locale must not turn "0.5" into 0.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.utf8");
    // Parsing stops at the comma, so "0,5" gives 0. The results "inf" and "nan" are refused.
    const NumberCase cases[] = {
        {L"0.5", 0.5},          {L"12.25", 12.25},      {L"-3", -3.0},       {L"1e2", 100.0},
        {L".5", 0.5},           {L"2.5px", 2.5},        {L"0,5", 0.0},       {L"abc", std::nullopt},
        {L"inf", std::nullopt}, {L"nan", std::nullopt}, {L"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cml::ParseNumber(c.text), c.value) << "\"" << c.text << "\"";
    }
    std::setlocale(LC_NUMERIC, previous ? "C" : "C");
}

struct ColourCase {
    const wchar_t* text;
    std::optional<std::uint32_t> argb;
};

TEST(CmlValues, Colours) {
    // Six hex digits get alpha FF, while eight carry their own alpha. Names are case-sensitive:
    // "Teal" is accepted and "red" is not. Three or seven digits, and non-hex digits, give
    // nullopt.
    const ColourCase cases[] = {
        {L"#FF0000", 0xFFFF0000},    {L"#80FF0000", 0x80FF0000}, {L"#00ff00", 0xFF00FF00},
        {L"Teal", 0xFF008080},       {L"Fuchsia", 0xFFFF00FF},   {L"Gray", 0xFF808080},
        {L"#F00", std::nullopt},     {L"red", std::nullopt},     {L"#GG0000", std::nullopt},
        {L"#FF00000", std::nullopt}, {L"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cml::ParseColour(c.text), c.argb) << "\"" << c.text << "\"";
    }
}

TEST(CmlValues, BooleansPointsMarginsAndPictures) {
    // Only the exact text "True" is true.
    EXPECT_TRUE(cml::ParseBool(L"True"));
    EXPECT_FALSE(cml::ParseBool(L"true"));
    EXPECT_FALSE(cml::ParseBool(L"1"));

    EXPECT_EQ(cml::ParsePoint(L"3,4")->x, 3);
    EXPECT_EQ(cml::ParsePoint(L"3,4")->y, 4);
    EXPECT_EQ(cml::ParsePoint(L"9")->x, 0);  // without a comma the value is y
    EXPECT_EQ(cml::ParsePoint(L"9")->y, 9);
    EXPECT_FALSE(cml::ParsePoint(L"a,b"));

    // Exactly four values are needed; three or five give nothing.
    EXPECT_EQ(cml::ParseMargins(L"1,2,3,4"), (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_FALSE(cml::ParseMargins(L"1,2,3"));
    EXPECT_FALSE(cml::ParseMargins(L"1,2,3,4,5"));

    // Backslashes become '/'. A relative path gets the skin root in front, while drive-letter and
    // leading-'/' paths are kept as given.
    EXPECT_EQ(cml::ResolveImagePath(L"/skin/", L"Main\\bg.png"), L"/skin/Main/bg.png");
    EXPECT_EQ(cml::ResolveImagePath(L"/skin/", L"C:\\x.png"), L"C:/x.png");
    EXPECT_EQ(cml::ResolveImagePath(L"/skin/", L"/abs/x.png"), L"/abs/x.png");
}

}  // namespace
