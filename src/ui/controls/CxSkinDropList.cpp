#include "ui/controls/CxSkinDropList.h"

#include <algorithm>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CxSkinDropListBox.h"
#include "ui/controls/CxSkinImageCache.h"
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
    backdrop_ = new CxSkinStatic2();
    backdrop_->Create({0, 0, 0, 0}, this, 1);
    backdrop_->SetBackgroundColor(kListColour);
    backdrop_->SetFreeze(true);
    list_ = new CxSkinDropListBox();
    list_->Create({0, 0, 0, 0}, this, 2);
    list_->onChoose = [this](int row) { Choose(row); };
}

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
    const int shown = std::clamp(static_cast<int>(rows.size()), 1, std::max(1, visibleRows));
    const int width = std::max(anchor.Width(), 40);
    const int height = shown * CxSkinDropListBox::kRowHeight + 2 * kBorder;
    ApplyShape(width, height, nullptr, 0, 0);
    backdrop_->SetRect({0, 0, width, height}, false);
    list_->SetRect({kBorder, kBorder, width - kBorder, height - kBorder}, false);
    list_->SetRows(rows);
    list_->ScrollTo(0);
    list_->SetHot(selected >= 0 ? selected : 0);
    if (!Open()) {
        return;
    }
    platform::UiLoop& loop = *Loop();
    loop.SetTakesKeyboard(Window(), true);
    const platform::Rect area = loop.WorkArea();
    int y = anchor.bottom;
    if (y + height > area.bottom) {
        y = anchor.top - height;  // no room below: above the combo box
    }
    const int x = std::clamp(anchor.left, area.left, std::max(area.left, area.right - width));
    y = std::clamp(y, area.top, std::max(area.top, area.bottom - height));
    loop.SetRect(Window(), {x, y, x + width, y + height});
    ShowDialog(true);
}

void CxSkinDropList::Close() {
    if (IsShown()) {
        Loop()->Hide(Window());
    }
}

bool CxSkinDropList::IsShown() {
    return IsOpen() && Loop()->IsVisible(Window());
}

void CxSkinDropList::Choose(int row) {
    Close();
    if (combo_) {
        combo_->OnComboSelChange(GetName(), row);
    }
}

void CxSkinDropList::Dismissed() {
    if (combo_) {
        combo_->OnComboCloseUp(GetName());
    }
}

bool CxSkinDropList::OnWindowMessage(const platform::Message& message, std::intptr_t& result) {
    result = 0;
    if (message.id == msg::kCancelMode) {
        Dismissed();
        return false;
    }
    if (message.id != msg::kKeyDown) {
        return false;
    }
    switch (message.wParam) {
        case vk::kDown:
            list_->SetHot(list_->Hot() + 1);
            break;
        case vk::kUp:
            list_->SetHot(list_->Hot() - 1);
            break;
        case vk::kNext:
            list_->SetHot(list_->Hot() + list_->VisibleRows());
            break;
        case vk::kPrior:
            list_->SetHot(list_->Hot() - list_->VisibleRows());
            break;
        case vk::kHome:
            list_->SetHot(0);
            break;
        case vk::kEnd:
            list_->SetHot(list_->RowCount() - 1);
            break;
        case vk::kReturn:
            if (list_->Hot() >= 0) {
                Choose(list_->Hot());
            }
            break;
        case vk::kEscape:
            Close();
            Dismissed();
            break;
        default:
            break;
    }
    return true;
}
