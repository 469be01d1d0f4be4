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
#include "ui/controls/CxSkinMenu.h"

namespace {

using cml_test::DumpTree;

// Base skin files, written into the skin folder unless a case's own files name the same file. The
// first case's expected lines trace through them. B1 shows size=16 because the second Button
// setter (16) follows the first (15), while ButtonAgain's 50 and the Missing entry leave no trace.
// B4 keeps width 0, so the Value-first Width setter is not applied. Sources use backslashes while
// the files are written with forward slashes. The table still expects both Control and Button
// styles to apply.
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

// One row of the table. The members are filled positionally in declaration order, so a row that
// needs menu set must also spell out files, rect, idCounter and built.
struct Case {
    // The row's title, shown by PrintTo and turned into the test name by CaseName.
    const char* name;
    // The markup saved as Doc.cml and loaded by the test.
    std::string document;
    // Expected DumpTree lines, nested children indented by two spaces. A line ending in ']' is
    // matched as a prefix only; any other line must match exactly.
    std::vector<std::string> tree;
    // Substrings of the findings, in order; every finding must be listed.
    std::vector<std::string> findings;
    // Handler calls expected, compared whole and in order with the recording handler's log. An
    // empty list means no handler call at all.
    std::vector<std::wstring> handlerLog;
    // Other files of the skin folder (replacing the base ones).
    std::map<std::string, std::string> files = {};
    // Built with LoadContent into this rectangle of the dialog.
    std::optional<platform::Rect> rect = std::nullopt;
    // Passed to SetControlIdCounter before loading. The first numbered control then gets the next
    // value: with 10000, the first control is #10001. With 59999 the run is #60000, #60001 and
    // then #30001.
    int idCounter = 10000;
    // The expected result of the load: non-null from LoadContent, true from LoadWindow.
    bool built = true;
    // Built with LoadWindow into a pop-up menu of the dialog (the tree is the menu's).
    bool menu = false;
};

// Rows are in declaration order, and the index in this array prefixes each test name. Some rows
// leave gaps in the identifiers, and those gaps are counted. In the list box row, Genres is #10001
// and History is #10006, because the three ListBoxItems and the stray item take #10002 to #10005.
// In the same row, rows@2,3,96,75 is the 100x80 box less its 2,3,4,5 margin: right 100-4=96,
// bottom 80-5=75. The combo box drop button sits at 120-24=96.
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
     "  <Canvas Name=\"Panel1\" Width=\"40\" Background.Image=\"p.png\" Stretch=\"Uniform\" "
     "Scroll.cx=\"100\"><Button Name=\"InPanel\"/></Canvas>\n"
     "  <Mystery><Button Name=\"Skipped\"/></Mystery>\n"
     "  <Window><Button Name=\"AlsoSkipped\"/></Window>\n"
     "  <Embed Name=\"NoHandler\" Width=\"5\"/>\n"
     "  <ListBox/><ListBoxItem/><ListCtrl/><ListCtrl2/><GroupListCtrl/><ListCtrlItem/><Panel/>\n"
     "</Window>\n",
     {
         "Button Push #10001 [0,0 10x0] fg=FF101010 size=16",
         "RepeatButton Again #10002 [0,0 11x0] fg=FF101010 size=14",
         "CheckBox Tick #10003 [0,0 0x0] fg=FF101010 size=14 pictures=2",
         "RadioButton One #10004 [0,0 0x0] fg=FF101010 size=14 group=G",
         "Static Pic #10005 [0,0 0x0] fg=FF101010 size=14",
         "Static Words #10006 [0,0 0x0] fg=FF101010 size=14",
         "Shape Round #10007 [0,0 0x0] fg=FF101010 size=14",
         "Panel Panel1 #10008 [0,0 40x0] fg=FF101010 size=14",
         "  Button InPanel #10009 [0,0 0x0] fg=FF101010 size=16",
         "ListBox  #10011 [0,0 0x0] fg=FF101010 size=14 item=24 rows@0,0,0,0",
         "ListCtrl  #10013 [0,0 0x0] fg=FF101010 size=14 item=24 rows@0,0,0,0",
         "ListCtrl2  #10014 [0,0 0x0] fg=FF101010 size=14 style= item=0x0 perPage=10",
         "  Element .scroll #0 [-10,0 10x1] hidden",
         "  Button Button_Scroll_Up #0 [-10,0 10x0] hidden",
         "  Button Button_Scroll_Down #0 [-10,0 10x0] hidden",
         "GroupListCtrl  #10015 [0,0 0x0] fg=FF101010 size=14 style= item=0x0 perPage=10",
         "  Element .scroll #0 [-10,0 10x1] hidden",
         "  Button Button_Scroll_Up #0 [-10,0 10x0] hidden",
         "  Button Button_Scroll_Down #0 [-10,0 10x0] hidden",
         "ListCtrlItem  #10016 [0,0 0x0] fg=FF101010 size=14 pictures=---",
         "Panel  #10017 [0,0 0x0] fg=FF101010 size=14",
     },
     {"<Canvas> Scroll.cx=\"100\": the control has no such property"},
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

