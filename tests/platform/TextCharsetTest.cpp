// Character sets of song texts: Windows-1252, sets named by iconv, and the
// test whether bytes are UTF-8 at all.
#include <gtest/gtest.h>

#include "platform/text/CodePage936.h"
#include "platform/text/Utf.h"

namespace {

TEST(TextCharset, Utf8IsRecognisedOnlyWhenWellFormed) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ASCII", true},
        {"\xC3\xA9\xE6\xB2\xB3\xF0\x9F\x8E\xA4", true},  // 2, 3 and 4 bytes
        {"\xEF\xBF\xBD", true},                          // U+FFFD written as such
        {"caf\xE9", false},                              // Windows-1252
        {"\xC0\xAF", false},                             // overlong
        {"\xED\xA0\x80", false},                         // a surrogate
        {"\xE6\xB2", false},                             // cut off
        {"\xF4\x90\x80\x80", false},                     // past U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::IsValidUtf8(c.bytes), c.valid) << c.bytes;
    }
}

TEST(TextCharset, Windows1252DecodesEveryByteAndMarksTheUndefinedOnes) {
    EXPECT_EQ(platform::FromWindows1252("Caf\xE9 \x80 \x93x\x94"),
              L"Caf\u00e9 \u20ac \u201cx\u201d");
    EXPECT_EQ(platform::FromWindows1252("a\x81"
                                        "b\x8D\x8F\x90\x9D"),
              L"a\ufffdb\ufffd\ufffd\ufffd\ufffd");
}

TEST(TextCharset, NamedSetsDecodeAndUnknownNamesSaySo) {
    EXPECT_EQ(platform::FromCharset("\x9A", "WINDOWS-1250"), std::wstring(L"\u0161"));
    EXPECT_EQ(platform::FromCharset("\xB1", "ISO-8859-2"), std::wstring(L"\u0105"));
    EXPECT_EQ(platform::FromCharset("\xFF\xFE", "UTF-8"), std::wstring(L"\ufffd\ufffd"));
    EXPECT_FALSE(platform::FromCharset("x", "NO-SUCH-SET").has_value());
}

}  // namespace
