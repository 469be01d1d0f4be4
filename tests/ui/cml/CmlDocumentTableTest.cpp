// Fixture documents built into a headless skinned dialog, each with the
// control tree it must give (types, names, identifiers, rectangles and key
// properties), the findings it must report and what its page handler hears.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CmlTestSupport.h"
#include "platform/text/Utf.h"
#include "ui/cml/CCmlController.h"

namespace {

using cml_test::DumpTree;

const std::map<std::string, std::string> kBaseSkin = {
    {"DesignDictResource.cml",
     "<ResourceDictionary.MergedDictionaries>\n"
     "  <ResourceDictionary Source=\"Styles\\Control.cml\"/>\n"
     "  <ResourceDictionary Source=\"Styles\\Button.cml\"/>\n"
     "  <ResourceDictionary Source=\"Styles\\ButtonAgain.cml\"/>\n"
     "  <ResourceDictionary Source=\"Styles\\Missing.cml\"/>\n"
     "</ResourceDictionary.MergedDictionaries>\n"},
    {"Styles/Control.cml",
     "<Control>\n"
     "  <Setter Property=\"FontSize\" Value=\"14\"/>\n"
     "  <Setter Property=\"Foreground\" Value=\"#FF101010\"/>\n"
     "  <Setter Property=\"NotAnAttribute\" Value=\"1\"/>\n"
     "</Control>\n"},
    // Later setters of one style win; a setter written Value-first is not one.
    {"Styles/Button.cml",
     "<Button.Styles>\n"
     "  <Setter Property=\"FontSize\" Value=\"15\"/>\n"
     "  <Setter Property=\"FontSize\" Value=\"16\"/>\n"
     "  <Setter Value=\"99\" Property=\"Width\"/>\n"
     "  <Style Key=\"Big\">\n"
     "    <Setter Property=\"Width\" Value=\"200\"/>\n"
     "    <Setter Property=\"Text\" Value=\"FromStyle\"/>\n"
     "    <Setter Property=\"Foreground\" Value=\"Red\"/>\n"
     "  </Style>\n"
     "</Button.Styles>\n"},
    // A second dictionary of the same type is discarded.
    {"Styles/ButtonAgain.cml",
     "<Button.Again><Setter Property=\"FontSize\" Value=\"50\"/>"
     "<Style Key=\"Big\"><Setter Property=\"Width\" Value=\"1\"/></Style></Button.Again>\n"},
};

struct Case {
    const char* name;
    std::string document;
    std::vector<std::string> tree;
    // Substrings of the findings, in order; every finding must be listed.
    std::vector<std::string> findings;
    std::vector<std::wstring> handlerLog;
    // Other files of the skin folder (replacing the base ones).
    std::map<std::string, std::string> files = {};
    // Built with LoadContent into this rectangle of the dialog.
    std::optional<platform::Rect> rect = std::nullopt;
    int idCounter = 10000;
    bool built = true;
};

const Case kCases[] = {
    {"style precedence: Control, type, keyed Style, own attributes",
     "<Window Name=\"Main\" Width=\"300\" Height=\"200\">\n"
     "  <Button Name=\"B1\" Left=\"10\" Top=\"20\" Width=\"50\" Height=\"30\"/>\n"
     "  <Button Name=\"B2\" Style=\"Big\" Text=\"Own\" Height=\"30\"/>\n"
     "  <Button Name=\"B3\" Text=\"Own\" Width=\"70\" Style=\"Big\"/>\n"
     "  <Button Name=\"B4\" Style=\"Nope\"/>\n"
     "  <TextBlock Name=\"T1\" Text=\"Hello\"/>\n"
     "</Window>\n",
     {
         "Handler",
         "Button B1 #10001 [10,20 50x30] fg=FF101010 size=16",
         "Button B2 #10002 [0,0 200x30] text=\"Own\" fg=FFFF0000 size=16",
         "Button B3 #10003 [0,0 70x0] text=\"Own\" fg=FFFF0000 size=16",
         "Button B4 #10004 [0,0 0x0] fg=FF101010 size=16",
         "Static T1 #10005 [0,0 0x0] text=\"Hello\" fg=FF101010 size=14",
     },
     {},
     {L"create Main", L"attach", L"loaded"}},

    {"each element class; unknown elements, a nested Window and controls not yet available",
     "<Window Width=\"300\" Height=\"200\">\n"
     "  <Button Name=\"Push\" Width=\"10\"/>\n"
     "  <RepeatButton Name=\"Again\" Width=\"11\"/>\n"
     "  <CheckBox Name=\"Tick\" Image.Check.Normal=\"p.png\" Image.Uncheck.Normal=\"p.png\"/>\n"
     "  <RadioButton Name=\"One\" GroupName=\"G\" RepeatClick=\"True\"/>\n"
     "  <Image Name=\"Pic\" Source=\"p.png\" Stretch=\"Uniform\"/>\n"
     "  <TextBlock Name=\"Words\" TextWrapping=\"Wrap\" BorderLine=\"1\"/>\n"
     "  <Shape Name=\"Round\" Type=\"Ellipse\" Fill=\"Gradient\" "
     "Gradient.Stops=\"0,Red;1,#FF0000FF\" Gradient.StartPoint=\"0,0\"/>\n"
     "  <Slider Name=\"Volume\"><Button Name=\"Orphan\"/></Slider>\n"
     "  <Canvas Name=\"Panel1\"/>\n"
     "  <Mystery><Button Name=\"Skipped\"/></Mystery>\n"
     "  <Window><Button Name=\"AlsoSkipped\"/></Window>\n"
     "  <Embed Name=\"NoHandler\" Width=\"5\"/>\n"
     "  <ComboBox/><ComboBoxItem/><ListBox/><ListBoxItem/><ListCtrl/>"
     "<Tab/><TabItem/><SkinMenu/><SkinMenuItem/><TextBox/>"
     "<Panel/>\n"
     "</Window>\n",
     {
         "Button Push #10001 [0,0 10x0] fg=FF101010 size=16",
         "RepeatButton Again #10002 [0,0 11x0] fg=FF101010 size=14",
         "CheckBox Tick #10003 [0,0 0x0] fg=FF101010 size=14 pictures=2",
         "RadioButton One #10004 [0,0 0x0] fg=FF101010 size=14 group=G",
         "Static Pic #10005 [0,0 0x0] fg=FF101010 size=14",
         "Static Words #10006 [0,0 0x0] fg=FF101010 size=14",
         "Shape Round #10007 [0,0 0x0] fg=FF101010 size=14",
     },
     {"<Slider>: element has no control", "<Canvas>: element has no control",
      "<ComboBox>: element has no control", "<ComboBoxItem>: element has no control",
      "<ListBox>: element has no control", "<ListBoxItem>: element has no control",
      "<ListCtrl>: element has no control", "<Tab>: element has no control",
      "<TabItem>: element has no control", "<SkinMenu>: element has no control",
      "<SkinMenuItem>: element has no control", "<TextBox>: element has no control",
      "<Panel>: element has no control"},
     {}},

    {"template lists, grouped lists and list items",
     "<Window Width=\"300\" Height=\"200\">\n"
     "  <ListCtrl2 Name=\"Songs\" Left=\"5\" Top=\"6\" Width=\"200\" Height=\"100\" "
     "ItemStyle=\"Row\" Item.Width=\"90\" Item.Height=\"30\" Item.OffsetX=\"4\" "
     "ItemCountPerPage=\"20\" EmptyContentPrompt=\"ml_Hello\" "
     "Scroll.Image.Background=\"p.png\" List.Margin=\"1,2\" Bogus=\"1\"/>\n"
     "  <GroupListCtrl Name=\"Singers\" Width=\"100\" Height=\"50\" ItemStyle=\"Row\" "
     "TitleStyle=\"Title\" GroupItemMaxCount=\"5\" Item.GroupOffsetY=\"8\"/>\n"
     "  <ListCtrlItem Name=\"Loose\" Width=\"40\" Height=\"20\" Image.Normal=\"p.png\" "
     "Image.Over=\"missing.png\" Image.Selected=\"p.png\"><TextBlock Name=\"In\"/>"
     "</ListCtrlItem>\n"
     "</Window>\n",
     {
         "ListCtrl2 Songs #10001 [5,6 200x100] fg=FF101010 size=14 style=Row item=90x30 "
         "perPage=20",
         "  Element Songs.scroll #0 [192,0 8x100] hidden",
         "  Button Button_Scroll_Up #0 [192,0 8x0] hidden",
         "  Button Button_Scroll_Down #0 [192,100 8x0] hidden",
         "GroupListCtrl Singers #10002 [0,0 100x50] fg=FF101010 size=14 style=Row item=0x0 "
         "perPage=10",
         "  Element Singers.scroll #0 [90,0 10x50] hidden",
         "  Button Button_Scroll_Up #0 [90,0 10x0] hidden",
         "  Button Button_Scroll_Down #0 [90,50 10x0] hidden",
         "ListCtrlItem Loose #10003 [0,0 40x20] fg=FF101010 size=14 pictures=N-S",
         "  Static In #10004 [0,0 0x0] fg=FF101010 size=14",
     },
     {"<ListCtrl2> List.Margin=\"1,2\": bad value", "<ListCtrl2> Bogus=\"1\": unknown attribute",
      "missing.png\": picture cannot be loaded"},
     {}},

    {"value syntaxes, clamps and texts",
     "<Window Width=\"300\" Height=\"200\" Opacity=\"0.5\">\n"
     "  <TextBlock Name=\"A\" Foreground=\"#80FF0000\" FontSize=\"0.5\" Left=\"12px\" "
     "Top=\" -3\" Opacity=\"0.25\"/>\n"
     "  <TextBlock Name=\"B\" Foreground=\"Teal\" FontSize=\"250\" Visibility=\"Hidden\" "
     "Tooltip=\"ml_Tip\" Tag=\"plain\" Text=\"ml_Hello\"/>\n"
     "  <TextBlock Name=\"C\" Text=\"ml_Absent\" Opacity=\"7\" FontSize=\"12.5\" "
     "ScaleX=\"0.05\" SkewAngleX=\"-60\" RotateAngle=\"400\"/>\n"
     "</Window>\n",
     {
         "Static A #10001 [12,-3 0x0] fg=80FF0000 size=1 transparency=75",
         "Static B #10002 [0,0 0x0] text=\"Hello\" fg=FF008080 size=100 tip=\"Tip text\" "
         "tag=\"plain\" hidden",
         "Static C #10003 [0,0 0x0] text=\"ml_Absent\" fg=FF101010 size=12.5",
     },
     {"<TextBlock> Text=\"ml_Absent\": language key has no text"},
     {}},

    {"bad attributes are ignored one by one, and each is reported",
     "<Window Width=\"300\" Height=\"200\" Stretch=\"Sideways\">\n"
     "  <Button Name=\"Bad\" Image.Normal=\"missing.png\" Cursor=\"Pointer\" "
     "TextPosition=\"MIDDLE\" Width=\"-5\" Height=\"abc\" Foreground=\"#F00\" FooBar=\"1\" "
     "Left=\"4\" Text=\"still here\"/>\n"
     "  <TextBlock Name=\"Lower\" Foreground=\"red\"/>\n"
     "</Window>\n",
     {
         "Button Bad #10001 [4,0 0x0] text=\"still here\" fg=FF101010 size=16",
         "Static Lower #10002 [0,0 0x0] fg=FF101010 size=14",
     },
     {"<Window> Stretch=\"Sideways\": bad value", "missing.png\": picture cannot be loaded",
      "<Button> Cursor=\"Pointer\": bad value", "<Button> TextPosition=\"MIDDLE\": bad value",
      "<Button> Width=\"-5\": bad value", "<Button> Height=\"abc\": bad value",
      "<Button> Foreground=\"#F00\": bad value", "<Button> FooBar=\"1\": unknown attribute",
      "<TextBlock> Foreground=\"red\": bad value"},
     {}},

    {"identifiers run to 60001 and go on from 30001",
     "<Window><Button Name=\"A\"/><Button Name=\"B\"/><Button Name=\"C\"/></Window>",
     {
         "Button A #60000 [0,0 0x0] fg=FF101010 size=16",
         "Button B #60001 [0,0 0x0] fg=FF101010 size=16",
         "Button C #30001 [0,0 0x0] fg=FF101010 size=16",
     },
     {},
     {},
     {},
     std::nullopt,
     59999},

    {"Embed asks the window's handler to place the page",
     "<Window Name=\"Main\">\n"
     "  <Embed Name=\"Page\" Left=\"5\" Top=\"6\" Width=\"100\" Height=\"50\" "
     "Visibility=\"Hidden\" FontSize=\"3\"/>\n"
     "  <Embed Name=\"FrameContent\" Left=\"1\" Top=\"2\" Width=\"3\" Height=\"4\"/>\n"
     "</Window>\n",
     {"Handler"},
     {"<Embed> FontSize=\"3\": unknown attribute"},
     {L"create Main", L"attach", L"embed Page 5,6,105,56 hidden",
      L"embed FrameContent 1,2,4,6 visible", L"loaded"}},

    {"LoadContent: the rectangle places the root, its own Left and Top move with it",
     "<Button Name=\"Root\" Left=\"10\" Top=\"5\" Height=\"20\"><TextBlock Name=\"In\" "
     "Left=\"1\"/></Button>",
     {
         "Button Root #10001 [110,55 200x20] fg=FF101010 size=16",
         "  Static In #10002 [1,0 0x0] fg=FF101010 size=14",
     },
     {},
     {},
     {},
     platform::Rect{100, 50, 300, 150}},

    {"LoadContent of an unknown root builds nothing",
     "<Mystery><Button/></Mystery>",
     {},
     {},
     {},
     {},
     platform::Rect{0, 0, 10, 10},
     10000,
     false},

    {"a list whose root is not the merged list loads no dictionary",
     "<Window><Button Name=\"Plain\"/></Window>",
     {"Button Plain #10001 [0,0 0x0]"},
     {},
     {},
     {{"DesignDictResource.cml",
       "<ResourceDictionary><ResourceDictionary Source=\"Styles/Control.cml\"/>"
       "</ResourceDictionary>"}}},

    {"without its dictionary list the controller builds nothing",
     "<Window><Button Name=\"Plain\"/></Window>",
     {},
     {"DesignDictResource.cml: <>: document cannot be read"},
     {},
     {{"DesignDictResource.cml", ""}},
     std::nullopt,
     10000,
     false},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Type styles are keyed by the element's own name: a "RepeatButton" takes
// the "Control" setters but not the "Button" ones.
class CmlDocumentTable : public ::testing::TestWithParam<Case> {};

TEST_P(CmlDocumentTable, BuildsTheExpectedControlTree) {
    const Case& c = GetParam();
    cml_test::SkinFolder skin;
    for (const auto& [name, text] : kBaseSkin) {
        if (!c.files.count(name)) {
            skin.Write(name, text);
        }
    }
    for (const auto& [name, text] : c.files) {
        if (!text.empty()) {
            skin.Write(name, text);
        }
    }
    skin.Picture("p.png", 8, 8, 0xFF00FF00);
    skin.Write("Doc.cml", c.document);

    cml_test::MapLanguage language;
    language.texts = {{L"ml_Hello", L"Hello"}, {L"ml_Tip", L"Tip text"}, {L"ml_Absent", L""}};
    cml_test::RecordingHandlers handlers;
    handlers.names = {L"Main"};
    cml_test::Window window;
    CCmlController controller(skin.Path(), &language, &handlers);
    CCmlController::SetControlIdCounter(c.idCounter);

    const std::wstring path = skin.Path() + L"Doc.cml";
    bool built = false;
    if (c.rect) {
        built = controller.LoadContent(path, window.Dialog(), *c.rect) != nullptr;
    } else {
        built = controller.LoadWindow(path, &window.Dialog(), nullptr);
    }
    EXPECT_EQ(built, c.built);

    std::vector<std::string> tree = DumpTree(window.Dialog());
    std::vector<std::string> expected = c.tree;
    // Lines are compared up to the expected text; a line may say more only
    // when the table says "[...]" ends it.
    ASSERT_EQ(tree.size(), expected.size()) << ::testing::PrintToString(tree);
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (expected[i].back() == ']') {
            EXPECT_EQ(tree[i].substr(0, expected[i].size()), expected[i]);
        } else {
            EXPECT_EQ(tree[i], expected[i]);
        }
    }

    std::vector<std::string> findings;
    for (const auto& f : controller.Diagnostics().Findings()) {
        findings.push_back(platform::ToUtf8(CCmlDiagnostics::Describe(f)));
    }
    ASSERT_EQ(findings.size(), c.findings.size()) << ::testing::PrintToString(findings);
    for (std::size_t i = 0; i < findings.size(); ++i) {
        EXPECT_NE(findings[i].find(c.findings[i]), std::string::npos)
            << findings[i] << " should say " << c.findings[i];
    }
    EXPECT_EQ(handlers.log, c.handlerLog);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* p = info.param.name; *p && name.size() < 40; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return std::to_string(info.index) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Documents, CmlDocumentTable, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
