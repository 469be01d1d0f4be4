/*
 * Implements the windowless element tree. Each element keeps a rectangle in its parent's
 * coordinates, a list of owned children and a parent link, and the first ancestor holding a host
 * pointer acts as root. Input arrives at an element in its own coordinates and goes to the topmost
 * visible, enabled child under the point, after that child's top-left is subtracted. Painting runs
 * the other way, moving the graphics origin to each child in turn. Invalidation climbs toward the
 * root, offset and clipped at each level, and removal unlinks an element and asks the host to
 * forget its subtree before any object is freed.
 */
#include "ui/controls/CLayerWnd.h"

#include <algorithm>

#include "ui/controls/CLayerDialog.h"
#include "ui/controls/LayerGeometry.h"

using platform::Point;
using platform::Rect;

CLayerWnd::CLayerWnd() = default;

CLayerWnd::~CLayerWnd() {
    // The host's slots and timers forget the whole subtree before any of it goes.
    if (parent_) {
        if (CLayerDialog* host = Host()) {
            host->ForgetTree(this);
        }
    }
    // Each child's parent link is cleared before it is deleted, so its destructor neither looks
    // for the host again nor erases itself from the vector this loop is walking.
    for (CLayerWnd* child : children_) {
        child->parent_ = nullptr;
        delete child;
    }
    children_.clear();
    // Only an element still linked, deleted directly rather than through DestroyElement, is
    // removed from its parent's list here; Unlink has already cleared parent_ otherwise.
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
    }
}

// Detaches without deleting. The host drops this subtree's slots and timers first, while Root()
// can still reach it through parent_.
void CLayerWnd::Unlink() {
    if (CLayerDialog* host = Host()) {
        host->ForgetTree(this);
    }
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
    }
}

void CLayerWnd::DestroyElement(CLayerWnd* element) {
    if (!element) {
        return;
    }
    // The host is looked up before Unlink, because once parent_ is cleared Root() from a non-root
    // element finds no host.
    CLayerDialog* host = element->Host();
    element->Unlink();
    // While the host is inside an event, the object may still be on the call stack, so it is
    // handed over for later deletion. The host itself, or an element with no host or outside an
    // event, is deleted at once.
    if (host && host != element && host->InEvent()) {
        host->DeferDelete(element);
    } else {
        delete element;
    }
}

// Ignores which child changed and asks the root to redraw its whole area.
void CLayerWnd::InvalidateChild(CLayerWnd* /*child*/) {
    if (CLayerWnd* root = Root()) {
        root->InvalidateRect(nullptr);
    }
}

int CLayerWnd::Create(const Rect& rect, CLayerWnd* parent, int id) {
    rect_ = rect;
    id_ = id;
    // A null parent, or the element itself, leaves parent_ untouched, so the element stays
    // detached; the result is 1 in every case.
    if (parent && parent != this) {
        parent_ = parent;
        parent->children_.push_back(this);
    }
    created_ = true;
    return 1;
}

void CLayerWnd::DestroyChildren() {
    // Iterates a copy because each DestroyElement erases from children_; the last child goes
    // first.
    const std::vector<CLayerWnd*> children = children_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        DestroyElement(*it);
    }
}

void CLayerWnd::Draw(platform::Graphics& g, const Rect* clip) {
    Paint(g, clip);
}

Rect CLayerWnd::GetClientRect() const {
    return {0, 0, rect_.Width(), rect_.Height()};
}

// Walks children from last to first, so the one drawn on top wins.
CLayerWnd* CLayerWnd::DispatchTarget(int x, int y) const {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        CLayerWnd* child = *it;
        if (child->visible_ && child->enabled_ && child->HitTest(x, y)) {
            return child;
        }
    }
    return nullptr;
}

// Passes the event to the target with the point moved into its coordinates: a child at left 10,
// top 20 gets (15, 25) as (5, 5). Events that miss every child are dropped here.
#define VK_DISPATCH(method)                                                \
    if (CLayerWnd* child = DispatchTarget(x, y)) {                         \
        child->method(flags, x - child->rect_.left, y - child->rect_.top); \
    }

