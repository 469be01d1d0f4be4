/*
 * Runs a skinned dialog's window and routes its input into the element tree. Open creates the
 * hidden window through the loop, then the tooltip, then calls OnHostReady and OnInitDialog;
 * DoModal adds showing and a nested loop that EndDialog stops. Each message passes through
 * OnMessage inside one event scope: OnWindowMessage gets the first look, then Handle sends mouse,
 * key, activation and command messages to handlers that read and update the focus, capture and
 * hovered slots. ForgetElement and ClearSlotsIn empty those slots when elements leave the tree.
 * Most calls do nothing while no window exists.
 */
#include "ui/controls/CxSkinDialog.h"

#include <cstdlib>

#include "ui/controls/IxSkinDialogHandler.h"
#include "ui/controls/LayerGeometry.h"

using platform::Point;
using platform::Rect;
namespace msg = platform::msg;

namespace {

// Closes an event of the host however the handling ends.
class EventScope {
  public:
    // The event begins on construction and ends on destruction, so every return path of OnMessage
    // closes it; copying is deleted so that one event never ends twice.
    explicit EventScope(CLayerDialog& host) : host_(host) { host_.BeginEvent(); }
    ~EventScope() { host_.EndEvent(); }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

  private:
    CLayerDialog& host_;
};

Point PointOf(std::intptr_t lParam) {
    return {msg::PointParamX(lParam), msg::PointParamY(lParam)};
}

}  // namespace

CxSkinDialog::CxSkinDialog(platform::UiLoop& loop, platform::WindowId owner,
                           platform::WindowKind kind)
    : loop_(loop), owner_(owner), kind_(kind) {}

// The handler is told first, while the dialog and its tree are still whole.
CxSkinDialog::~CxSkinDialog() {
    if (handler_) {
        handler_->OnWindowDestroyed(*this);
    }
    // The tree goes while the slots, timers and tooltip of this window still exist.
    DestroyChildren();
    tooltip_.reset();
    // The loop is asked first, so a window that is already gone is not destroyed a second time.
    if (window_ && loop_.IsWindow(window_)) {
        loop_.DestroyWindow(window_);
    }
}

bool CxSkinDialog::Open() {
    // A second Open changes nothing and reports success.
    if (window_) {
        return true;
    }
    platform::WindowDesc desc;
    desc.kind = kind_;
    desc.owner = owner_;
    desc.title = title_;
    // With no size known yet the window is made 100 by 100 and is not centred, because PlaceWindow
    // runs only when Width is positive.
    const int w = Width() > 0 ? Width() : 100;
    const int h = Height() > 0 ? Height() : 100;
    desc.rect = {0, 0, w, h};
    window_ = loop_.CreateWindow(desc, this);
    if (!window_) {
        return false;
    }
    if (Width() > 0) {
        PlaceWindow(Width(), Height());
    }
    // The tooltip exists before OnHostReady and OnInitDialog run.
    tooltip_ = std::make_unique<CxSkinToolTip>(loop_, window_);
    OnHostReady();
    OnInitDialog();
    return true;
}

int CxSkinDialog::DoModal() {
    // If the window cannot be made, the result is Cancel and nothing is shown.
    if (!Open()) {
        return kIdCancel;
    }
    ShowDialog(true);
    result_ = loop_.RunModal(window_);
    // After the nested loop returns, the window is hidden rather than destroyed, so the dialog can
    // be shown again.
    if (loop_.IsWindow(window_)) {
        loop_.Hide(window_);
    }
    return result_;
}

int CxSkinDialog::Create() {
    const platform::Path outline = RoundedOutline(dialogWidth_, dialogHeight_);
    // The outline is built in every case but is used, with a 2-pixel border, only when the radius
    // and both sizes are positive; otherwise no shape path and no border width are passed.
    const bool rounded = cornerRadius_ > 0 && dialogWidth_ > 0 && dialogHeight_ > 0;
    ApplyShape(dialogWidth_, dialogHeight_, rounded ? &outline : nullptr, rounded ? 2.0f : 0.0f,
               kBorderColour);
    return 1;
}

void CxSkinDialog::SetDialogSize(int width, int height) {
    dialogWidth_ = width;
    dialogHeight_ = height;
}

void CxSkinDialog::SetTransparency(int percent, bool redraw) {
    CLayerDialog::SetTransparency(percent);
    if (redraw) {
        // A null rectangle invalidates the whole dialog.
        InvalidateRect(nullptr);
    }
}

