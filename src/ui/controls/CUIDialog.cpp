/*
 * Binds a skinned dialog to one program-wide environment, which registers the dialog, builds its
 * content from markup when it opens and unregisters it on destruction. Opening either cancels
 * through a posted command when the markup cannot be built, or places and paints the window.
 * Posted element messages carry an element's address in wParam and are acted on only when the
 * dialog confirms that address is still a live element.
 */
#include "ui/controls/CUIDialog.h"

#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/IxSkinDialogHandler.h"
#include "ui/controls/IxUIDialogEnvironment.h"

namespace {
// One slot shared by every dialog; null until SetEnvironment is called.
IxUIDialogEnvironment*& EnvironmentSlot() {
    static IxUIDialogEnvironment* environment = nullptr;
    return environment;
}
}  // namespace

CUIDialog::CUIDialog(platform::UiLoop& loop, std::wstring markupName, platform::WindowId owner)
    : CxSkinDialog(loop, owner), markupName_(std::move(markupName)) {}

CUIDialog::~CUIDialog() {
    // Unregisters only when OnInitDialog registered it.
    if (registered_ && Environment()) {
        Environment()->UnregisterDialog(*this);
    }
}

void CUIDialog::SetEnvironment(IxUIDialogEnvironment* environment) {
    EnvironmentSlot() = environment;
}

IxUIDialogEnvironment* CUIDialog::Environment() {
    return EnvironmentSlot();
}

void CUIDialog::SetPosition(int x, int y) {
    x_ = x;
    y_ = y;
}

void CUIDialog::OnInitDialog() {
    IxUIDialogEnvironment* environment = Environment();
    if (environment) {
        environment->RegisterDialog(*this);
        registered_ = true;
    }
    if (!markupName_.empty()) {
        const bool built = environment && environment->LoadWindow(*this, markupName_);
        if (built && GetPageHandler()) {
            GetPageHandler()->OnLoaded(*this);
        } else {
            // Closing is posted rather than done here, so OnInitDialog finishes first; the window
            // is neither placed nor painted.
            Loop()->Post(Window(), platform::msg::kCommand, kIdCancel);
            return;
        }
    }
    // The stored position is used only when both coordinates are positive. Otherwise PlaceWindow
    // gets the dialog's own size, or the window's current size where that is zero or less.
    if (x_ > 0 && y_ > 0) {
        const platform::Rect r = Loop()->GetRect(Window());
        Loop()->SetRect(Window(), {x_, y_, x_ + r.Width(), y_ + r.Height()});
    } else {
        PlaceWindow(Width() > 0 ? Width() : Loop()->GetRect(Window()).Width(),
                    Height() > 0 ? Height() : Loop()->GetRect(Window()).Height());
    }
    if (!createdHidden_) {
        PaintWindow();
    }
}

bool CUIDialog::OnWindowMessage(const platform::Message& m, std::intptr_t& result) {
    if (m.id != kRedrawElement && m.id != kInvalidateDescendant && m.id != kInvalidateElement &&
        m.id != kElementMessage) {
        return false;
    }
    result = 0;
    // Compared by address only: a dangling pointer is never followed.
    const auto* candidate = reinterpret_cast<const void*>(m.wParam);
    // The dialog's own address is refused as a target.
    CLayerWnd* element = IsLiveElement(candidate) && candidate != static_cast<const void*>(this)
                             ? reinterpret_cast<CLayerWnd*>(m.wParam)
                             : nullptr;
    switch (m.id) {
        case kRedrawElement:
        case kInvalidateDescendant:
        case kInvalidateElement:
            if (auto* control = dynamic_cast<CxSkinCtrl*>(element)) {
                control->Invalidate(false);
            } else if (element) {
                element->InvalidateRect(nullptr);
            }
            return true;
        case kElementMessage:
            if (element) {
                result = element->OnMessage(m.id, m.lParam, 0);
            } else if (m.wParam == 0 && Environment()) {
                Environment()->ShowMessage(m.lParam);
            }
            return true;
        default:
            return false;
    }
}