    {"list boxes take their rows from their items; a list control its background",
     "<Window Width=\"300\" Height=\"200\">\n"
     "  <ListBox Name=\"Genres\" Left=\"5\" Top=\"6\" Width=\"100\" Height=\"80\" "
     "Item.Height=\"20\" List.Margin=\"2,3,4,5\" List.Background=\"#FF000000\" "
     "Item.Text.FontHeight=\"250.7\" Item.Background.Selected=\"Navy\" "
     "Image.Background=\"p.png\" Scroll.Image.Background=\"p.png\" "
     "ScrollButton.Top.Image.Normal=\"p.png\" Item.Image.Normal=\"gone.png\" "
     "List.Margin=\"1,2\" Item.Height=\"0\" Wobble=\"1\">\n"
     "    <ListBoxItem Name=\"pop\" Content=\"ml_Hello\"/>\n"
     "    <ListBoxItem Content=\"Rock\" Colour=\"Red\"/>\n"
     "    <ListBoxItem Name=\"folk\" Content=\"Folk\"/>\n"
     "  </ListBox>\n"
     "  <ListBoxItem Name=\"stray\" Content=\"No list\"/>\n"
     "  <ListCtrl Name=\"History\" List.Background=\"Teal\" Image.Background=\"p.png\" "
     "Item.Height=\"30\"/>\n"
     "</Window>\n",
     {
         "ListBox Genres #10001 [5,6 100x80] fg=FF101010 size=14 item=20 rows@2,3,96,75 "
         "[pop:Hello] [:Rock] [folk:Folk]",
         "ListCtrl History #10006 [0,0 0x0] fg=FF101010 size=14 item=24 rows@0,0,0,0",
     },
     {"gone.png\": picture cannot be loaded", "<ListBox> List.Margin=\"1,2\": bad value",
      "<ListBox> Item.Height=\"0\"", "<ListBox> Wobble=\"1\": unknown attribute",
      "<ListBoxItem> Colour=\"Red\": unknown attribute",
      "<ListCtrl> Item.Height=\"30\": unknown attribute"},
     {}},