void CLayerWnd::LButtonDown(std::uint32_t flags, int x, int y) {
    VK_DISPATCH(LButtonDown)
}
void CLayerWnd::RButtonDown(std::uint32_t flags, int x, int y) {
    VK_DISPATCH(RButtonDown)
}
void CLayerWnd::MouseMove(std::uint32_t flags, int x, int y) {
    VK_DISPATCH(MouseMove)
}
void CLayerWnd::LButtonUp(std::uint32_t flags, int x, int y) {
    VK_DISPATCH(LButtonUp)
}
void CLayerWnd::LButtonDblClk(std::uint32_t flags, int x, int y) {
    VK_DISPATCH(LButtonDblClk)
}
void CLayerWnd::RButtonUp(std::uint32_t flags, int x, int y) {
    VK_DISPATCH(RButtonUp)
}
#undef VK_DISPATCH

// Returns the target's answer, or false when no child is under the point.
bool CLayerWnd::MouseWheel(std::uint32_t flags, int delta, int x, int y) {
    if (CLayerWnd* child = DispatchTarget(x, y)) {
        return child->MouseWheel(flags, delta, x - child->rect_.left, y - child->rect_.top);
    }
    return false;
}

// A copy is walked and each child is rechecked with Contains, since a MouseLeave handler may
// remove children; a removed child is skipped without being dereferenced.
void CLayerWnd::MouseLeaveAll() {
    MouseLeave();
    const std::vector<CLayerWnd*> children = children_;
    for (CLayerWnd* child : children) {
        if (Contains(child)) {
            child->MouseLeaveAll();
        }
    }
}

void CLayerWnd::MouseLeave() {
    hovered_ = false;
}

void CLayerWnd::KeyDown(std::uint32_t, std::uint32_t, std::uint32_t) {}

// Same copy-and-recheck walk as MouseLeaveAll; hidden or disabled children and their whole
// subtrees get nothing.
void CLayerWnd::Broadcast(int code) {
    const std::vector<CLayerWnd*> children = children_;
    for (CLayerWnd* child : children) {
        if (Contains(child) && child->visible_ && child->enabled_) {
            child->Broadcast(code);
        }
    }
}

// Uses the drawn bounds rather than rect_, so a transformed element is hit where it appears.
bool CLayerWnd::HitTest(int x, int y) const {
    return GetDrawRect().Contains({x, y});
}

// Each level moves the rectangle into the parent's coordinates and clips it to the parent's client
// area; an empty result stops the climb. For a 30x40 element at (10, 20), a null rect becomes
// {0,0,30,40}, then {10,20,40,60} in the parent.
void CLayerWnd::InvalidateRect(const Rect* rect, bool erase, int mode) {
    // An element with no parent stops here, whether it is the root or a detached one.
    if (!parent_) {
        return;
    }
    Rect r = rect ? *rect : GetClientRect();
    r = layer::Offset(r, rect_.left, rect_.top);
    r = platform::Intersect(r, parent_->GetClientRect());
    if (!layer::IsEmpty(r)) {
        parent_->InvalidateRect(&r, erase, mode);
    }
}

void CLayerWnd::SetFocus() {
    if (CLayerWnd* root = Root()) {
        root->SetFocusElement(this);
    }
}

void CLayerWnd::KillFocus() {
    // Clears focus only if this element holds it, so one element cannot take focus away from
    // another.
    if (CLayerWnd* root = Root(); root && root->GetFocusElement() == this) {
        root->SetFocusElement(nullptr);
    }
}

void CLayerWnd::ReleaseCapture() {
    if (CLayerWnd* root = Root()) {
        root->SetCaptureElement(nullptr);
    }
}

void CLayerWnd::Paint(platform::Graphics& g, const Rect* clip) {
    // A null clip means the whole client area; the clip is in this element's coordinates.
    const Rect area = clip ? platform::Intersect(*clip, GetClientRect()) : GetClientRect();
    if (layer::IsEmpty(area)) {
        return;
    }
    g.Save();
    g.ClipRect(layer::ToRectF(area));
    // List order: later children paint over earlier ones, matching the reverse order of
    // hit-testing.
    for (CLayerWnd* child : children_) {
        const Rect bounds = child->GetDrawRect();
        if (!child->visible_ || !layer::Intersects(bounds, area)) {
            continue;
        }
        // The clip is handed to the child in its own coordinates, matching the origin moved by
        // Translate; the inner Save/Restore pair undoes that move before the next child.
        const Rect relative = layer::Offset(area, -child->rect_.left, -child->rect_.top);
        g.Save();
        g.Translate(static_cast<float>(child->rect_.left), static_cast<float>(child->rect_.top));
        child->Draw(g, &relative);
        g.Restore();
    }
    g.Restore();
}

