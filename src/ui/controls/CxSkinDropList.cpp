/*
 * Pop-up list for a combo box. The constructor builds a backdrop and a list box in drop-down mode
 * as children of the dialog. DropDown sizes both, refills the list, opens the window and places it
 * against the anchor inside the work area. A row chosen in the list box reaches OnSelChanged,
 * which hides the window and passes the index to the combo listener. Escape or a cancel-mode
 * message ends with OnComboCloseUp instead. While shown, the window takes the keyboard, and
 * OnWindowMessage passes every other key-down on to the list box.
 */
#include "ui/controls/CxSkinDropList.h"

#include <algorithm>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/CxSkinListBox.h"
#include "ui/controls/CxSkinStatic2.h"
#include "ui/controls/IxSkinComboBoxListener.h"

namespace msg = platform::msg;
namespace vk = platform::vk;

namespace {
constexpr std::uint32_t kListColour = 0xF02A323C;
constexpr int kBorder = 1;
}  // namespace

CxSkinDropList::CxSkinDropList(platform::UiLoop& loop, platform::WindowId owner,
                               IxSkinComboBoxListener* combo)
    : CxSkinDialog(loop, owner, platform::WindowKind::Popup), combo_(combo) {
    SetAutoHidden(true);
    SetDragEnabled(false);
    // Both children start with an empty rect; DropDown gives them their size each time the list
    // opens.
    backdrop_ = new CxSkinStatic2();
    backdrop_->Create({0, 0, 0, 0}, this, 1);
    backdrop_->SetBackgroundColor(kListColour);
    backdrop_->SetFreeze(true);
    list_ = new CxSkinListBox();
    // In drop-down mode the list box highlights rows under the pointer and chooses on release or
    // Enter. With this object as its listener, a choice arrives in OnSelChanged.
    list_->SetDropDownMode(true);
    list_->SetListener(this);
    list_->Create({0, 0, 0, 0}, this, 2);
}

// An empty path leaves the current background. The picture is loaded through the cache first, so a
// file that cannot be loaded throws before the backdrop is given the path.
void CxSkinDropList::SetBkImage(const std::wstring& path) {
    if (path.empty()) {
        return;
    }
    if (!CxSkinImageCache::Instance().Load(path)) {
        throw CxSkinControlsException(L"DropList background: failed to load " + path);
    }
    backdrop_->SetSkin(path);
}

void CxSkinDropList::DropDown(const platform::Rect& anchor, const std::vector<std::wstring>& rows,
                              int selected, int visibleRows) {
    // The count of rows shown is kept between 1 and visibleRows, and visibleRows itself is at
    // least 1. For example, 3 rows with visibleRows 8 show 3, and 20 rows show 8. No rows, or
    // visibleRows 0, still give one row, so the pop-up never has zero height.
    const int shown = std::clamp(static_cast<int>(rows.size()), 1, std::max(1, visibleRows));
    const int width = std::max(anchor.Width(), 40);
    // The list's own height for those rows (its margins plus rows times row height) plus one
    // border above and one below. With 24-pixel rows and no margins, 3 rows make 72 + 2 = 74.
    const int height = list_->HeightForRows(shown) + 2 * kBorder;
    ApplyShape(width, height, nullptr, 0, 0);
    backdrop_->SetRect({0, 0, width, height}, false);
    // The list is refilled on every drop; ResetContent also clears its selection, highlight and
    // scroll offset.
    list_->ResetContent();
    for (const std::wstring& row : rows) {
        list_->AddString(row);
    }
    // The list is inset by kBorder on each side, so the backdrop shows around it as a frame.
    list_->SetRect({kBorder, kBorder, width - kBorder, height - kBorder}, false);
    // This must come after the rows are added, because OnDropDownShown keeps selected only when it
    // is below the row count; any other value leaves no row highlighted.
    list_->OnDropDownShown(selected);
    // When the window cannot be opened, the list stays filled but is neither placed nor shown.
    if (!Open()) {
        return;
    }
    platform::UiLoop& loop = *Loop();
    // Taking the keyboard lets key-downs reach OnWindowMessage while the list is open.
    loop.SetTakesKeyboard(Window(), true);
    const platform::Rect area = loop.WorkArea();
    int y = anchor.bottom;
    // For example, an anchor bottom of 700 and a height of 200 run past a work area ending at 768,
    // so the list is placed at anchor.top - 200 instead.
    if (y + height > area.bottom) {
        y = anchor.top - height;  // no room below: above the combo box
    }
    // The std::max keeps the upper bound at or above area.left when the list is wider than the
    // work area. With an area from 0 to 1024, a width of 200 and anchor.left 900, x becomes 824.
    const int x = std::clamp(anchor.left, area.left, std::max(area.left, area.right - width));
    // Even a list placed above the anchor is pulled back inside the top of the work area.
    y = std::clamp(y, area.top, std::max(area.top, area.bottom - height));
    loop.SetRect(Window(), {x, y, x + width, y + height});
    ShowDialog(true);
}

// Close only hides the window; it tells the combo nothing, so a cancel also needs Dismissed.
void CxSkinDropList::Close() {
    if (IsShown()) {
        Loop()->Hide(Window());
    }
}

bool CxSkinDropList::IsShown() {
    return IsOpen() && Loop()->IsVisible(Window());
}

// A negative index is ignored. The window is hidden before the combo is told, so the combo's
// handler already finds the list closed.
void CxSkinDropList::OnSelChanged(const std::wstring&, int index) {
    if (index < 0) {
        return;
    }
    Close();
    if (combo_) {
        combo_->OnComboSelChange(GetName(), index);
    }
}

void CxSkinDropList::Dismissed() {
    if (combo_) {
        combo_->OnComboCloseUp(GetName());
    }
}

// A cancel-mode message reports a close without a choice but does not hide the window here. Its
// false return is the same as for every message that is not a key-down.
bool CxSkinDropList::OnWindowMessage(const platform::Message& message, std::intptr_t& result) {
    result = 0;
    if (message.id == msg::kCancelMode) {
        Dismissed();
        return false;
    }
    if (message.id != msg::kKeyDown) {
        return false;
    }
    // Escape hides the list and then reports the close-up. Other keys go to the list box with the
    // low 16 bits of lParam and the bits above them as its two extra arguments.
    if (message.wParam == vk::kEscape) {
        Close();
        Dismissed();
    } else {
        list_->KeyDown(static_cast<std::uint32_t>(message.wParam),
                       static_cast<std::uint32_t>(message.lParam & 0xFFFF),
                       static_cast<std::uint32_t>(message.lParam >> 16));
    }
    // Every key-down is reported as handled, Escape included.
    return true;
}
