/*
 * Keeps the combo box's rows and current index, makes its drop button and optional edit area as
 * child elements, and builds the drop-down list window on first use. Presses on the box or the
 * button and the Up, Down and F4 keys go through ShowDropDown and Choose. The list reports back
 * through OnComboSelChange and OnComboCloseUp, with this object as its listener. Choose sets the
 * selection, label text and edit text before the box's own listener is told. Pictures load through
 * the shared image cache, and bad indexes, bad row counts and failed loads throw
 * CxSkinControlsException.
 */
#include "ui/controls/CxSkinComboBox.h"

#include <algorithm>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinDropList.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/CxSkinTextBox.h"
#include "ui/controls/SkinDrawing.h"

namespace vk = platform::vk;

namespace {
constexpr std::uint32_t kLabelColour = 0xFF20262E;
constexpr std::uint32_t kEdgeColour = 0xFF5A6470;
constexpr std::uint32_t kArrowColour = 0xFFD0D8E0;
constexpr std::uint32_t kF4 = platform::vk::kF1 + 3;
}  // namespace

// The box's own text colour and alignment replace the base control's defaults.
CxSkinComboBox::CxSkinComboBox() {
    foreground_ = 0xFFE8E8E8;
    textAlignment_ = 0;
}

CxSkinComboBox::~CxSkinComboBox() = default;

// Throws for any index outside 0..count-1 and names the operation in the message. On an empty box
// every index throws.
void CxSkinComboBox::CheckIndex(int index, const wchar_t* operation) const {
    if (index < 0 || index >= static_cast<int>(rows_.size())) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinComboBox::{}: index is out of range (nIndex={})!", operation, index));
    }
}

// Appends without sorting, so the returned index is the new row's position: 0 for the first row
// added to an empty box.
int CxSkinComboBox::AddString(const std::wstring& text) {
    rows_.push_back(text);
    return static_cast<int>(rows_.size()) - 1;
}

// Deleting the selected row clears the selection and the label text. Deleting a row before it
// moves the index down one so it still names the same row: with rows A, B, C and C selected (2),
// deleting 0 leaves current 1, still C.
void CxSkinComboBox::DeleteString(int index) {
    CheckIndex(index, L"DeleteString");
    rows_.erase(rows_.begin() + index);
    if (current_ == index) {
        current_ = -1;
        SetText(L"");
    } else if (current_ > index) {
        --current_;
    }
    Redraw();
}

void CxSkinComboBox::ResetContent() {
    rows_.clear();
    current_ = -1;
    SetText(L"");
    Redraw();
}

// -1 is accepted as no selection and gives empty text. Any other value must be a valid row, or the
// call throws before any state changes. The text goes to the label and, when the box is editable,
// to the edit area.
void CxSkinComboBox::SetCurSel(int index) {
    if (index != -1) {
        CheckIndex(index, L"SetCurSel");
    }
    current_ = index;
    const std::wstring text = index >= 0 ? rows_[static_cast<std::size_t>(index)] : L"";
    SetText(text);
    if (edit_) {
        edit_->SetText(text);
    }
    Redraw();
}

std::wstring CxSkinComboBox::GetLBText(int index) {
    CheckIndex(index, L"GetLBText");
    return rows_[static_cast<std::size_t>(index)];
}

// When editable, the edit area's text is returned rather than the label text, so typed text that
// matches no row is reported.
std::wstring CxSkinComboBox::GetText() {
    return edit_ ? edit_->GetText() : text_;
}

// Before creation the flag is only stored, and OnCreated lays the parts out later.
void CxSkinComboBox::SetEditable(bool editable) {
    editable_ = editable;
    if (IsCreated()) {
        LayoutParts();
    }
}

// Zero or negative counts throw; there is no upper bound here.
void CxSkinComboBox::SetDropRows(int rows) {
    if (rows < 1) {
        throw CxSkinControlsException(
            platform::Format(L"CxSkinComboBox::SetDropRows: rows are invalid (nRows={})!", rows));
    }
    dropRows_ = rows;
}

// An empty path is ignored. The picture is loaded only to check the path, and only the path is
// kept. An open list gets it at once, and a list built later gets it in ShowDropDown.
void CxSkinComboBox::SetDropListBkImage(const std::wstring& path) {
    if (path.empty()) {
        return;
    }
    if (!CxSkinImageCache::Instance().Load(path)) {
        throw CxSkinControlsException(L"DropList background: failed to load " + path);
    }
    dropImage_ = path;
    if (list_) {
        list_->SetBkImage(path);
    }
}