void CxSkinDialog::SetTitle(const std::wstring& title) {
    title_ = title;
    if (window_) {
        loop_.SetTitle(window_, title);
    }
}

void CxSkinDialog::ShowDialog(bool show) {
    if (!window_) {
        return;
    }
    if (show) {
        loop_.Show(window_, kind_ == platform::WindowKind::TopLevel);
        // The content is painted at once when shown, and then CancelPaint is called on the loop
        // for this window.
        PaintWindow();
        loop_.CancelPaint(window_);
    } else {
        loop_.Hide(window_);
    }
}

void CxSkinDialog::EndDialog(int result) {
    // The result is stored even when no window exists. A modal loop is ended with it, so DoModal
    // returns it; a modeless window is only hidden.
    result_ = result;
    if (window_ && loop_.InModal(window_)) {
        loop_.EndModal(window_, result);
    } else if (window_) {
        loop_.Hide(window_);
    }
}

// ---- slots ----

void CxSkinDialog::SetFocusElement(CLayerWnd* element) {
    if (element == focus_) {
        return;
    }
    CLayerWnd* old = focus_;
    // The slot changes before OnKillFocus runs, so the callback already sees the new focus; an
    // element that is no longer live gets no call.
    focus_ = element;
    if (old && IsLiveElement(old)) {
        old->OnKillFocus();
    }
}

void CxSkinDialog::ForgetElement(CLayerWnd* element) {
    if (focus_ == element) {
        focus_ = nullptr;
    }
    if (capture_ == element) {
        capture_ = nullptr;
        // The system capture is released only while this window holds it.
        if (window_ && loop_.Capture() == window_) {
            loop_.ReleaseCapture();
        }
    }
    if (tooltip_) {
        tooltip_->RemoveTool(element);
    }
    CLayerDialog::ForgetElement(element);
}

void CxSkinDialog::ClearSlotsIn(CLayerWnd* subtree) {
    if (focus_ && subtree->Contains(focus_)) {
        // Going through SetFocusElement gives the old focus holder its OnKillFocus call.
        SetFocusElement(nullptr);
    }
    if (capture_ && subtree->Contains(capture_)) {
        capture_ = nullptr;
        if (window_ && loop_.Capture() == window_) {
            loop_.ReleaseCapture();
        }
    }
    CLayerDialog::ClearSlotsIn(subtree);
}

// ---- window ----

void CxSkinDialog::SetWindowCursor(platform::CursorKind cursor) {
    if (window_) {
        loop_.SetCursor(window_, cursor);
    }
}

Point CxSkinDialog::ScreenOrigin() const {
    if (!window_) {
        return {};
    }
    // Without a window the origin is (0, 0).
    const Rect r = loop_.GetRect(window_);
    return {r.left, r.top};
}

void CxSkinDialog::RequestPaint() {
    // The loop coalesces requests: one paint per turn, at most one a frame.
    if (window_) {
        loop_.RequestPaint(window_);
    }
}

void CxSkinDialog::PresentRegion(const std::vector<Rect>& region) {
    // Nothing is presented without a window or a valid back buffer; otherwise the whole buffer is
    // handed over with the constant alpha and only the listed rectangles.
    if (!window_ || !BackBuffer().Valid()) {
        return;
    }
    const platform::Surface& back = BackBuffer();
    loop_.Present(window_, back.Pixels(), back.Width(), back.Height(), back.StrideBytes(),
                  ConstantAlpha(), region);
}

void CxSkinDialog::PlaceWindow(int width, int height) {
    if (!window_) {
        return;
    }
    Rect around{0, 0, 0, 0};
    if (owner_ && loop_.IsWindow(owner_)) {
        around = loop_.GetRect(owner_);
    } else {
        const platform::Size screen = loop_.ScreenSize();
        around = {0, 0, screen.width, screen.height};
    }
    // The window is centred on the owner if that is still a window, else on the screen: a 400x300
    // dialog on a 1920x1080 screen gets left 760, top 390. A dialog larger than the area gets
    // negative offsets.
    const int left = around.left + (around.Width() - width) / 2;
    const int top = around.top + (around.Height() - height) / 2;
    loop_.SetRect(window_, {left, top, left + width, top + height});
}

void CxSkinDialog::ArmTimer(std::uintptr_t id, unsigned intervalMs) {
    if (window_) {
        loop_.SetTimer(window_, id, intervalMs);
    }
}

