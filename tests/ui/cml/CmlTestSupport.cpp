/*
 * Test helpers for building markup: a throwaway skin folder, a dictionary-backed language, a
 * handler and factory that log the markup layer's calls, a headless dialog to build into, and a
 * text dump of what a build produced. Tests write documents and pictures into a SkinFolder and
 * pass its Path to a controller. They build into a Window's dialog and drain its loop with Pump,
 * then read the log or compare DumpTree lines. DumpTree walks the tree through Dump, which names
 * each element with TypeOf and describes it with Properties; Properties appends the
 * family-specific text from ControlProperties and TextBoxProperties.
 */
#include "CmlTestSupport.h"

#include <fstream>
#include <random>

#include "platform/draw/Surface.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"
#include "ui/cml/CCmlHandlerHolder.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinCheckbox.h"
#include "ui/controls/CxSkinComboBox.h"
#include "ui/controls/CxSkinGroupListCtrl.h"
#include "ui/controls/CxSkinListCtrl.h"
#include "ui/controls/CxSkinListCtrl2.h"
#include "ui/controls/CxSkinListCtrlItem.h"
#include "ui/controls/CxSkinMenuItem.h"
#include "ui/controls/CxSkinPanel.h"
#include "ui/controls/CxSkinRadioButton.h"
#include "ui/controls/CxSkinRepeatButton.h"
#include "ui/controls/CxSkinShape.h"
#include "ui/controls/CxSkinSlider.h"
#include "ui/controls/CxSkinStatic2.h"
#include "ui/controls/CxSkinTab.h"
#include "ui/controls/CxSkinTabItem.h"
#include "ui/controls/CxSkinTextBox.h"