    {"slider, text box, combo box and tab with their items and pages",
     "<Window Width=\"400\" Height=\"300\">\n"
     "  <Slider Name=\"Vol\" Left=\"10\" Top=\"10\" Width=\"120\" Height=\"16\" Pos=\"15\" "
     "SmallChange=\"0.5\" Maximum=\"50\" Minimum=\"5\" Image.Thumb.Normal=\"p.png\" "
     "Ticks=\"0,10,x\" ThumbOffsetX=\"2\" Tooltip.Show=\"True\"/>\n"
     "  <Slider Name=\"Level\" Orientation=\"Vertical\" Type=\"ProgressBar\" Maximum=\"10\" "
     "Pos=\"4\" Width=\"8\" Height=\"60\"/>\n"
     "  <Slider Name=\"Bad\" Minimum=\"9\" Maximum=\"3\" Pos=\"99\" SmallChange=\"-1\"/>\n"
     "  <TextBox Name=\"Edit\" Left=\"10\" Top=\"40\" Width=\"150\" Height=\"24\" Text=\"abc\" "
     "Password=\"True\" MaxLength=\"8\" IsNatural=\"True\" IsNumberOnly=\"False\" "
     "IsReadOnly=\"yes\" InputHintText=\"ml_Hello\" Margin=\"2,2,2\" BackgroundImage=\"p.png\"/>\n"
     "  <TextBox Name=\"Digits\" IsNumberOnly=\"True\" IsReadOnly=\"True\" MaxLength=\"-1\"/>\n"
     "  <ComboBox Name=\"Pick\" Left=\"10\" Top=\"80\" Width=\"120\" Height=\"24\" "
     "ComboboxType=\"dropdown\" Droplist.Height=\"100\" Item.Height=\"20\" "
     "Dropbutton.Image.Normal=\"p.png\">\n"
     "    <ComboBoxItem Name=\"a\" Content=\"ml_Hello\"/>\n"
     "    <ComboBoxItem Name=\"b\" Content=\"Two\" ParentIndex=\"0\" Image=\"p.png\"/>\n"
     "    <ComboBoxItem Name=\"c\" Content=\"Three\" ParentIndex=\"2\" FontSize=\"9\"/>\n"
     "  </ComboBox>\n"
     "  <Tab Name=\"Tabs\" Top=\"120\" Width=\"300\" Height=\"150\" TabType=\"overlapped\" "
     "Item.Foreground.Selected=\"Red\" Item.TextPosition=\"MIDDLE\">\n"
     "    <TabItem Name=\"t1\" Text=\"ml_Hello\" Tooltip=\"ml_Tip\">"
     "<TextBlock Name=\"Page1\" Top=\"30\"/></TabItem>\n"
     "    <TabItem Name=\"t2\" Text=\"Two\" Left=\"200\"><TextBlock Name=\"Page2\" Top=\"30\"/>"
     "</TabItem>\n"
     "    <TabItem Name=\"t3\" Text=\"Three\"/>\n"
     "  </Tab>\n"
     "  <TabItem Name=\"stray\"/><ComboBoxItem Name=\"strayRow\"/>\n"
     "  <SkinMenu><SkinMenuItem Name=\"lost\"/></SkinMenu>\n"
     "</Window>\n",
     {
         "Slider Vol #10001 [10,10 120x16] fg=FF101010 size=14 form=0 range=5..50 pos=15 shows=1.5",
         "Slider Level #10002 [0,0 8x60] fg=FF101010 size=14 form=3 range=0..10 pos=4 shows=4",
         "Slider Bad #10003 [0,0 0x0] fg=FF101010 size=14 form=0 range=0..100 pos=99 shows=99",
         "TextBox Edit #10004 [10,40 150x24] text=\"abc\" fg=FF101010 size=14 natural max=8 "
         "shows=\"●●●\" hint=\"Hello\"",
         "TextBox Digits #10005 [0,0 0x0] fg=FF101010 size=14 digits readonly",
         "ComboBox Pick #10006 [10,80 120x24] fg=FF101010 size=14 rows=[Hello|Two|Three] editable",
         "  Button Pick.drop #1 [96,0 24x24] pictures=1",
         "  TextBox Pick.edit #2 [0,0 96x24] fg=FFE8E8E8 size=14",
         "Tab Tabs #10010 [0,120 300x150] fg=FF101010 size=14 items=3 sel=0",
         "  TabItem t1 #0 [0,0 80x28] text=\"ml_Hello\" fg=FF101010 size=14 tip=\"Tip text\" "
         "checked",
         "  Static Page1 #10012 [0,30 0x0] fg=FF101010 size=14",
         "  TabItem t2 #1 [200,0 80x28] text=\"Two\" fg=FF101010 size=14",
         "  Static Page2 #10014 [0,30 0x0] fg=FF101010 size=14 hidden",
         "  TabItem t3 #2 [140,0 80x28] text=\"Three\" fg=FF101010 size=14",
     },
     {"<Slider> Ticks=\"0,10,x\": bad value",
      "<Slider> ThumbOffsetX=\"2\": the control has no such property",
      "<Slider> SmallChange=\"-1\": bad value, attribute ignored (CxSkinSlider::SetSmallChange",
      "<Slider> Maximum=\"3\": bad value, attribute ignored (CxSkinSlider::SetRange: max <= min",
      "<TextBox> IsReadOnly=\"yes\": bad value", "<TextBox> Margin=\"2,2,2\": bad value",
      "<TextBox> BackgroundImage=\"p.png\": the control has no such property",
      "<TextBox> MaxLength=\"-1\": bad value",
      "<ComboBox> Item.Height=\"20\": the control has no such property",
      "<ComboBoxItem> ParentIndex=\"0\": the control has no such property",
      "<ComboBoxItem> Image=\"p.png\": the control has no such property",
      "<ComboBoxItem> ParentIndex=\"2\": bad value",
      "<ComboBoxItem> FontSize=\"9\": unknown attribute",
      "<Tab> Item.TextPosition=\"MIDDLE\": bad value",
      "<TabItem> \"stray\": element has no control, its attributes are not applied (not inside a "
      "tab)",
      "<ComboBoxItem> \"strayRow\": element has no control, its attributes are not applied (not "
      "inside a combo box)",
      "<SkinMenu>: element has no control",
      "<SkinMenuItem> \"lost\": element has no control, its attributes are not applied (not inside "
      "a menu)"},
     {}},

