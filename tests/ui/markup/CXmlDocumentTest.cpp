/*
 * These tests check the markup reader through one parameterised table of inputs, each paired with
 * either a dump of the parsed result or the exact error message. Further tests walk the flat
 * element table through node handles, check its growth rule, the error context and its clearing,
 * and replacement of invalid UTF-8. A file fixture writes real files into a per-test folder to
 * check the size limit, load failures and byte-order-mark handling. Results are compared as text
 * built by DumpDocument.
 */
#include "ui/markup/CXmlDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text/Utf.h"
#include "ui/markup/MarkupTestSupport.h"

namespace {

// One row of the reader table: a label shown on failure, the raw input bytes, and whether the
// parse should succeed.
struct ReaderCase {
    const char* what;
    std::string input;
    // The dump of the parsed document, or the error message when failing.
    bool ok;
    std::string expected;
};

// Builds count attributes whose names and values follow their index, for example 3 gives ` a0="0"
// a1="1" a2="2"`.
std::string Attributes(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += " a";
        s += std::to_string(i);
        s += "=\"";
        s += std::to_string(i);
        s += '"';
    }
    return s;
}

// Builds the dump of the first count attributes in DumpNode's format, for example 3 gives
// "a0=0,a1=1,a2=2".
std::string FirstAttributesDump(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            s += ',';
        }
        s += 'a';
        s += std::to_string(i);
        s += '=';
        s += std::to_string(i);
    }
    return s;
}

// Builds depth nested elements, for example 2 gives "<e><e></e></e>".
std::string Nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) {
        s += "<e>";
    }
    for (int i = 0; i < depth; ++i) {
        s += "</e>";
    }
    return s;
}

using namespace std::string_literals;

// In a dump, the name comes first, then (attributes), 'text' and [children], with top-level
// siblings joined by " | ". The ""s literals keep the embedded NUL that a plain literal would cut
// off. An empty expected value with non-empty input marks the nesting-at-limit row, which is
// checked by element count instead of a dump.
const ReaderCase kCases[] = {
    {"self-closing", "<a/>", true, "a"},
    {"self-closing after a space", "<a />", true, "a"},
    {"open and close", "<a></a>", true, "a"},
    {"byte-order mark is skipped", "\xEF\xBB\xBF<a x=\"1\"/>", true, "a(x=1)"},
    {"prefixes are part of names", "<r><sys:String x:Key=\"k.1_\">v</sys:String></r>", true,
     "r[sys:String(x:Key=k.1_)'v']"},
    {"whitespace in texts and values kept", "<a v=\" 1\t\">  x\n </a>", true, "a(v= 1\t)'  x\n '"},
    {"five entities, several in a row", "<a v=\"&lt;&gt;&amp;&quot;&apos;\">&amp;&amp;x&lt;</a>",
     true, "a(v=<>&\"')'&&x<'"},
    {"numeric reference and upper-case entity copied", "<a v=\"&#65;&AMP;\">&#65;&Amp;</a>", true,
     "a(v=&#65;&AMP;)'&#65;&Amp;'"},
    {"unknown and cut entities copied", "<a v=\"&x;&\">&am</a>", true, "a(v=&x;&)'&am'"},
    {"decoded quote does not end a value", "<a v=\"x&quot;y\" w=\"z\"/>", true, "a(v=x\"y,w=z)"},
    {"entity leftovers are no attributes", "<a v=\"&amp;&amp;&amp;\" w=\"2\">t</a>", true,
     "a(v=&&&,w=2)'t'"},
    {"closing bracket is no attribute", "<a v=\"1\">t</a>", true, "a(v=1)'t'"},
    {"greater-than allowed in text", "<a>1 > 0</a>", true, "a'1 > 0'"},
    {"whitespace inside tags", "< a x = \"1\" ></ a >", true, "a(x=1)"},
    {"comments and declaration skipped",
     "<?xml version=\"1.0\"?><!-- c --><r><!-- in --><x/><!--y--></r>", true, "r[x]"},
    {"text is only what precedes the first child", "<r>t<!--c--><x/></r>", true, "r't'[x]"},
    {"processing instruction runs to the end", "<r/><?pi", true, "r"},
    {"unclosed root whose last child is empty", "<r><c/><d x=\"1\"/>", true, "r[c,d(x=1)]"},
    {"unclosed root keeps its exact name", "<root>text", true, "root'text'"},
    {"unclosed childless child of the root", "<r><c>text", true, "r[c'text']"},
    {"stray closing tag at the top ends parsing", "<a/></b>junk", true, "a"},
    {"further top-level elements are parsed", "<a/><b>t", true, "a | b't'"},
    {"literal NUL inside text is text", "<a>x\0y</a>"s, true, "a'x\0y'"s},
    {"literal NUL after a name is whitespace", "<a\0b=\"1\"\0/>"s, true, "a(b=1)"},
    {"70 attributes report the first 64", "<a" + Attributes(70) + "/>", true,
     "a(" + FirstAttributesDump(64) + ")"},
    {"nesting at the limit", Nested(CXmlDocument::kMaxDepth), true, ""},
    {"empty text", "", true, ""},

    {"text at the top", "hello", false, "Expected start tag"},
    {"text after a child", "<a><b/>text</a>", false, "Expected start tag"},
    {"text after a comment inside an element", "<a><!--c-->text</a>", false, "Expected start tag"},
    {"comment cut at its first ->", "<r><!-- a -> b --></r>", false, "Expected start tag"},
    {"unclosed child of the root holding a child", "<r><c><g/>", false, "Expected start tag"},
    {"unterminated comment", "<r><!-- never", false, "Unterminated comment"},
    {"end inside an element name", "<a", false, "Error parsing element name"},
    {"lone less-than", "<", false, "Error parsing element name"},
    {"element without a name", "<>t</>", false, "Error parsing element name"},
    {"end after the name", "<a ", false, "Expected start-tag closing"},
    {"slash not followed by >", "<a/ >", false, "Expected start-tag closing"},
    {"deeper element without an end tag", "<r><c><g>text", false, "Expected end-tag start"},
    {"closing tag names another element", "<a></b>", false, "Unmatched closing tag"},
    {"closing tag merely begins with the name", "<ab></abc>", false, "Unmatched closing tag"},
    {"closing tag shorter than the name", "<abc></ab>", false, "Unmatched closing tag"},
    {"closing tag of a grandchild mismatched", "<r><c><g>t</c></r>", false,
     "Unmatched closing tag"},
    {"single-quoted value", "<a v='1'/>", false, "Expected attribute value"},
    {"value without closing quote", "<a v=\"1/>", false, "Error while parsing attribute string"},
    {"attribute without =", "<a v/>", false, "Error while parsing attributes"},
    {"hyphen ends a name", "<a-b/>", false, "Error while parsing attributes"},
    {"nesting beyond the limit", Nested(CXmlDocument::kMaxDepth + 1), false,
     "Elements nested too deeply"},
};

class ReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTable, ParsesOrFailsWithTheMessage) {
    const ReaderCase& c = GetParam();
    CXmlDocument document;
    // The input is passed as pointer and size, so embedded NUL bytes reach the parser.
    const bool ok = document.LoadFromUtf8(c.input.data(), c.input.size());
    ASSERT_EQ(ok, c.ok) << c.what << ": " << platform::ToUtf8(document.GetLastErrorMessage());
    if (!c.ok) {
        EXPECT_EQ(platform::ToUtf8(document.GetLastErrorMessage()), c.expected) << c.what;
        // After a failed parse the root is null, so nothing from a partial parse is left behind.
        EXPECT_TRUE(document.Root().IsNull()) << "a failed parse leaves the document empty";
        return;
    }
    // Only the nesting-at-limit row gets here. Its kMaxDepth nested elements each count once. The
    // empty-input row goes on to the dump, which is "" for a null root.
    if (c.expected.empty() && !c.input.empty()) {
        EXPECT_EQ(document.ElementCount(), static_cast<std::size_t>(CXmlDocument::kMaxDepth));
        return;
    }
    EXPECT_EQ(DumpDocument(document), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderTable, ::testing::ValuesIn(kCases));

// Element 0 of the table is reserved, and the four elements r, x, y and z are counted without it.
// Out-of-range attribute indexes and a default-constructed null node return empty values rather
// than failing.
TEST(CXmlDocument, NodesWalkTheElementTable) {
    const std::string text = "<r a=\"1\"><x/><y><z/></y></r>";
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromUtf8(text.data(), text.size()));
    const CXmlNode root = document.Root();
    EXPECT_EQ(root.Index(), 1u) << "entry 0 is reserved; the root is element 1";
    EXPECT_EQ(document.ElementCount(), 4u);
    EXPECT_TRUE(root.HasChildren());
    EXPECT_EQ(root.FirstChild().Name(), L"x");
    EXPECT_FALSE(root.FirstChild().HasChildren());
    EXPECT_EQ(root.FirstChild().NextSibling().FirstChild().Name(), L"z");
    EXPECT_TRUE(root.FirstChild().NextSibling().NextSibling().IsNull());
    EXPECT_EQ(root.AttributeName(1), L"") << "index past the count";
    EXPECT_EQ(root.AttributeValue(-1), L"");
    const CXmlNode null;
    EXPECT_EQ(null.Name(), L"");
    EXPECT_EQ(null.AttributeCount(), 0);
    EXPECT_TRUE(null.FirstChild().IsNull());
}

