// The lyric drawing: the wiped width of each drawn line follows the
// progress the lyric document reports, for plain, word-tagged, duet and
// Chinese lyrics, and the sung colour lies only inside the wipe.
#include <gtest/gtest.h>

#include "karaoke/CLyric.h"
#include "karaoke/window/LyricPainter.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/Surface.h"

namespace {

// 1020 by 588 is the size of the small layout's area {2, 2, 1022, 590}.
constexpr platform::Rect kClient{0, 0, 1020, 588};  // the small layout's area

// name becomes the test instance name, lyric is the document text, and timeMs is the moment
// painted.
struct Case {
    const char* name;
    const wchar_t* lyric;
    int timeMs;
};

// Yellow (sung) where red and green are high and blue is low.
bool IsSung(std::uint32_t pixel) {
    // The pixel is unpacked with red in bits 16 to 23, green in bits 8 to 15 and blue in the low
    // byte. Alpha is ignored.
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r > 200 && g > 200 && b < 80;
}

// The columns holding a sung pixel in the rows of a placed line.
std::pair<int, int> SungColumns(const platform::Surface& s, const LyricPainter::Placed& p) {
    // -1 means no sung pixel was found. Only rows from 70 pixels below the line's top onward, up
    // to the surface height, are scanned.
    int first = -1, last = -1;
    for (int y = static_cast<int>(p.y); y < std::min(s.Height(), static_cast<int>(p.y) + 70); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            if (IsSung(s.Pixel(x, y))) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

class LyricWipeTest : public ::testing::TestWithParam<Case> {};

TEST_P(LyricWipeTest, WipedWidthIsTheReportedProgress) {
    const Case& c = GetParam();
    CLyric lyric;
    ASSERT_TRUE(lyric.LoadLyric(c.lyric, -1));
    int line = 0, progress = 0, part = 0, nextLine = 0, nextProgress = 0, nextPart = 0;
    // The lyric document is asked directly for its progress, so the painter's placed lines can be
    // checked against it.
    lyric.QueryProgress(c.timeMs, line, progress, part, nextLine, nextProgress, nextPart);

    platform::Surface surface(kClient.Width(), kClient.Height());
    platform::Graphics g(surface);
    g.Clear(platform::Color::Argb(0xFF000000));
    LyricPainter painter;
    painter.Paint(g, kClient, lyric, c.timeMs);

    // LastLines()[0] is the current line and [1] the next one.
    const LyricPainter::Placed& current = painter.LastLines()[0];
    ASSERT_EQ(current.line, line);
    EXPECT_EQ(current.progress, progress);
    EXPECT_EQ(current.part, part);
    ASSERT_GT(current.width, 0);
    // The wiped width is width times progress over 100; a 400 px line at progress 50 gives 200.
    EXPECT_FLOAT_EQ(current.wipedWidth, current.width * static_cast<float>(progress) / 100.0f);
    EXPECT_EQ(painter.LastLines()[1].line, nextLine);

    const auto [first, last] = SungColumns(surface, current);
    if (progress == 0) {
        EXPECT_EQ(first, -1) << "nothing sung yet";
    } else {
        ASSERT_GE(first, 0) << "the sung part shows";
        // The sung colour starts at the line's left edge and stops at the
        // wipe (the outline may reach a few pixels past a glyph's edge).
        EXPECT_NEAR(first, current.x, 8);
        // The +1 allows for the wipe edge falling inside a pixel.
        EXPECT_LE(last, current.x + current.wipedWidth + 1);
        if (progress == 100) {
            EXPECT_GE(last, current.x + current.width - 8);
        }
    }
}

// PlainHalfway paints 12 s, between lines at 10 s and 14 s. PlainBefore paints 5 s, before any
// line, and so takes the nothing-sung branch.
INSTANTIATE_TEST_SUITE_P(
    Lyrics, LyricWipeTest,
    ::testing::Values(
        Case{"PlainHalfway", L"[00:10.00]Hello there my friend\n[00:14.00]Second line\n", 12000},
        Case{"PlainBefore", L"[00:10.00]Hello there my friend\n[00:14.00]Second line\n", 5000},
        Case{"WordTags",
             L"[00:10.00]<00:10.00>Sing <00:11.00>along <00:12.00>with <00:13.00>me<00:14.00>\n"
             L"[00:15.00]Next\n",
             11500},
        Case{"WordTagsDone",
             L"[00:10.00]<00:10.00>Sing <00:11.00>along<00:12.00>\n[00:15.00]Next\n", 12500},
        Case{"DuetSecondPart", L"[00:10.00]{M}Oh my love{W}Ah my dear\n[00:20.00]End\n", 16000},
        Case{"Chinese",
             L"[00:10.00]<00:10.00>\u6708<00:11.00>\u4EAE<00:12.00>\u4EE3<00:13.00>\u8868"
             L"<00:14.00>\u6211\u7684\u5FC3<00:16.00>\n[00:17.00]\u4E0B\u4E00\u53E5\n",
             12500}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The lyric is painted every 16 ms. LayoutCount counts line layouts, and it rises only when a line
// is shown for the first time.
TEST(LyricPainterTest, LinesAreLaidOutOncePerLineNotPerFrame) {
    CLyric lyric;
    ASSERT_TRUE(
        lyric.LoadLyric(L"[00:01.00]One two three\n[00:05.00]Four five six\n"
                        L"[00:09.00]Seven eight\n",
                        -1));
    platform::Surface surface(kClient.Width(), kClient.Height());
    platform::Graphics g(surface);
    LyricPainter painter;
    for (int t = 1000; t < 5000; t += 16) {
        painter.Paint(g, kClient, lyric, t);
    }
    EXPECT_EQ(painter.LayoutCount(), 2) << "lines 1 and 2, each once";
    for (int t = 5000; t < 9000; t += 16) {
        painter.Paint(g, kClient, lyric, t);
    }
    EXPECT_EQ(painter.LayoutCount(), 3) << "only line 3 is new";
}

TEST(LyricPainterTest, OddLinesOnTheUpperRowEvenLinesEndAt92Percent) {
    CLyric lyric;
    ASSERT_TRUE(lyric.LoadLyric(L"[00:01.00]Odd line\n[00:05.00]Even line\n", -1));
    platform::Surface surface(kClient.Width(), kClient.Height());
    platform::Graphics g(surface);
    LyricPainter painter;
    painter.Paint(g, kClient, lyric, 2000);
    const platform::Rect area = LyricPainter::LyricArea(kClient);
    const LyricPainter::Placed& odd = painter.LastLines()[0];
    const LyricPainter::Placed& even = painter.LastLines()[1];
    EXPECT_EQ(odd.line, 1);
    // The odd line starts 5% into the area, on its top row.
    EXPECT_FLOAT_EQ(odd.x, area.left + 0.05f * area.Width());
    EXPECT_FLOAT_EQ(odd.y, static_cast<float>(area.top));
    EXPECT_EQ(even.line, 2);
    // The even line ends within 2 px of 92% of the area's width and sits at half its height.
    EXPECT_NEAR(even.x + even.width, area.left + 0.92f * area.Width(), 2.0f);
    EXPECT_FLOAT_EQ(even.y, area.top + 0.5f * area.Height());
}

TEST(LyricPainterTest, WrappedLineSpreadsItsWipeOverItsLines) {
    std::wstring longLine = L"[00:10.00]";
    // Twelve copies of "wrapping words " are more than one row of the area can hold, so the line
    // wraps.
    for (int i = 0; i < 12; ++i) {
        longLine += L"wrapping words ";
    }
    longLine += L"\n[00:30.00]End\n";
    CLyric lyric;
    ASSERT_TRUE(lyric.LoadLyric(longLine.c_str(), -1));
    platform::Surface surface(kClient.Width(), kClient.Height());
    platform::Graphics g(surface);
    LyricPainter painter;
    // 20 s lies between the long line's 10 s start and the next line at 30 s.
    painter.Paint(g, kClient, lyric, 20000);
    const LyricPainter::Placed& current = painter.LastLines()[0];
    ASSERT_GE(current.wrappedLines, 2);
    EXPECT_GT(current.width, static_cast<float>(LyricPainter::LyricArea(kClient).Width()))
        << "the widths of all wrapped lines together";
    // The wipe uses the combined width of the wrapped lines, so it advances across all of them in
    // proportion to one progress value.
    EXPECT_NEAR(current.wipedWidth, current.width * current.progress / 100.0f, 0.01f);
}

}  // namespace