    {"type styles and keyed styles reach sliders, text boxes and combo box items",
     "<Window>\n"
     "  <Slider Name=\"S1\"/>\n"
     "  <Slider Name=\"S2\" Style=\"Wide\" Width=\"50\"/>\n"
     "  <TextBox Name=\"T1\" Text=\"ab\"/>\n"
     "  <TextBox Name=\"T2\" Text=\"ab\" Style=\"Open\" MaxLength=\"6\"/>\n"
     "  <ComboBox Name=\"C\"><ComboBoxItem/><ComboBoxItem Content=\"Own\"/></ComboBox>\n"
     "  <ComboBox Name=\"E\" Style=\"Edit\"/>\n"
     "  <Tab Name=\"T\"><TabItem Name=\"a\"/><TabItem Name=\"b\" Style=\"Tipped\" "
     "Text=\"Own\"/></Tab>\n"
     "</Window>\n",
     {
         "Slider S1 #10001 [0,0 0x0] fg=FF101010 size=14 form=0 range=0..200 pos=0 shows=0",
         "Slider S2 #10002 [0,0 50x0] fg=FF101010 size=14 form=0 range=0..200 pos=150 shows=150",
         "TextBox T1 #10003 [0,0 0x0] text=\"ab\" fg=FF101010 size=14 shows=\"●●\"",
         "TextBox T2 #10004 [0,0 0x0] text=\"ab\" fg=FF101010 size=14 max=6",
         "ComboBox C #10005 [0,0 0x0] fg=FF101010 size=14 rows=[Default|Own]",
         "  Button C.drop #1 [0,0 0x0]",
         "ComboBox E #10008 [0,0 0x0] fg=FF101010 size=14 rows=[] editable",
         "  Button E.drop #1 [0,0 0x0]",
         "  TextBox E.edit #2 [0,0 0x0] fg=FFE8E8E8 size=14",
         "Tab T #10009 [0,0 0x0] fg=FF101010 size=14 items=2 sel=0",
         "  TabItem a #0 [0,0 80x28] fg=FF101010 size=14 checked",
         "  TabItem b #1 [70,0 80x28] text=\"Own\" fg=FF101010 size=14 tip=\"Tip text\"",
     },
     {},
     {},
     {{"DesignDictResource.cml",
       "<ResourceDictionary.MergedDictionaries>"
       "<R Source=\"Styles/Control.cml\"/><R Source=\"Styles/Slider.cml\"/>"
       "<R Source=\"Styles/TextBox.cml\"/><R Source=\"Styles/ComboBoxItem.cml\"/>"
       "<R Source=\"Styles/ComboBox.cml\"/><R Source=\"Styles/Tab.cml\"/>"
       "<R Source=\"Styles/TabItem.cml\"/>"
       "</ResourceDictionary.MergedDictionaries>"},
      {"Styles/Slider.cml",
       "<Slider><Setter Property=\"Maximum\" Value=\"200\"/>"
       "<Setter Property=\"Ticks\" Value=\"1,2\"/>"
       "<Style Key=\"Wide\"><Setter Property=\"Width\" Value=\"300\"/>"
       "<Setter Property=\"Pos\" Value=\"150\"/>"
       "<Setter Property=\"Image.Bar.Disable\" Value=\"p.png\"/></Style></Slider>"},
      {"Styles/TextBox.cml",
       "<TextBox><Setter Property=\"Password\" Value=\"True\"/>"
       "<Style Key=\"Open\"><Setter Property=\"Password\" Value=\"False\"/>"
       "<Setter Property=\"MaxLength\" Value=\"4\"/></Style></TextBox>"},
      {"Styles/ComboBoxItem.cml",
       "<ComboBoxItem><Setter Property=\"Content\" Value=\"Default\"/></ComboBoxItem>"},
      {"Styles/ComboBox.cml",
       "<ComboBox><Style Key=\"Edit\"><Setter Property=\"ComboboxType\" Value=\"dropdown\"/>"
       "</Style></ComboBox>"},
      {"Styles/Tab.cml", "<Tab><Setter Property=\"TabType\" Value=\"overlapped\"/></Tab>"},
      {"Styles/TabItem.cml",
       "<TabItem><Style Key=\"Tipped\"><Setter Property=\"Tooltip\" Value=\"ml_Tip\"/>"
       "<Setter Property=\"Text\" Value=\"FromStyle\"/></Style></TabItem>"}}},