void CxSkinDialog::DisarmTimer(std::uintptr_t id) {
    // Also checks that the window still exists, so disarming during teardown does nothing harmful.
    if (window_ && loop_.IsWindow(window_)) {
        loop_.KillTimer(window_, id);
    }
}

Point CxSkinDialog::ToElement(const CLayerWnd* element, Point p) const {
    // An element at (30, 40) in the root turns window point (50, 60) into (20, 20).
    const Point at = element->OffsetInRoot();
    return {p.x - at.x, p.y - at.y};
}

bool CxSkinDialog::OutsideElement(const CLayerWnd* element, Point p) const {
    const CLayerWnd* parent = element->Parent();
    const Point origin = parent ? parent->OffsetInRoot() : Point{};
    // The draw rectangle is in the parent's coordinates, so the parent's root offset is removed;
    // an element with no parent uses window coordinates.
    return !element->GetDrawRect().Contains({p.x - origin.x, p.y - origin.y});
}

// ---- messages ----

bool CxSkinDialog::OnWindowMessage(const platform::Message&, std::intptr_t&) {
    // By default no message is taken, so Handle sees all of them.
    return false;
}

std::intptr_t CxSkinDialog::OnMessage(const platform::Message& message) {
    EventScope scope(*this);
    std::intptr_t result = 0;
    if (OnWindowMessage(message, result)) {
        return result;
    }
    return Handle(message);
}

std::intptr_t CxSkinDialog::Handle(const platform::Message& m) {
    // Blocked input drops every message whose id lies from kMouseMove to 14 above it.
    if (inputBlocked_ && m.id >= msg::kMouseMove && m.id <= msg::kMouseMove + 14) {
        return 0;
    }
    // Flags come from the low 16 bits of wParam and the point from lParam; both are read for every
    // message, but only mouse cases use them.
    const auto flags = static_cast<std::uint32_t>(m.wParam & 0xFFFF);
    const Point p = PointOf(m.lParam);
    switch (m.id) {
        case msg::kPaint:
            PaintDirty();
            return 0;
        case msg::kTimer:
            FireTimer(m.wParam);
            return 0;
        case msg::kLButtonDown:
            OnLButtonDown(flags, p.x, p.y);
            return 0;
        case msg::kLButtonUp:
            OnLButtonUp(flags, p.x, p.y);
            return 0;
        case msg::kMouseMove:
            OnMouseMove(flags, p.x, p.y);
            return 0;
        case msg::kRButtonDown:
            RButtonDown(flags, p.x, p.y);
            return 0;
        case msg::kRButtonUp:
            OnRButtonUp(flags, p.x, p.y);
            return 0;
        case msg::kLButtonDblClk:
            LButtonDblClk(flags, p.x, p.y);
            return 0;
        case msg::kMouseWheel: {
            // The wheel point is treated as screen-based and converted: a window at (100, 50)
            // turns (130, 80) into (30, 30).
            const Point origin = ScreenOrigin();
            MouseWheel(flags, msg::WheelDelta(m.wParam), p.x - origin.x, p.y - origin.y);
            return 0;
        }
        case msg::kMouseLeave:
            OnMouseLeave();
            return 0;
        case msg::kKeyDown:
            // Enter and Escape never close a skinned dialog; the focused
            // element gets every key.
            if (focus_) {
                // The key code is wParam; lParam is split into its low 16 bits and the bits above
                // them.
                focus_->KeyDown(static_cast<std::uint32_t>(m.wParam),
                                static_cast<std::uint32_t>(m.lParam & 0xFFFF),
                                static_cast<std::uint32_t>(m.lParam >> 16));
            }
            return 0;
        case msg::kActivate:
            // A zero wParam is treated as deactivation; activation itself is ignored.
            if (m.wParam == 0) {
                OnDeactivate();
            }
            return 0;
        case msg::kCancelMode:
            // A pop-up dismissed by a press elsewhere or the program losing the focus.
            OnDeactivate();
            return 0;
        case msg::kSysCommand:
            if (m.wParam == msg::kScClose) {
                EndDialog(kIdCancel);
            }
            return 0;
        case msg::kCommand:
            // Only the Ok and Cancel ids end the dialog, with that id as the result.
            if (m.wParam == kIdOk || m.wParam == kIdCancel) {
                EndDialog(static_cast<int>(m.wParam));
            }
            return 0;
        default:
            break;
    }
    if (m.id >= kFirstElementMessage && m.id <= kLastElementMessage) {
        // The element may be gone by the time a posted message arrives.
        const auto* element = reinterpret_cast<const void*>(m.wParam);
        if (IsLiveElement(element) && element != static_cast<const void*>(this)) {
            return reinterpret_cast<CLayerWnd*>(m.wParam)->OnMessage(m.id, m.lParam, 0);
        }
    }
    return 0;
}

