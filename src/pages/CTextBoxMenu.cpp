/*
 * Builds and runs the text-box context menu. A process-wide builder turns the menu document into a
 * menu; Open discards the previous menu, builds a new one, enables items from the box's state and
 * shows it at the caret. Commands come back through the listener and go to the box only while the
 * host window still holds it.
 */
#include "pages/CTextBoxMenu.h"

#include <array>

#include "pages/CPageSettings.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CxSkinMenu.h"
#include "ui/controls/CxSkinTextBox.h"

namespace {
// The only item names forwarded to the box; any other item chosen is ignored.
constexpr std::array<const wchar_t*, 5> kCommands = {IxSkinTextBox::kCut, IxSkinTextBox::kCopy,
                                                     IxSkinTextBox::kPaste, IxSkinTextBox::kDelete,
                                                     IxSkinTextBox::kSelectAll};
}  // namespace

CTextBoxMenu::Builder& CTextBoxMenu::BuilderSlot() {
    static Builder builder;
    return builder;
}

void CTextBoxMenu::SetBuilder(Builder builder) {
    BuilderSlot() = std::move(builder);
}

CTextBoxMenu::CTextBoxMenu() = default;
CTextBoxMenu::~CTextBoxMenu() = default;

bool CTextBoxMenu::Open(CxSkinTextBox& box) {
    // Cleared first so a failed Open leaves neither an old menu nor a box to send commands to.
    menu_.reset();
    box_ = nullptr;
    host_ = box.Host();
    // A missing loop, window or installed builder means no menu at all.
    if (!host_ || !host_->Loop() || !host_->Window() || !BuilderSlot()) {
        return false;
    }
    auto menu = std::make_unique<CxSkinMenu>(*host_->Loop(), host_->Window());
    if (!BuilderSlot()(*menu, kDocument)) {
        return false;
    }
    menu->EnableItem(IxSkinTextBox::kCut, box.CanCut());
    menu->EnableItem(IxSkinTextBox::kCopy, box.CanCopy());
    menu->EnableItem(IxSkinTextBox::kPaste, box.CanPaste());
    menu->SetTransparency(CPageSettings::Transparency(), false);
    menu->SetListener(this);
    menu_ = std::move(menu);
    // The box is remembered only once a menu was built and stored.
    box_ = &box;
    menu_->TrackPopup(box.GetCaretScreenPosition());
    return true;
}

CxSkinTextBox* CTextBoxMenu::LiveBox() const {
    // Checked against the host's live elements so a box destroyed while its menu was open is never
    // used.
    return box_ && host_ && host_->IsLiveElement(box_) ? box_ : nullptr;
}

void CTextBoxMenu::OnMenuCommand(const std::wstring& itemName, int) {
    CxSkinTextBox* box = LiveBox();
    for (const wchar_t* command : kCommands) {
        if (box && itemName == command) {
            box->DoCommand(itemName);
            break;
        }
    }
}