    {"a menu document builds the menu's items",
     "<SkinMenu Name=\"M\" Background=\"#FF202020\" Opacity=\"0.5\" MaxWidth=\"300\" "
     "TrackingOffset=\"3,4\">\n"
     "  <SkinMenuItem Name=\"Cut\" Content=\"ml_Hello\" Height=\"30\" "
     "Normal.Text.Foreground=\"Red\" Over.Background=\"Blue\" Image.Icon=\"p.png\" "
     "Over.Text.FontName=\"Arial\"/>\n"
     "  <SkinMenuItem Name=\"Sep\" Flags=\"Separator|Checked\"/>\n"
     "  <SkinMenuItem Name=\"Off\" Flags=\"Disabled\" Content=\"Off\" Height=\"-3\" "
     "Normal.Text.FontHeight=\"250\"/>\n"
     "  <SkinMenuItem Name=\"Tick\" Flags=\"Checked\" Image.Check=\"missing.png\" "
     "Effect=\"Image\"/>\n"
     "  <SkinMenuItem Name=\"Warn\" Style=\"Warn\" Content=\"W\" Height=\"33\"/>\n"
     "</SkinMenu>\n",
     {
         "Element  #0 [0,0 0x0]",
         "MenuItem Cut #1 [0,0 0x0] text=\"Hello\" fg=FFFF0000 size=14 flags=0 height=30 "
         "hover=FF0000FF/FFFFFFFF",
         "MenuItem Sep #2 [0,0 0x0] fg=FFE8E8E8 size=14 flags=2048 height=7 "
         "hover=FF3C6EB4/FFFFFFFF",
         "MenuItem Off #3 [0,0 0x0] text=\"Off\" fg=FFE8E8E8 size=100 flags=2 height=24 "
         "hover=FF3C6EB4/FFFFFFFF",
         "MenuItem Tick #4 [0,0 0x0] fg=FFE8E8E8 size=14 flags=8 height=24 hover=FF3C6EB4/FFFFFFFF",
         "MenuItem Warn #5 [0,0 0x0] text=\"W\" fg=FFFF0000 size=14 flags=0 height=33 "
         "hover=FF3C6EB4/FFFFFFFF",
     },
     {"<SkinMenu> Name=\"M\": unknown attribute",
      "<SkinMenu> MaxWidth=\"300\": the control has no such property",
      "<SkinMenu> TrackingOffset=\"3,4\": the control has no such property",
      "<SkinMenuItem> Over.Text.FontName=\"Arial\": the control has no such property",
      "<SkinMenuItem> Height=\"-3\": bad value", "missing.png\": picture cannot be loaded",
      "<SkinMenuItem> Effect=\"Image\": the control has no such property"},
     {},
     {{"DesignDictResource.cml",
       "<ResourceDictionary.MergedDictionaries>"
       "<R Source=\"Styles/Control.cml\"/><R Source=\"Styles/SkinMenuItem.cml\"/>"
       "</ResourceDictionary.MergedDictionaries>"},
      {"Styles/SkinMenuItem.cml",
       "<SkinMenuItem><Setter Property=\"Height\" Value=\"24\"/>"
       "<Style Key=\"Warn\"><Setter Property=\"Normal.Text.Foreground\" Value=\"Red\"/>"
       "<Setter Property=\"Height\" Value=\"40\"/></Style></SkinMenuItem>"}},
     std::nullopt,
     10000,
     true,
     true},