void CxSkinDialog::OnLButtonDown(std::uint32_t flags, int x, int y) {
    mouseDown_ = true;
    if (tooltip_) {
        tooltip_->Pop();
    }
    // A press on a child goes into the tree with the window capturing the mouse; a press on an
    // empty spot drags the window when dragging is enabled.
    if (ChildFromPoint({x, y})) {
        LButtonDown(flags, x, y);
        loop_.SetCapture(window_);
    } else if (dragEnabled_) {
        loop_.BeginDrag(window_);
    }
}

void CxSkinDialog::OnLButtonUp(std::uint32_t flags, int x, int y) {
    // The mouse is released before anyone hears of the release: a click
    // that opens a modal dialog must not leave this window holding it.
    CLayerWnd* captured = capture_;
    capture_ = nullptr;
    if (window_ && loop_.Capture() == window_) {
        loop_.ReleaseCapture();
    }
    mouseDown_ = false;
    // A captured element gets the release in its own coordinates; otherwise the dialog's LButtonUp
    // gets window coordinates.
    if (captured) {
        const Point local = ToElement(captured, {x, y});
        captured->LButtonUp(flags, local.x, local.y);
        // The callback may have destroyed it: then it is no longer in the tree.
        if (IsLiveElement(captured) && OutsideElement(captured, {x, y})) {
            captured->MouseLeave();
        }
    } else {
        LButtonUp(flags, x, y);
    }
}

void CxSkinDialog::OnMouseMove(std::uint32_t flags, int x, int y) {
    // Coordinates beyond 10000 either way are treated as the mouse having left; only the capture
    // holder hears of it.
    if (std::abs(x) > kLeaveCoordinate || std::abs(y) > kLeaveCoordinate) {
        if (capture_) {
            capture_->MouseLeave();
        }
        return;
    }
    // While an element holds the capture, every move goes to it, even outside its bounds.
    if (capture_) {
        const Point local = ToElement(capture_, {x, y});
        capture_->MouseMove(flags, local.x, local.y);
        return;
    }
    CLayerWnd* under = ChildFromPoint({x, y});
    // Containers and elements disabled through an ancestor never become hovered.
    if (under && (under->IsContainer() || !under->IsEnabledThroughAncestors())) {
        under = nullptr;
    }
    if (under) {
        if (under != HoveredElement()) {
            CLayerWnd* old = HoveredElement();
            // The new element is stored before the old one's MouseLeave runs, so that callback
            // sees the new slot.
            SetHoveredElement(under);
            if (old) {
                old->MouseLeave();
            }
        }
        // Leaving the old element may have removed this one.
        if (HoveredElement() == under) {
            const Point local = ToElement(under, {x, y});
            under->MouseMove(flags, local.x, local.y);
        }
    } else if (CLayerWnd* old = HoveredElement()) {
        SetHoveredElement(nullptr);
        old->MouseLeave();
    } else {
        // Only when nothing is hovered, before or now, is the arrow cursor set.
        SetWindowCursor(platform::CursorKind::Arrow);
    }
    // The tooltip follows the mouse only while no button press is in progress.
    if (tooltip_ && !mouseDown_) {
        tooltip_->RelayMouseMove({x, y}, this);
    }
}

void CxSkinDialog::OnRButtonUp(std::uint32_t flags, int x, int y) {
    RButtonUp(flags, x, y);
    // The capture slot survives a right release while the left button is still held.
    if ((flags & msg::kMkLButton) == 0) {
        capture_ = nullptr;
    }
}

void CxSkinDialog::OnMouseLeave() {
    if (tooltip_) {
        tooltip_->Pop();
    }
    if (CLayerWnd* old = HoveredElement()) {
        SetHoveredElement(nullptr);
        old->MouseLeave();
    }
    // After the hovered element, MouseLeaveAll is called on the rest of the tree.
    MouseLeaveAll();
}

void CxSkinDialog::OnDeactivate() {
    if (tooltip_) {
        tooltip_->Pop();
    }
    // An auto-hidden dialog hides only while visible; hover and focus are cleared in both cases.
    if (autoHidden_ && window_ && loop_.IsVisible(window_)) {
        loop_.Hide(window_);
    }
    SetHoveredElement(nullptr);
    SetFocusElement(nullptr);
    MouseLeaveAll();
}