void CxSkinComboBox::SetLabelBkImage(const std::wstring& path) {
    if (path.empty()) {
        return;
    }
    // The old picture is dropped before loading, so a failed load leaves no label picture and
    // DrawControl falls back to the flat fill and edge.
    label_.reset();
    label_ = CxSkinImageCache::Instance().Load(path);
    if (!label_) {
        throw CxSkinControlsException(L"SetLabelBkImage: failed to load " + path);
    }
}

void CxSkinComboBox::SetLabelBkMouseOverImage(const std::wstring& path) {
    if (path.empty()) {
        return;
    }
    // Same order as the label picture: a failed load leaves labelOver_ empty before the throw.
    labelOver_.reset();
    labelOver_ = CxSkinImageCache::Instance().Load(path);
    if (!labelOver_) {
        throw CxSkinControlsException(L"SetLabelBkMouseOverImage: failed to load " + path);
    }
}

void CxSkinComboBox::OnCreated() {
    LayoutParts();
}

// The drop button is a square as tall as the box at its right edge: a 120x24 box gets a button
// spanning x 96..120. The edit area fills the rest. The button is made only once and keeps the
// place it was created at. The edit area is made or destroyed to match editable_, and a new one
// gets the current text and font size.
void CxSkinComboBox::LayoutParts() {
    const int side = height_;
    if (!button_) {
        button_ = new CxSkinButton2();
        button_->SetName(GetName() + L".drop");
        button_->SetListener(this);
        button_->Create({width_ - side, 0, width_, height_}, this, 1);
    }
    if (editable_ && !edit_) {
        edit_ = new CxSkinTextBox();
        edit_->SetName(GetName() + L".edit");
        edit_->SetListener(this);
        edit_->SetFontSize(FontSize());
        edit_->SetText(text_);
        edit_->Create({0, 0, width_ - side, height_}, this, 2);
    } else if (!editable_ && edit_) {
        CLayerWnd::DestroyElement(edit_);
        edit_ = nullptr;
    }
}

// Without a host dialog and its loop nothing happens, because the list window is built on them.
// Hiding only closes a list that exists. Showing builds the list once, under the box's name and
// with the stored background, then gives it the box's screen rectangle, the rows, the selection
// and the visible row count.
void CxSkinComboBox::ShowDropDown(bool show) {
    CLayerDialog* host = Host();
    if (!host || !host->Loop()) {
        return;
    }
    if (!show) {
        if (list_) {
            list_->Close();
        }
        return;
    }
    if (!list_) {
        list_ = std::make_unique<CxSkinDropList>(*host->Loop(), host->Window(), this);
        list_->SetName(GetName());
        list_->SetBkImage(dropImage_);
    }
    list_->DropDown(ScreenRect(), rows_, current_, dropRows_);
}

// The host's screen origin plus the box's offset within the root gives the box in screen
// coordinates. Origin (100,200), offset (10,30) and a 120x24 box give (110,230)-(230,254). Without
// a host the origin is (0,0).
platform::Rect CxSkinComboBox::ScreenRect() {
    CLayerDialog* host = Host();
    const platform::Point origin = host ? host->ScreenOrigin() : platform::Point{};
    const platform::Point at = OffsetInRoot();
    return {origin.x + at.x, origin.y + at.y, origin.x + at.x + width_, origin.y + at.y + height_};
}

// Reads and clears the flag set when the list closed on a press over the box. That press counts as
// open once, and only a later press reopens the list.
bool CxSkinComboBox::ListOpenAtPress() {
    const bool open = closedByPressOnBox_ || IsDroppedDown();
    closedByPressOnBox_ = false;
    return open;
}

bool CxSkinComboBox::IsDroppedDown() {
    return list_ && list_->IsShown();
}

// Indexes outside the rows are ignored rather than thrown on. Choosing the row already selected
// still tells the listener.
void CxSkinComboBox::Choose(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) {
        return;
    }
    SetCurSel(index);
    if (IxSkinComboBoxListener* listener = listener_) {
        const std::wstring name = GetName();
        listener->OnComboSelChange(name, index);
    }
}

void CxSkinComboBox::OnComboSelChange(const std::wstring&, int index) {
    Choose(index);
}