    {"a panel named after a handler keeps that handler",
     "<Window><Panel Name=\"Main\" Width=\"30\" Height=\"20\"><Button Name=\"In\"/></Panel>"
     "</Window>",
     {
         "Panel Main #10001 [0,0 30x20] fg=FF101010 size=14",
         "  Handler",
         "  Button In #10002 [0,0 0x0] fg=FF101010 size=16",
     },
     {},
     {L"create Main", L"attach"}},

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
     "  <Shape Name=\"Far\" Left=\"99999999999\" Width=\"2147483647\" Top=\"-20000000\"/>\n"
     "</Window>\n",
     {
         "Button Bad #10001 [4,0 0x0] text=\"still here\" fg=FF101010 size=16",
         "Static Lower #10002 [0,0 0x0] fg=FF101010 size=14",
         "Shape Far #10003 [0,0 0x0] fg=FF101010 size=14",
     },
     {"<Window> Stretch=\"Sideways\": bad value", "missing.png\": picture cannot be loaded",
      "<Button> Cursor=\"Pointer\": bad value", "<Button> TextPosition=\"MIDDLE\": bad value",
      "<Button> Width=\"-5\": bad value", "<Button> Height=\"abc\": bad value",
      "<Button> Foreground=\"#F00\": bad value", "<Button> FooBar=\"1\": unknown attribute",
      "<TextBlock> Foreground=\"red\": bad value", "<Shape> Left=\"99999999999\": bad value",
      "<Shape> Width=\"2147483647\": bad value", "<Shape> Top=\"-20000000\": bad value"},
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