// Unlike input dispatch, this ignores the enabled state. A container hit with no deeper match is
// itself the answer.
CLayerWnd* CLayerWnd::ChildFromPoint(Point point) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        CLayerWnd* child = *it;
        if (!child->visible_ || !child->HitTest(point.x, point.y)) {
            continue;
        }
        if (child->IsContainer()) {
            const Point inner{point.x - child->rect_.left, point.y - child->rect_.top};
            if (CLayerWnd* deeper = child->ChildFromPoint(inner)) {
                return deeper;
            }
        }
        return child;
    }
    return nullptr;
}

// The base element keeps no focus or capture slot: setters ignore their argument and getters
// return null.
void CLayerWnd::SetFocusElement(CLayerWnd*) {}
CLayerWnd* CLayerWnd::GetFocusElement() const {
    return nullptr;
}
void CLayerWnd::SetCaptureElement(CLayerWnd*) {}
CLayerWnd* CLayerWnd::GetCaptureElement() const {
    return nullptr;
}

int CLayerWnd::OnMessage(std::uint32_t, std::intptr_t, int) {
    return 0;
}

void CLayerWnd::OnTimer(std::uintptr_t) {}

// Walks a copy of the child list, recursing depth-first.
void CLayerWnd::OnHostReady() {
    const std::vector<CLayerWnd*> children = children_;
    for (CLayerWnd* child : children) {
        child->OnHostReady();
    }
}

void CLayerWnd::SetVisible(bool visible) {
    if (visible_ == visible) {
        return;
    }
    // Hiding clears the host's slots inside this subtree, so none keeps pointing at an element
    // that can no longer be hit.
    if (!visible) {
        if (CLayerDialog* host = Host(); host && host != this) {
            host->ClearSlotsIn(this);
        }
    }
    visible_ = visible;
    // The draw rectangle is moved into this element's coordinates, which InvalidateRect expects:
    // at (10, 20), a draw rect {10,20,40,60} becomes {0,0,30,40}.
    if (parent_) {
        Rect r = layer::Offset(GetDrawRect(), -rect_.left, -rect_.top);
        InvalidateRect(&r);
    }
}

void CLayerWnd::SetEnabledSelf(bool enabled) {
    enabled_ = enabled;
}

// Stops at the first disabled element on the way up; a detached element answers from its own chain
// only.
bool CLayerWnd::IsEnabledThroughAncestors() const {
    for (const CLayerWnd* e = this; e; e = e->parent_) {
        if (!e->enabled_) {
            return false;
        }
    }
    return true;
}

void CLayerWnd::MoveTo(const Rect& rect) {
    rect_ = rect;
}

// Returns null for an element whose chain reaches no host.
CLayerWnd* CLayerWnd::Root() {
    for (CLayerWnd* e = this; e; e = e->parent_) {
        if (e->host_) {
            return e;
        }
    }
    return nullptr;
}

CLayerDialog* CLayerWnd::Host() {
    CLayerWnd* root = Root();
    return root ? root->host_ : nullptr;
}

// Sums the offsets of this element and each ancestor below the root: a child at (10, 20) inside a
// parent at (5, 5) under the root gives (15, 25). The root's own rect is not added.
Point CLayerWnd::OffsetInRoot() const {
    Point p;
    for (const CLayerWnd* e = this; e && !e->host_; e = e->parent_) {
        p.x += e->rect_.left;
        p.y += e->rect_.top;
    }
    return p;
}

void CLayerWnd::SetPainting(bool painting) {
    // Kept on the root only: a paint must not cost a walk over every element.
    painting_ = painting;
}

// Reads the root's flag; an element with no root answers with its own, which starts true.
bool CLayerWnd::IsPainting() const {
    for (const CLayerWnd* e = this; e; e = e->parent_) {
        if (e->host_) {
            return e->painting_;
        }
    }
    return painting_;
}

// Depth-first search of the subtree by address.
bool CLayerWnd::Contains(const CLayerWnd* candidate) const {
    if (candidate == this) {
        return true;
    }
    for (const CLayerWnd* child : children_) {
        if (child->Contains(candidate)) {
            return true;
        }
    }
    return false;
}