namespace cml_test {

// The name joins two random_device draws, so separate test processes sharing one temp directory
// are unlikely to pick the same folder.
SkinFolder::SkinFolder() {
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() /
           ("vokari-cml-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(dir_);
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
SkinFolder::~SkinFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

// Names may include subfolders, such as "lang/en-US/common.xaml" or "Skin/Doc.cml", so parents are
// created first. The temporary stream is flushed and closed at the end of the statement, so the
// file is complete when Write returns. Binary mode writes the bytes unchanged.
void SkinFolder::Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = dir_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// ASSERT_TRUE inside a helper returns only from the helper, so the calling test goes on after a
// failed save.
void SkinFolder::Picture(const std::string& name, int width, int height, std::uint32_t argb) const {
    const std::filesystem::path path = dir_ / name;
    std::filesystem::create_directories(path.parent_path());
    platform::Surface surface(width, height);
    surface.Fill(argb);
    ASSERT_TRUE(surface.SavePng(platform::FromUtf8(path.string())));
}

// The trailing '/' lets callers append a file name or a subfolder directly, as in Path() +
// L"Skin/".
std::wstring SkinFolder::Path() const {
    return platform::FromUtf8(dir_.string()) + L"/";
}

// A missing key returns false and leaves text untouched.
bool MapLanguage::Lookup(const std::wstring& key, std::wstring& text) {
    const auto entry = texts.find(key);
    if (entry == texts.end()) {
        return false;
    }
    text = entry->second;
    return true;
}

// The entry is logged before the base Attach runs.
void RecordingHandler::Attach(IxSkinObject* root) {
    log_.push_back(L"attach");
    CDynamicObject::Attach(root);
}

// Nothing is built, and true is always returned. For example, name "P", rect {1,2,30,40} and
// visible give "embed P 1,2,30,40 visible".
bool RecordingHandler::EmbedPage(const std::wstring& name, const platform::Rect& r, bool visible) {
    log_.push_back(platform::Format(L"embed {} {},{},{},{} {}", name, r.left, r.top, r.right,
                                    r.bottom, visible ? L"visible" : L"hidden"));
    return true;
}

// When names is non-empty, any name outside it gets no handler and leaves no log entry. Each
// handler writes to this factory's log, so the factory must outlive the handlers it makes.
std::unique_ptr<IEventListener> RecordingHandlers::CreateHandler(const std::wstring& name) {
    if (!names.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
        return nullptr;
    }
    log.push_back(L"create " + name);
    return std::make_unique<RecordingHandler>(log);
}

// The backend, clock and loop are declared before dialog_, so the loop exists when the dialog is
// built on it.
Window::Window() : dialog_(std::make_unique<CxSkinDialog>(loop)) {}

// The dialog is destroyed while the loop, clock and backend it was built on still exist.
Window::~Window() {
    dialog_.reset();
}

// The loop is run until RunPending reports nothing left, so work queued by other queued work also
// runs.
void Window::Pump() {
    while (loop.RunPending()) {
    }
}

namespace {

// The first matching check wins. An element that casts to several of these types therefore gets
// the earliest name, and moving a check changes the dump.
std::string TypeOf(const CLayerWnd& e) {
    if (dynamic_cast<const CCmlHandlerHolder*>(&e)) {
        return "Handler";
    }
    if (dynamic_cast<const CxSkinTabItem*>(&e)) {
        return "TabItem";
    }
    if (dynamic_cast<const CxSkinRadioButton*>(&e)) {
        return "RadioButton";
    }
    if (dynamic_cast<const CxSkinCheckbox*>(&e)) {
        return "CheckBox";
    }
    if (dynamic_cast<const CxSkinRepeatButton*>(&e)) {
        return "RepeatButton";
    }
    if (dynamic_cast<const CxSkinButton2*>(&e)) {
        return "Button";
    }
    if (dynamic_cast<const CxSkinStatic2*>(&e)) {
        return "Static";
    }
    if (dynamic_cast<const CxSkinShape*>(&e)) {
        return "Shape";
    }
    if (dynamic_cast<const CxSkinGroupListCtrl*>(&e)) {
        return "GroupListCtrl";
    }
    if (dynamic_cast<const CxSkinListCtrl2*>(&e)) {
        return "ListCtrl2";
    }
    if (dynamic_cast<const CxSkinListCtrlItem*>(&e)) {
        return "ListCtrlItem";
    }
    if (dynamic_cast<const CxSkinSlider*>(&e)) {
        return "Slider";
    }
    if (dynamic_cast<const CxSkinTextBox*>(&e)) {
        return "TextBox";
    }
    if (dynamic_cast<const CxSkinComboBox*>(&e)) {
        return "ComboBox";
    }
    if (dynamic_cast<const CxSkinTab*>(&e)) {
        return "Tab";
    }
    if (dynamic_cast<const CxSkinPanel*>(&e)) {
        return "Panel";
    }
    if (dynamic_cast<const CxSkinMenuItem*>(&e)) {
        return "MenuItem";
    }
    if (dynamic_cast<const CxSkinListCtrl*>(&e)) {
        return "ListCtrl";
    }
    if (dynamic_cast<const CxSkinListBox*>(&e)) {
        return "ListBox";
    }
    return "Element";
}

std::string TextBoxProperties(CxSkinTextBox& box) {
    std::string line;
    // GetMode's integer value indexes this table: 0 adds nothing, 1 adds " digits" and 2 adds "
    // natural".
    const char* modes[] = {"", " digits", " natural"};
    line += modes[static_cast<int>(box.Buffer().GetMode())];
    if (box.Buffer().ReadOnly()) {
        line += " readonly";
    }
    // A MaxLength of zero is left out of the line.
    if (box.Buffer().MaxLength() != 0) {
        line += platform::Format(" max={}", box.Buffer().MaxLength());
    }
    // The displayed text is printed only when it differs from the stored text.
    if (box.DisplayText() != box.GetText()) {
        line += " shows=\"" + platform::ToUtf8(box.DisplayText()) + "\"";
    }
    if (!box.HintText().empty()) {
        line += " hint=\"" + platform::ToUtf8(box.HintText()) + "\"";
    }
    return line;
}

// What the controls of the slider, text box, combo box, tab and menu
// families hold beyond the common properties.
std::string ControlProperties(CxSkinCtrl& c) {
    // Only the first matching family contributes. Controls outside these families add nothing.
    if (auto* slider = dynamic_cast<CxSkinSlider*>(&c)) {
        return platform::Format(" form={} range={}..{} pos={} shows={}", slider->GetForm(),
                                slider->GetMin(), slider->GetMax(), slider->GetPos(),
                                platform::ToUtf8(slider->GetValueText()));
    }
    if (auto* box = dynamic_cast<CxSkinTextBox*>(&c)) {
        return TextBoxProperties(*box);
    }
    if (auto* combo = dynamic_cast<CxSkinComboBox*>(&c)) {
        std::string rows;
        for (int i = 0; i < combo->GetCount(); ++i) {
            // Rows are joined with '|'; rows "A" and "B" give " rows=[A|B]".
            rows += (i ? "|" : "") + platform::ToUtf8(combo->GetLBText(i));
        }
        return " rows=[" + rows + "]" + (combo->EditArea() ? " editable" : "");
    }
    if (auto* tab = dynamic_cast<CxSkinTab*>(&c)) {
        return platform::Format(" items={} sel={}", tab->GetItemCount(), tab->GetCurSel());
    }
    if (auto* item = dynamic_cast<CxSkinMenuItem*>(&c)) {
        // Colours are printed as eight upper-case hex digits.
        return platform::Format(" flags={} height={} hover={:08X}/{:08X}", item->GetFlags(),
                                item->ItemHeight(), item->HoverBackground(),
                                item->HoverForeground());
    }
    return {};
}

std::string Properties(const CLayerWnd& e) {
    // Elements that are not CxSkinCtrl get an empty string, so their line is just the type. The
    // const_cast exists because ControlProperties and the casts below take non-const pointers.
    auto* c = const_cast<CxSkinCtrl*>(dynamic_cast<const CxSkinCtrl*>(&e));
    if (!c) {
        return {};
    }
    const platform::Rect r = c->LogicalRect();
    // For example, a control named BtnClose with id 30001 at 0,0 and 10 by 10 gives " BtnClose
    // #30001 [0,0 10x10]".
    std::string line = platform::Format(" {} #{} [{},{} {}x{}]", platform::ToUtf8(c->GetName()),
                                        c->GetId(), r.left, r.top, r.Width(), r.Height());
    if (!c->Text().empty()) {
        line += " text=\"" + platform::ToUtf8(c->Text()) + "\"";
    }
    // The foreground, a font size of 12.0 and a transparency of 0 are left out, so a line shows
    // only values that differ from these.
    if (c->Foreground() != CxSkinCtrl::kDefaultForeground) {
        line += platform::Format(" fg={:08X}", c->Foreground());
    }
    if (c->FontSize() != 12.0) {
        line += platform::Format(" size={}", c->FontSize());
    }
    if (c->Transparency() != 0) {
        line += platform::Format(" transparency={}", c->Transparency());
    }
    if (!c->TooltipText().empty()) {
        line += " tip=\"" + platform::ToUtf8(c->TooltipText()) + "\"";
    }
    if (!c->GetTag().empty()) {
        line += " tag=\"" + platform::ToUtf8(c->GetTag()) + "\"";
    }
    if (!c->IsVisible()) {
        line += " hidden";
    }
    // A tab's items share a group named by the tab itself.
    auto* radio = dynamic_cast<CxSkinRadioButton*>(c);
    if (radio && !dynamic_cast<CxSkinTabItem*>(c)) {
        line += " group=" + platform::ToUtf8(radio->GetGroupName());
    }
    line += ControlProperties(*c);
    if (auto* button = dynamic_cast<CxSkinButton2*>(c)) {
        // Counts the slots from 0 to kSlotCount-1 that hold a picture; the count is printed only
        // when non-zero.
        int pictures = 0;
        for (int slot = 0; slot < CxSkinButton2::kSlotCount; ++slot) {
            pictures += button->Picture(static_cast<CxSkinButton2::Slot>(slot)) ? 1 : 0;
        }
        if (pictures) {
            line += platform::Format(" pictures={}", pictures);
        }
        if (button->GetCheck()) {
            line += " checked";
        }
    }
    if (auto* list = dynamic_cast<CxSkinListBox*>(c)) {
        const platform::Rect area = list->RowsArea();
        // The item height and the rows area come first, then one "[name:text]" per row.
        line += platform::Format(" item={} rows@{},{},{},{}", list->GetItemHeight(), area.left,
                                 area.top, area.right, area.bottom);
        for (int row = 0; row < list->GetCount(); ++row) {
            line += " [" + platform::ToUtf8(list->GetItemName(row)) + ":" +
                    platform::ToUtf8(list->GetItemText(row)) + "]";
        }
    }
    if (auto* list = dynamic_cast<CxSkinListCtrl2*>(c)) {
        line +=
            platform::Format(" style={} item={}x{} perPage={}", platform::ToUtf8(list->ItemStyle()),
                             list->ItemWidth(), list->ItemHeight(), list->GetItemCountPerPage());
    }
    if (auto* item = dynamic_cast<CxSkinListCtrlItem*>(c)) {
        // One character for each of pictures 0, 1 and 2, with '-' where a picture is absent.
        line += platform::Format(" pictures={}{}{}", item->HasPicture(0) ? "N" : "-",
                                 item->HasPicture(1) ? "O" : "-", item->HasPicture(2) ? "S" : "-");
    }
    return line;
}

// Depth-first. The root itself is not printed, so its children sit at depth 0 with no indent. Each
// level adds two spaces.
void Dump(const CLayerWnd& e, int depth, std::vector<std::string>& lines) {
    for (const CLayerWnd* child : e.Children()) {
        lines.push_back(std::string(2 * depth, ' ') + TypeOf(*child) + Properties(*child));
        // A list box's children are its own scroll parts, not the document's.
        if (!dynamic_cast<const CxSkinListBox*>(child)) {
            Dump(*child, depth + 1, lines);
        }
    }
}

}  // namespace

std::vector<std::string> DumpTree(const CLayerWnd& root) {
    std::vector<std::string> lines;
    Dump(root, 0, lines);
    return lines;
}

}  // namespace cml_test