    {"LoadContent: a position moved beyond the coordinate range is not taken",
     "<Button Name=\"Root\" Left=\"2147483000\" Top=\"9999990\"/>",
     {"Button Root #10001 [100,10000000 200x100] fg=FF101010 size=16"},
     {"<Button> Left=\"2147483100\": bad value"},
     {},
     {},
     platform::Rect{100, 10, 300, 110}},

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

// Lets the test framework print a Case by its title in failure messages and parameter listings,
// instead of dumping its raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Type styles are keyed by the element's own name: a "RepeatButton" takes
// the "Control" setters but not the "Button" ones.
class CmlDocumentTable : public ::testing::TestWithParam<Case> {};

// Builds one row's skin folder and document, loads it, then checks three things in turn: the load
// result, the dumped control tree, and the findings and handler log.
TEST_P(CmlDocumentTable, BuildsTheExpectedControlTree) {
    // The row chosen by INSTANTIATE_TEST_SUITE_P for this instance.
    const Case& c = GetParam();
    cml_test::SkinFolder skin;
    // A base file is skipped whenever the row names the same file, even if the row's text for it
    // is empty. This is how the last row ends up with no dictionary list at all.
    for (const auto& [name, text] : kBaseSkin) {
        if (!c.files.count(name)) {
            skin.Write(name, text);
        }
    }
    // Empty text is not written, so a row can remove a file by naming it with "". The last row
    // relies on this and expects "document cannot be read" with nothing built.
    for (const auto& [name, text] : c.files) {
        if (!text.empty()) {
            skin.Write(name, text);
        }
    }
    // The only picture in the folder, 8x8. Any other picture name in a row (missing.png, gone.png)
    // is absent, and the row expects a "picture cannot be loaded" finding for it. The 8-pixel
    // scroll column of Songs (x 192 in a 200-wide list) matches this width, while Singers without
    // a scroll picture gets 10.
    skin.Picture("p.png", 8, 8, 0xFF00FF00);
    // Written last, so the document is in place after every dictionary and picture.
    skin.Write("Doc.cml", c.document);

    cml_test::MapLanguage language;
    // ml_Absent maps to an empty text. The value-syntax row expects such a key to stay as its
    // literal name and to be reported as having no text.
    language.texts = {{L"ml_Hello", L"Hello"}, {L"ml_Tip", L"Tip text"}, {L"ml_Absent", L""}};
    cml_test::RecordingHandlers handlers;
    // Only the name Main has a handler. So only a Window or Panel named Main logs "create Main"
    // and "attach" and shows a "Handler" line in the tree. Only the Window rows also log "loaded",
    // and the Panel row does not.
    handlers.names = {L"Main"};
    cml_test::Window window;
    // The controller gets the folder, the language map and the recording handlers. Its
    // Diagnostics() gather the findings checked below.
    CCmlController controller(skin.Path(), &language, &handlers);
    // Called on the class, not on this controller, so the counter is set fresh for each row before
    // loading. This keeps identifiers predictable whatever earlier rows consumed.
    CCmlController::SetControlIdCounter(c.idCounter);

    const std::wstring path = skin.Path() + L"Doc.cml";
    // Created for every row, but used as the load target only when the row's menu flag is set.
    CxSkinMenu menu(window.loop, window.Dialog().Window());
    bool built = false;
    // A rectangle selects LoadContent. The expected rows show the rectangle placing the root and
    // supplying any size it lacks. With {100,50,300,150}, Left 10 and Top 5 give 110,55, the width
    // is 300-100=200 and the root's own Height 20 replaces 100. A moved position outside the
    // coordinate range is reported and dropped: 2147483000+100 is rejected and the root stays at
    // 100, while 9999990+10=10000000 is taken.
    if (c.rect) {
        built = controller.LoadContent(path, window.Dialog(), *c.rect) != nullptr;
    } else {
        // Without a rectangle the document is loaded as a window. A menu row targets the pop-up
        // menu, so its SkinMenuItem elements become menu items rather than findings.
        built = controller.LoadWindow(path, c.menu ? &menu : &window.Dialog(), nullptr);
    }
    // Checked with EXPECT so that a wrong result still lets the tree and findings be compared.
    EXPECT_EQ(built, c.built);

    // The conditional needs one result type, so the menu is cast to its base CLayerWnd&. The
    // dialog must then bind to the same reference type.
    std::vector<std::string> tree =
        DumpTree(c.menu ? static_cast<CLayerWnd&>(menu) : window.Dialog());
    std::vector<std::string> expected = c.tree;
    // Lines are compared up to the expected text; a line may say more only
    // when the table says "[...]" ends it.
    ASSERT_EQ(tree.size(), expected.size()) << ::testing::PrintToString(tree);
    for (std::size_t i = 0; i < tree.size(); ++i) {
        // A line ending in ']' compares only as many characters as the expected text, so the dump
        // may add more after it. "Button Plain #10001 [0,0 0x0]" thus matches the full line with
        // fg= and size=. If the dump line is shorter, substr returns it whole and the comparison
        // fails.
        if (expected[i].back() == ']') {
            EXPECT_EQ(tree[i].substr(0, expected[i].size()), expected[i]);
        } else {
            EXPECT_EQ(tree[i], expected[i]);
        }
    }

    std::vector<std::string> findings;
    // Each finding is turned into the controller's own wording and converted to UTF-8, so it can
    // be searched with the row's narrow strings.
    for (const auto& f : controller.Diagnostics().Findings()) {
        findings.push_back(platform::ToUtf8(CCmlDiagnostics::Describe(f)));
    }
    // Equal counts mean any finding the row does not list fails the test, as does any listed one
    // that is not reported.
    ASSERT_EQ(findings.size(), c.findings.size()) << ::testing::PrintToString(findings);
    for (std::size_t i = 0; i < findings.size(); ++i) {
        // Each expected string only has to appear inside the finding at the same position. So
        // "missing.png\": picture cannot be loaded" matches whatever folder path precedes it, but
        // findings must come in the listed order.
        EXPECT_NE(findings[i].find(c.findings[i]), std::string::npos)
            << findings[i] << " should say " << c.findings[i];
    }
    // Compared whole, so an extra or reordered handler call fails the row.
    EXPECT_EQ(handlers.log, c.handlerLog);
}

// Builds a test name from letters, digits and underscores only, at most 40 characters of the
// title. Every other character becomes '_'. "style precedence: Control, type, keyed Style, …"
// becomes "0_style_precedence__Control__type__keyed_S". The index prefix keeps names distinct if
// two titles share their first 40 characters.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    // The length check runs before each append, so the loop stops at exactly 40 characters or at
    // the title's end.
    for (const char* p = info.param.name; *p && name.size() < 40; ++p) {
        // The cast keeps bytes above 127 from reaching isalnum as negative values, which it does
        // not accept.
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return std::to_string(info.index) + "_" + name;
}

// One test instance per row of kCases, named by CaseName.
INSTANTIATE_TEST_SUITE_P(Documents, CmlDocumentTable, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
