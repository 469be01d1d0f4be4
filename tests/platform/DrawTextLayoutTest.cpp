/*
 * Tests TextLayout, which holds text, font, format and box and lays the text out lazily when a
 * query needs it. The helpers build layouts through the setters and find the ink rectangle of a
 * drawn surface. The tests cover the skin-style Font and TextFormat constructors, caching of the
 * layout, wrapping, trimming and line limits, alignment, caret and hit testing over UTF-16 pairs
 * and characters beyond the basic plane, CJK font fallback, and outlines. LayoutCount shows how
 * often layout ran, so the tests can check that only a change of text, font, format or box lays
 * the text out again.
 */
#include "platform/draw/TextLayout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/draw/FontTable.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/Surface.h"
#include "platform/text/Utf.h"

namespace {

using namespace platform;

// Latin test font at a size in pixels, 16 by default.
Font Arial(float px = 16) {
    Font f;
    f.family = L"Arial";
    f.sizePx = px;
    return f;
}

// Font with the default Chinese face, used where text mixes scripts.
Font Chinese(float px = 16) {
    Font f;
    f.family = kChineseDefaultFace;
    f.sizePx = px;
    return f;
}

// A width or height of 0 leaves that side of the box unlimited: with no width the text never
// wraps.
TextLayout Make(const std::wstring& text, const Font& font, float width = 0, float height = 0,
                const TextFormat& format = {}) {
    TextLayout t;
    t.SetText(text);
    t.SetFont(font);
    t.SetFormat(format);
    t.SetBox(width, height);
    return t;
}

// The ink columns and rows of a surface: {left, top, right, bottom}, or all
// -1 when nothing was drawn.
struct Ink {
    // All -1 until the first ink pixel sets every side at once.
    int left = -1, top = -1, right = -1, bottom = -1;
};
Ink InkOf(const Surface& s) {
    Ink ink;
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            // A pixel counts as ink only with alpha at least 0x40, so faint antialiased fringes do
            // not widen the rectangle.
            if ((s.Pixel(x, y) >> 24) < 0x40) {
                continue;
            }
            if (ink.left < 0) {
                // The first ink pixel starts the rectangle; the min and max below then only grow
                // it.
                ink = {x, y, x, y};
            }
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

TEST(DrawTextLayout, SkinFontsAndFormatsMapToTheirMeanings) {
    // Style bits: 1 is bold, 2 italic and 4 underline, so 1 | 4 gives bold and underline without
    // italic.
    const Font points = Font::FromSkin(L"Arial", 12, Font::kUnitPoint, 1 | 4);
    // Points become pixels at 96 dpi: 12 × 96 / 72 = 16.
    EXPECT_FLOAT_EQ(points.sizePx, 16) << "12 pt at 96 dpi";
    EXPECT_TRUE(points.bold);
    EXPECT_FALSE(points.italic);
    EXPECT_TRUE(points.underline);
    const Font pixels = Font::FromSkin(L"Arial", 12, Font::kUnitPixel, 2);
    EXPECT_FLOAT_EQ(pixels.sizePx, 12);
    EXPECT_TRUE(pixels.italic);
    EXPECT_FALSE(pixels.bold);

    // Alignment 1 is centre and line alignment 2 is far; trimming 3 is the ellipsis character.
    const TextFormat f = TextFormat::FromSkin(1, 2, TextFormat::kNoWrap, 3);
    EXPECT_EQ(f.align, TextFormat::Align::Center);
    EXPECT_EQ(f.lineAlign, TextFormat::Align::Far);
    EXPECT_FALSE(f.wrap);
    EXPECT_FALSE(f.lineLimit);
    EXPECT_EQ(f.trimming, TextFormat::Trimming::EllipsisCharacter);
    // An unknown alignment such as 7 falls back to near, and an unknown trimming such as 9 to
    // none.
    const TextFormat g = TextFormat::FromSkin(7, -1, TextFormat::kLineLimit, 9);
    EXPECT_EQ(g.align, TextFormat::Align::Near);
    EXPECT_TRUE(g.wrap);
    EXPECT_TRUE(g.lineLimit);
    EXPECT_EQ(g.trimming, TextFormat::Trimming::None) << "an unknown trimming trims nothing";
}

TEST(DrawTextLayout, PointSizesAreLaidOutAt96Dpi) {
    TextLayout pt = Make(L"Karaoke", Font::FromSkin(L"Arial", 12, Font::kUnitPoint, 0));
    TextLayout px = Make(L"Karaoke", Font::FromSkin(L"Arial", 16, Font::kUnitPixel, 0));
    // 12 pt and 16 px are the same size, so both layouts must match exactly.
    EXPECT_FLOAT_EQ(pt.Measure().width, px.Measure().width);
    EXPECT_FLOAT_EQ(pt.Measure().height, px.Measure().height);
}

TEST(DrawTextLayout, IsLaidOutAgainOnlyWhenTextFontFormatOrBoxChange) {
    TextLayout t = Make(L"Sing along", Arial(), 200, 40);
    Surface s(220, 50);
    Graphics g(s);
    // Drawing, measuring and hit testing the same unchanged layout share one layout pass.
    t.Draw(g, {0, 0}, Brush::Solid(Color::Argb(0xFFFFFFFF)));
    t.Measure();
    t.HitTest({5, 5});
    EXPECT_EQ(t.LayoutCount(), 1);
    t.SetText(L"Sing along");
    t.SetFont(Arial());
    t.SetBox(200, 40);
    // Drawing at another origin is not a layout change either.
    t.Draw(g, {10, 0}, Brush::Solid(Color::Argb(0xFFFFFFFF)));
    EXPECT_EQ(t.LayoutCount(), 1) << "the same values again change nothing";
    t.SetText(L"Sing louder");
    t.Measure();
    EXPECT_EQ(t.LayoutCount(), 2);
    t.SetBox(150, 40);
    t.LineCount();
    // A new box width can rewrap the text, so it lays out again, and LineCount is enough to
    // trigger it.
    EXPECT_EQ(t.LayoutCount(), 3);

    // A taller box moves vertically aligned text without a new layout.
    t.SetFormat(TextFormat::FromSkin(0, 2, 0, 0));
    // Line alignment 2 places the text at the bottom of the box; reading Bounds runs the layout
    // for the new format.
    const float top = t.Bounds().y;
    EXPECT_EQ(t.LayoutCount(), 4);
    t.SetBox(150, 80);
    // Bottom-aligned text moves down by the 40 px the box grew, by offsetting the existing layout
    // rather than laying out again.
    EXPECT_FLOAT_EQ(t.Bounds().y, top + 40);
    EXPECT_EQ(t.LayoutCount(), 4);
}

TEST(DrawTextLayout, WrapsAtTheBoxWidthAndMeasuresTheLines) {
    const std::wstring text = L"a long line of text that needs wrapping";
    TextLayout one = Make(text, Arial(14));
    TextLayout wrapped = Make(text, Arial(14), 80);
    EXPECT_EQ(one.LineCount(), 1);
    EXPECT_GT(one.Measure().width, 80);
    EXPECT_GT(wrapped.LineCount(), 2);
    EXPECT_LE(wrapped.Measure().width, 80);
    // Lines have one uniform height, so the wrapped height is about the single-line height times
    // the line count.
    EXPECT_NEAR(wrapped.Measure().height, one.Measure().height * wrapped.LineCount(), 1);

    TextFormat noWrap = TextFormat::FromSkin(0, 0, TextFormat::kNoWrap, 0);
    TextLayout cut = Make(text, Arial(14), 80, 0, noWrap);
    EXPECT_EQ(cut.LineCount(), 1) << "no wrap keeps one line";
    // Without wrapping the layout keeps the full line width; only drawing is clipped to the box.
    EXPECT_FLOAT_EQ(cut.Measure().width, one.Measure().width) << "and clips it at the box";
}

// Trimming of a no-wrap line that does not fit a 70 px box.
TEST(DrawTextLayout, TrimmingCutsANoWrapLineAsAsked) {
    const std::wstring text = L"Moonlight speaks my heart";
    const struct {
        int trimming;
        bool trimmed;
        const char* what;
    } cases[] = {
        {0, false, "none: the whole line, clipped by the box"},
        {1, true, "character: the last whole character that fits"},
        {2, true, "word: the last whole word that fits"},
        {3, true, "ellipsis character"},
        {4, true, "ellipsis word"},
        {5, true, "ellipsis path"},
    };
    for (const auto& c : cases) {
        const TextFormat f = TextFormat::FromSkin(0, 0, TextFormat::kNoWrap, c.trimming);
        // A 70 px wide, 20 px high box at 14 px, too narrow for the whole line.
        TextLayout t = Make(text, Arial(14), 70, 20, f);
        EXPECT_EQ(t.Trimmed(), c.trimmed) << c.what;
        EXPECT_EQ(t.LineCount(), 1) << c.what;
        if (c.trimmed) {
            // The small margin above 70 absorbs floating-point rounding in the measured width.
            EXPECT_LE(t.Measure().width, 70.01f) << c.what;
        }
        Surface s(100, 20);
        Graphics g(s);
        t.Draw(g, {0, 0}, Brush::Solid(Color::Argb(0xFFFFFFFF)));
        const Ink ink = InkOf(s);
        EXPECT_GE(ink.left, 0) << c.what;
        // The surface is 100 px wide, so ink at 70 or beyond would show drawing outside the box.
        EXPECT_LT(ink.right, 70) << c.what << ": nothing drawn outside the box";
    }
    // Word trimming ends on a word: of "Karaoke nightingale" only "Karaoke"
    // ends a word inside 70 px at 14 px; character trimming goes on into
    // the next word.
    const std::wstring words = L"Karaoke nightingale";
    TextLayout word = Make(words, Arial(14), 70, 20, TextFormat::FromSkin(0, 0, 0x1000, 2));
    // "Karaoke" takes indices 0 to 6 and the space 7, so a caret at 8 or before means nothing of
    // the second word is shown.
    EXPECT_LE(word.HitTest({69, 10}), 8) << "the caret after the last shown word";
    TextLayout chars = Make(words, Arial(14), 70, 20, TextFormat::FromSkin(0, 0, 0x1000, 1));
    // Index 8 is the first letter of the second word; 9 or more means at least part of it is
    // shown.
    EXPECT_GE(chars.HitTest({69, 10}), 9) << "character trimming goes past the word";
    TextLayout wordDots = Make(words, Arial(14), 70, 20, TextFormat::FromSkin(0, 0, 0x1000, 4));
    TextLayout charDots = Make(words, Arial(14), 70, 20, TextFormat::FromSkin(0, 0, 0x1000, 3));
    EXPECT_LE(wordDots.HitTest({69, 10}), 8) << "the ellipsis follows the last whole word";
    EXPECT_GE(charDots.HitTest({69, 10}), 9) << "the ellipsis follows the last character";
    // Word ellipsis shows the same word as word trimming plus the ellipsis, so it measures wider.
    EXPECT_GT(wordDots.Measure().width, word.Measure().width) << "room for the ellipsis";
    // The ellipsis keeps the start (character) or the end (path).
    TextLayout end = Make(text, Arial(14), 70, 20, TextFormat::FromSkin(0, 0, 0x1000, 3));
    TextLayout path = Make(text, Arial(14), 70, 20, TextFormat::FromSkin(0, 0, 0x1000, 5));
    // Character ellipsis keeps the start: the left edge still hits index 0, and the right edge
    // stops short of the end.
    EXPECT_EQ(end.HitTest({1, 10}), 0);
    // Path ellipsis keeps the end, so the right edge hits the end of the text.
    EXPECT_EQ(path.HitTest({69, 10}), static_cast<int>(text.size()));
    EXPECT_LT(end.HitTest({69, 10}), static_cast<int>(text.size()));
}

TEST(DrawTextLayout, WrappedTextWithEllipsisEndsTheLastLineThatFits) {
    const std::wstring text = L"one two three four five six seven eight nine ten eleven twelve";
    // Wrapped at 80 px into a 40 px box, with the last line that fits ended by an ellipsis.
    TextLayout t = Make(text, Arial(14), 80, 40, TextFormat::FromSkin(0, 0, 0, 3));
    EXPECT_TRUE(t.Trimmed());
    // Half a pixel of slack for rounding of the line heights.
    EXPECT_LE(t.Measure().height, 40.5f);
    EXPECT_GE(t.LineCount(), 2);

    // The line limit shows whole lines only; without it the box clips the
    // last, partly shown line.
    TextLayout limited = Make(text, Arial(14), 80, 40, TextFormat::FromSkin(0, 0, 0x2000, 0));
    TextLayout clipped = Make(text, Arial(14), 80, 40, TextFormat::FromSkin(0, 0, 0, 0));
    // Without the line limit the partly shown line below the box is still counted, so there is
    // exactly one line more.
    EXPECT_EQ(clipped.LineCount(), limited.LineCount() + 1);
    EXPECT_LE(limited.Measure().height, 40);
    EXPECT_GT(clipped.Measure().height, 40);
}

TEST(DrawTextLayout, AlignsNearCentreAndFarInTheBox) {
    for (const bool wrap : {true, false}) {
        int lefts[3];
        int tops[3];
        for (int a = 0; a < 3; ++a) {
            // The same value sets both the horizontal and vertical alignment: 0 near, 1 centre, 2
            // far.
            TextFormat f = TextFormat::FromSkin(a, a, wrap ? 0 : TextFormat::kNoWrap, 0);
            TextLayout t = Make(L"Hi", Arial(16), 200, 60, f);
            Surface s(200, 60);
            Graphics g(s);
            t.Draw(g, {0, 0}, Brush::Solid(Color::Argb(0xFFFFFFFF)));
            const Ink ink = InkOf(s);
            lefts[a] = ink.left;
            tops[a] = ink.top;
            const RectF b = t.Bounds();
            // The expected offset is 0 for near, half the free space for centre and all of it for
            // far; for example 200 − width, halved when a is 1.
            EXPECT_NEAR(b.x, (200 - b.width) * a / 2, 1) << "align " << a << " wrap " << wrap;
            EXPECT_NEAR(b.y, (60 - b.height) * a / 2, 1) << "align " << a << " wrap " << wrap;
        }
        // Near ink starts within 10 px of the left edge and far ink beyond 170 px of the 200 px
        // box.
        EXPECT_LT(lefts[0], 10);
        EXPECT_GT(lefts[2], 170);
        EXPECT_LT(tops[0], tops[1]);
        EXPECT_LT(tops[1], tops[2]);
    }
}

// Hit-testing both ways: a caret at every index lies at the left edge of
// its character, and a point just right of that edge hits that index.
TEST(DrawTextLayout, HitTestAndCaretAgreeInEnglishChineseAndBeyondTheBasicPlane) {
    const std::wstring texts[] = {
        L"Karaoke night",
        L"\u6708\u4EAE\u4EE3\u8868\u6211\u7684\u5FC3",               // Chinese
        L"A\U00020000B\U0001F3A4C",                                  // one wchar_t each here
        std::wstring{L'x', wchar_t(0xD83C), wchar_t(0xDFA4), L'y'},  // a UTF-16 pair
    };
    for (const std::wstring& text : texts) {
        // The Chinese font is used for every string so one face with fallback covers all the
        // scripts here.
        TextLayout t = Make(text, Chinese(20));
        const int n = static_cast<int>(text.size());
        float previous = -1;
        for (int i = 0; i <= n; ++i) {
            const RectF caret = t.CaretRect(i);
            // An index on a low surrogate after its high surrogate falls inside a pair, where no
            // caret can stand.
            const bool insidePair = i > 0 && i < n && text[i] >= 0xDC00 && text[i] <= 0xDFFF;
            if (insidePair) {
                // The caret there stays at the pair's start; previous is not updated, so the next
                // index is compared with it too.
                EXPECT_FLOAT_EQ(caret.x, previous) << "no caret between the halves of a pair";
                continue;
            }
            EXPECT_GT(caret.x, previous) << ToUtf8(text) << " at " << i;
            EXPECT_GT(caret.height, 15);
            // A point 1 px right of a caret's left edge, halfway down, must hit that same index.
            EXPECT_EQ(t.HitTest({caret.x + 1, caret.y + caret.height / 2}), i)
                << ToUtf8(text) << " at " << i;
            previous = caret.x;
        }
        // Points beyond the text clamp: left or above gives 0, right or below gives the length.
        EXPECT_EQ(t.HitTest({-50, 5}), 0) << "left of the text";
        EXPECT_EQ(t.HitTest({5000, 5}), n) << "right of the text";
        EXPECT_EQ(t.HitTest({5000, 500}), n) << "below the text";
        EXPECT_EQ(t.HitTest({-5, -500}), 0) << "above the text";
    }
}

TEST(DrawTextLayout, HitTestFindsTheLineAndTheNearerHalfOfACharacter) {
    const std::wstring text = L"\u5361\u62C9OK \u4E2D\u6587\u6B4C\u8BCD \u4E00\u4E8C\u4E09\u56DB";
    TextLayout t = Make(text, Chinese(20), 90);
    ASSERT_GE(t.LineCount(), 2);
    const RectF first = t.CaretRect(0);
    const RectF second = t.CaretRect(1);
    // Half the first character's advance, measured between the carets at 0 and 1.
    const float half = (second.x - first.x) / 2;
    // 2 px on either side of the midpoint picks the nearer caret, 0 before it and 1 after it.
    EXPECT_EQ(t.HitTest({first.x + half - 2, first.y + 5}), 0);
    EXPECT_EQ(t.HitTest({first.x + half + 2, first.y + 5}), 1);
    const int last = static_cast<int>(text.size()) - 1;
    const RectF lastCaret = t.CaretRect(last);
    EXPECT_GT(lastCaret.y, first.y) << "the last character lies on a later line";
    EXPECT_EQ(t.HitTest({lastCaret.x + 2, lastCaret.y + lastCaret.height / 2}), last);
}

TEST(DrawTextLayout, ChineseTextIsDrawnWithACjkFontAndHasNoMissingGlyphs) {
    const std::wstring text = L"Sing \u6708\u4EAE\u4EE3\u8868\u6211\u7684\u5FC3";
    for (const std::wstring& face :
         {std::wstring(kChineseDefaultFace), std::wstring(L"SimHei"), std::wstring(L"Arial")}) {
        TextLayout t = Make(text, Font::FromSkin(face, 16, Font::kUnitPixel, 0));
        // Index 6 lies in the CJK run after "Sing ", which must fall back to the CJK family even
        // when the chosen face is Latin.
        EXPECT_EQ(t.FontFamilyAt(6), L"Noto Sans CJK SC") << ToUtf8(face);
        EXPECT_EQ(t.MissingGlyphCount(), 0) << ToUtf8(face);
    }
    TextLayout latin = Make(text, Arial());
    // The Latin start of the same text is drawn with the face that the Latin family resolves to.
    EXPECT_EQ(latin.FontFamilyAt(0), L"Liberation Sans");
}

TEST(DrawTextLayout, MarkupCharactersAndControlCharactersAreShownAsText) {
    // Eight code units, the NUL included, so the string is not cut at the NUL and the markup
    // characters count as plain text.
    TextLayout t = Make(std::wstring(L"a<b>&c") + L'\0' + L"d", Arial());
    EXPECT_GT(t.Measure().width, 30);
    // The far right hits 8, the full length, showing every unit, NUL included, took part in the
    // layout.
    EXPECT_EQ(t.HitTest({5000, 5}), 8);
    EXPECT_EQ(t.LineCount(), 1);
}

TEST(DrawTextLayout, GlowOutlineSurroundsTheText) {
    TextLayout t = Make(L"Glow", Arial(20), 100, 30, TextFormat::FromSkin(1, 1, 0, 0));
    Surface plain(100, 30);
    Surface glow(100, 30);
    {
        Graphics g(plain);
        t.Draw(g, {0, 0}, Brush::Solid(Color::Argb(0xFFFFFFFF)));
    }
    {
        Graphics g(glow);
        // A 4 px pen around the glyph outlines; its alpha 0x80 is above the InkOf threshold, so
        // the glow counts as ink.
        t.DrawOutline(g, {0, 0}, Pen{Color::Argb(0x80FFFF00), 4});
    }
    const Ink a = InkOf(plain);
    const Ink b = InkOf(glow);
    // The outline reaches past the plain glyphs on both sides.
    EXPECT_LT(b.left, a.left);
    EXPECT_GT(b.right, a.right);
}

TEST(DrawTextLayout, AnEmptyTextMeasuresNothingAndHitsZero) {
    TextLayout t = Make(L"", Arial(), 100, 20);
    EXPECT_FLOAT_EQ(t.Measure().width, 0);
    EXPECT_EQ(t.HitTest({50, 10}), 0);
    // The caret takes its height from the font even when there are no glyphs to measure.
    EXPECT_GE(t.CaretRect(0).height, 10) << "a caret in an empty box still has a height";
}

}  // namespace