void CxSkinComboBox::OnComboCloseUp(const std::wstring&) {
    CLayerDialog* host = Host();
    // Records whether the cursor was over the box when the list closed. The press that closed the
    // list then reaches LButtonDown, which must treat the list as open and not reopen it.
    closedByPressOnBox_ =
        host && host->Loop() && ScreenRect().Contains(host->Loop()->CursorScreenPosition());
    if (IxSkinComboBoxListener* listener = listener_) {
        const std::wstring name = GetName();
        listener->OnComboCloseUp(name);
    }
}

// The box's LButtonDown records openAtPress_ before passing the press to this button. The click
// that follows therefore sees whether the list was open when the press began, even though the list
// has closed by now.
void CxSkinComboBox::OnClick(const std::wstring&) {
    SetFocus();
    ShowDropDown(!openAtPress_);
}

void CxSkinComboBox::OnEnter(const std::wstring&, const std::wstring& text) {
    if (IxSkinComboBoxListener* listener = listener_) {
        const std::wstring name = GetName();
        listener->OnComboEnter(name, text);
    }
}

void CxSkinComboBox::OnTextChanged(const std::wstring&) {
    if (IxSkinComboBoxListener* listener = listener_) {
        const std::wstring name = GetName();
        listener->OnComboEditChanged(name);
    }
}

void CxSkinComboBox::LButtonDown(std::uint32_t flags, int x, int y) {
    // The open state is captured first, before any child sees the press.
    openAtPress_ = ListOpenAtPress();
    // A press on a child (the button or the edit area) goes to that child through the base
    // dispatch. A press on the label toggles the list here, and a disabled box ignores it.
    if (DispatchTarget(x, y)) {
        CLayerWnd::LButtonDown(flags, x, y);
        return;
    }
    if (!IsEnabledThroughAncestors()) {
        return;
    }
    SetFocus();
    ShowDropDown(!openAtPress_);
}

void CxSkinComboBox::KeyDown(std::uint32_t key, std::uint32_t, std::uint32_t) {
    // Keys do nothing on a disabled or empty box.
    if (!IsEnabledThroughAncestors() || rows_.empty()) {
        return;
    }
    CLayerDialog* host = Host();
    const bool alt = host && host->Loop() && (host->Loop()->Modifiers() & platform::kModAlt);
    // F4 or Alt+Down opens the list. Plain Down and Up move one row and stop at the ends: with 3
    // rows, Down from 2 stays at 2, and both Down and Up from -1 (no selection) choose 0.
    if (key == kF4 || (alt && key == vk::kDown)) {
        ShowDropDown(true);
    } else if (key == vk::kDown) {
        Choose(std::min(current_ + 1, GetCount() - 1));
    } else if (key == vk::kUp) {
        Choose(std::max(current_ - 1, 0));
    }
}

void CxSkinComboBox::DrawControl(platform::Graphics& g) {
    const auto w = static_cast<float>(width_);
    const auto h = static_cast<float>(height_);
    // Every part of a disabled box draws at 40% of the control's opacity.
    const float opacity = IsEnabledThroughAncestors() ? Opacity() : Opacity() * 0.4f;
    if (label_) {
        skin_draw::DrawPicture(g, label_->Frame(0), {0, 0, w, h}, 0, opacity);
    } else {
        g.FillRect({0, 0, w, h},
                   platform::Brush::Solid(skin_draw::WithOpacity(kLabelColour, opacity)));
        platform::Path edge;
        // The half-pixel inset places the 1-pixel stroke exactly on pixel rows and columns.
        edge.AddRect({0.5f, 0.5f, w - 1, h - 1});
        g.DrawPath(edge, {skin_draw::WithOpacity(kEdgeColour, opacity), 1});
    }
    if (!edit_) {
        // The text area starts 8 px in and stops 10 px short of the drop button. A 120x24 box
        // gives a width of 120-24-10 = 86.
        DrawControlText(g, text_, {8, 0, w - h - 10, h},
                        IsEnabledThroughAncestors() ? foreground_ : foregroundDisabled_, false);
    }
    // Children paint after the label and text, so the drop button and edit area sit on top of
    // them.
    CLayerWnd::Paint(g, nullptr);
    if (button_ && !button_->Picture(CxSkinButton2::kNormal)) {
        // A plain arrow when the drop button has no picture.
        const float cx = w - h / 2;
        const float cy = h / 2;
        platform::Path arrow;
        arrow.MoveTo(cx - 5, cy - 2);
        arrow.LineTo(cx + 5, cy - 2);
        arrow.LineTo(cx, cy + 4);
        arrow.Close();
        g.FillPath(arrow, platform::Brush::Solid(skin_draw::WithOpacity(kArrowColour, opacity)));
    }
}