// The reserved entry, the root and 498 children exactly fill the first 500 entries. One more child
// grows the capacity to 500 + 500 / 2 + 500 = 1250.
TEST(CXmlDocument, TableGrowsByHalfPlus500) {
    std::string text = "<r>";
    for (int i = 0; i < 498; ++i) {
        text += "<c/>";
    }
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromUtf8(text.data(), text.size()));
    EXPECT_EQ(document.ElementCapacity(), 500u)
        << "the reserved entry, the root and 498 children fill 500";
    text += "<c/>";
    ASSERT_TRUE(document.LoadFromUtf8(text.data(), text.size()));
    EXPECT_EQ(document.ElementCapacity(), 1250u);
}

// A single-quoted value fails. The error context starts at the quote and holds it plus 48 of the
// 80 'q' characters. A later successful parse empties both the message and the context.
TEST(CXmlDocument, ErrorTextsShowWhereParsingStoppedAndAreClearedOnTheNextParse) {
    const std::string bad = "<r><a v='" + std::string(80, 'q') + "'/></r>";
    CXmlDocument document;
    ASSERT_FALSE(document.LoadFromUtf8(bad.data(), bad.size()));
    EXPECT_EQ(document.GetLastErrorContext(), L"'" + std::wstring(48, L'q'));
    const std::string good = "<r/>";
    ASSERT_TRUE(document.LoadFromUtf8(good.data(), good.size()));
    EXPECT_EQ(document.GetLastErrorMessage(), L"");
    EXPECT_EQ(document.GetLastErrorContext(), L"");
}

// A lone 0xFF byte and a 0xC3 followed by '(' each become one U+FFFD, and the parse still
// succeeds.
TEST(CXmlDocument, InvalidUtf8DoesNotStopTheLoad) {
    const std::string text = "<a v=\"\xFF\">\xC3(</a>";
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromUtf8(text.data(), text.size()));
    EXPECT_EQ(document.Root().AttributeValue(0), L"\uFFFD");
    EXPECT_EQ(document.Root().Text(), L"\uFFFD(");
}

// Each test gets its own folder under the build directory's tmp, named after the test. The folder
// is emptied before and after the test. Write returns the path as a wide string, the form
// LoadFromFile takes.
class FileLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::path(VOKARI_BINARY_DIR) / "tmp" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::wstring Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return platform::FromUtf8((dir_ / name).string());
    }
    std::filesystem::path dir_;
};

// 4194304 is 4 x 1024 x 1024. The file at the limit holds exactly that many bytes, and its text is
// limit - 7 because "<r>" and "</r>" take 3 + 4 bytes. One more byte fails with "File too large"
// and also clears the root from the previous load.
TEST_F(FileLoad, SizeLimitIsExactlyFourMebibytes) {
    const std::size_t limit = CXmlDocument::kMaxFileBytes;
    ASSERT_EQ(limit, 4194304u);
    const std::string open = "<r>";
    const std::string close = "</r>";
    const std::string atLimit = open + std::string(limit - open.size() - close.size(), 'x') + close;
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromFile(Write("limit.cml", atLimit)));
    EXPECT_EQ(document.Root().Text().size(), limit - 7);
    EXPECT_FALSE(document.LoadFromFile(Write("over.cml", atLimit + " ")));
    EXPECT_EQ(document.GetLastErrorMessage(), L"File too large");
    EXPECT_TRUE(document.Root().IsNull());
}

// An empty file, a missing path and a folder fail before parsing. A parse error keeps the parser's
// own message.
TEST_F(FileLoad, LoadFailuresAreReported) {
    CXmlDocument document;
    EXPECT_FALSE(document.LoadFromFile(Write("empty.cml", "")));
    EXPECT_EQ(document.GetLastErrorMessage(), L"File is empty");
    EXPECT_FALSE(document.LoadFromFile(platform::FromUtf8((dir_ / "missing.cml").string())));
    EXPECT_EQ(document.GetLastErrorMessage(), L"Error opening file");
    EXPECT_FALSE(document.LoadFromFile(platform::FromUtf8(dir_.string())));
    EXPECT_EQ(document.GetLastErrorMessage(), L"Error opening file") << "a folder is no file";
    EXPECT_FALSE(document.LoadFromFile(Write("bad.cml", "<a></b>")));
    EXPECT_EQ(document.GetLastErrorMessage(), L"Unmatched closing tag");
}

// The same body with and without the UTF-8 byte-order mark gives identical dumps. The child's text
// decodes to the wide string the test expects.
TEST_F(FileLoad, FileWithByteOrderMarkParsesLikeOneWithout) {
    const std::string body = "<r><sys:String x:Key=\"k\">\xE4\xBD\xA0\xE5\xA5\xBD</sys:String></r>";
    CXmlDocument with;
    CXmlDocument without;
    ASSERT_TRUE(with.LoadFromFile(Write("bom.xaml", "\xEF\xBB\xBF" + body)));
    ASSERT_TRUE(without.LoadFromFile(Write("plain.xaml", body)));
    EXPECT_EQ(DumpDocument(with), DumpDocument(without));
    EXPECT_EQ(with.Root().FirstChild().Text(), L"\u4F60\u597D");
}

}  // namespace
