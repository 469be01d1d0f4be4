/*
 * Draws one list item and passes pointer moves on to its child controls. The item picks which of
 * its three pictures to show from its hovered and selected flags. It remembers the child last
 * under the pointer in pointerChild_. On each move it reports the hover to its owner, sends a
 * leave to the old child when the target changes, and forwards the move in the target's own
 * coordinates. Name lookups search the item and then its subtree depth first.
 */
#include "ui/controls/CxSkinListCtrlItem.h"

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/SkinDrawing.h"

void CxSkinListCtrlItem::SetSkinImage(int picture, const std::wstring& path) {
    // The index is checked before the path, so a bad index throws even when the path is empty.
    if (picture < kNormal || picture >= kPictureCount) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinListCtrlItem::SetSkinImage: picture is invalid (nPicture={})!", picture));
    }
    if (path.empty()) {
        return;
    }
    // The slot is replaced only after a successful load, so a failed load keeps the previous
    // picture.
    auto loaded = CxSkinImageCache::Instance().Load(path);
    if (!loaded) {
        throw CxSkinControlsException(L"ListCtrlItem: failed to load " + path);
    }
    pictures_[picture] = std::move(loaded);
}

bool CxSkinListCtrlItem::HasPicture(int picture) const {
    return picture >= kNormal && picture < kPictureCount && pictures_[picture] != nullptr;
}

int CxSkinListCtrlItem::ShownPicture() const {
    if (selected_ && pictures_[kSelected]) {
        return kSelected;
    }
    if (hovered_ && pictures_[kOver]) {
        return kOver;
    }
    return kNormal;
}

void CxSkinListCtrlItem::SetItemHovered(bool hovered) {
    // Redraws only on a real change, so repeated calls with the same state cost nothing.
    if (hovered_ != hovered) {
        hovered_ = hovered;
        Redraw();
    }
}

void CxSkinListCtrlItem::SetSelected(bool selected) {
    if (selected_ != selected) {
        selected_ = selected;
        Redraw();
    }
}

namespace {

// Each child is tested before its own descendants, and the first match in that order wins.
// Children that are not skin controls are not matched but are still searched.
CxSkinCtrl* FindIn(CLayerWnd& element, const std::wstring& name) {
    for (CLayerWnd* child : element.Children()) {
        auto* control = dynamic_cast<CxSkinCtrl*>(child);
        if (control && control->GetWindowName() == name) {
            return control;
        }
        if (CxSkinCtrl* deeper = FindIn(*child, name)) {
            return deeper;
        }
    }
    return nullptr;
}

// The offset of element from ancestor, in ancestor's coordinates.
platform::Point OffsetFrom(const CLayerWnd* element, const CLayerWnd* ancestor) {
    platform::Point p;
    // Adds the left and top of each element up to, but not including, ancestor. For example, a
    // button at (5,3) inside a panel at (10,20) inside the item gives (15,23). If ancestor is not
    // on the parent chain, the sum runs up to the root.
    for (const CLayerWnd* e = element; e && e != ancestor; e = e->Parent()) {
        p.x += e->GetRect().left;
        p.y += e->GetRect().top;
    }
    return p;
}

}  // namespace

CxSkinCtrl* CxSkinListCtrlItem::FindControl(const std::wstring& name) {
    if (GetWindowName() == name) {
        return this;
    }
    return FindIn(*this, name);
}

CLayerWnd* CxSkinListCtrlItem::PointerTarget(int x, int y) {
    CLayerWnd* under = CLayerWnd::ChildFromPoint({x, y});
    // Containers and controls disabled through an ancestor yield null, so moves over them reach no
    // child.
    if (!under || under->IsContainer() || !under->IsEnabledThroughAncestors()) {
        return nullptr;
    }
    return under;
}

void CxSkinListCtrlItem::LeaveChild() {
    CLayerWnd* old = pointerChild_;
    pointerChild_ = nullptr;
    // The control may have gone since; only one still in the item hears.
    if (old && old != this && Contains(old)) {
        old->MouseLeave();
    }
}

void CxSkinListCtrlItem::MouseMove(std::uint32_t flags, int x, int y) {
    // Reported on every move while hovered_ is still false. hovered_ changes only through
    // SetItemHovered.
    if (!hovered_ && owner_) {
        owner_->OnItemHover(this, true);
    }
    CLayerWnd* target = PointerTarget(x, y);
    // The old child gets its leave before the new target is remembered, so at most one child
    // thinks the pointer is over it.
    if (target != pointerChild_) {
        LeaveChild();
        pointerChild_ = target;
    }
    if (target && Contains(target)) {
        // Turns item coordinates into the target's own. For example, a pointer at (40,12) over a
        // target at offset (30,8) arrives as (10,4).
        const platform::Point at = OffsetFrom(target, this);
        target->MouseMove(flags, x - at.x, y - at.y);
    }
}

void CxSkinListCtrlItem::MouseLeave() {
    // Order: the child leaves first, then the panel's own leave, then the owner is told, while
    // hovered_ still holds the old value.
    LeaveChild();
    CxSkinPanel::MouseLeave();
    if (hovered_ && owner_) {
        owner_->OnItemHover(this, false);
    }
}

void CxSkinListCtrlItem::DrawControl(platform::Graphics& g) {
    const int shown = ShownPicture();
    // An empty slot, possible even for kNormal, draws no picture, and only the children are
    // painted.
    if (const platform::Image* picture = pictures_[shown].get()) {
        skin_draw::DrawPicture(g, picture->Frame(0),
                               {0, 0, static_cast<float>(width_), static_cast<float>(height_)}, 0,
                               Opacity());
    }
    // Children are painted after the picture, so they appear over it.
    CLayerWnd::Paint(g, nullptr);
}
