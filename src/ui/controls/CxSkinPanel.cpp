/*
 * Draws a panel background and scrolls its children by moving them. Scroll offsets live in
 * scrollX_ and scrollY_. Content size is measured from the children's rectangles, excluding the
 * scrollbar. ScrollTo is the single path that moves children, syncs the vertical scrollbar and
 * notifies the listener. The scrollbar's position changes and wheel turns both come back through
 * ScrollTo. UpdateScrollbar creates, resizes or destroys the scrollbar from the content height,
 * and it runs on creation and when showing is toggled.
 */
#include "ui/controls/CxSkinPanel.h"

#include <algorithm>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/CxSkinScrollbar.h"
#include "ui/controls/IxSkinPanelListener.h"
#include "ui/controls/SkinDrawing.h"

void CxSkinPanel::SetBkImage(const std::wstring& path) {
    if (path.empty()) {
        return;
    }
    // The old picture is dropped first, so a failed load leaves the panel with no background.
    picture_.reset();
    picture_ = CxSkinImageCache::Instance().Load(path);
    if (!picture_) {
        throw CxSkinControlsException(L"SetBkImage: failed to load " + path);
    }
}

void CxSkinPanel::SetScrollStep(int vertical, int horizontal) {
    // Steps of at least 1 keep every wheel notch moving the content.
    if (vertical < 1 || horizontal < 1) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinPanel::SetScrollStep: step is invalid ({}, {})!", vertical, horizontal));
    }
    stepY_ = vertical;
    stepX_ = horizontal;
}

void CxSkinPanel::SetShowScrollbar(bool show) {
    showScrollbar_ = show;
    // Before creation, OnCreated applies the setting instead.
    if (IsCreated()) {
        UpdateScrollbar();
    }
}

void CxSkinPanel::OnCreated() {
    UpdateScrollbar();
}

int CxSkinPanel::GetContentWidth() {
    int right = 0;
    for (const CLayerWnd* child : Children()) {
        if (child != scrollbar_) {
            // Children sit at scrolled positions, so the offset is added back to get the
            // unscrolled extent. A child right edge of 180 with scrollX_ at 60 gives 240.
            right = std::max(right, child->GetRect().right + scrollX_);
        }
    }
    return right;
}

int CxSkinPanel::GetContentHeight() {
    int bottom = 0;
    for (const CLayerWnd* child : Children()) {
        if (child != scrollbar_) {
            bottom = std::max(bottom, child->GetRect().bottom + scrollY_);
        }
    }
    return bottom;
}

int CxSkinPanel::MaxScrollX() {
    // Zero when the content fits, which also disables scrolling along that axis.
    return std::max(0, GetContentWidth() - width_);
}

int CxSkinPanel::MaxScrollY() {
    return std::max(0, GetContentHeight() - height_);
}

void CxSkinPanel::MoveChildren(int dx, int dy) {
    for (CLayerWnd* child : Children()) {
        if (child == scrollbar_) {
            continue;
        }
        platform::Rect r = child->GetRect();
        // Children move opposite to the scroll change: scrolling down by 20 lifts every child by
        // 20.
        r = {r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
        if (auto* control = dynamic_cast<CxSkinCtrl*>(child)) {
            control->SetRect(r, false);
        } else {
            child->MoveTo(r);
        }
    }
}

void CxSkinPanel::ScrollTo(int x, int y) {
    const int nx = std::clamp(x, 0, MaxScrollX());
    const int ny = std::clamp(y, 0, MaxScrollY());
    // Clamping first means a request beyond the limits that ends at the current position moves
    // nothing and notifies no one.
    if (nx == scrollX_ && ny == scrollY_) {
        return;
    }
    MoveChildren(nx - scrollX_, ny - scrollY_);
    // Taken before scrollY_ is overwritten.
    const bool vertical = ny != scrollY_;
    scrollX_ = nx;
    scrollY_ = ny;
    // When the scrollbar itself reported the change, it already holds ny and is left alone.
    if (scrollbar_ && vertical && scrollbar_->GetPos() != ny && ny <= scrollbar_->GetMaxPos()) {
        scrollbar_->SetPos(ny, true);
    }
    Redraw();
    // Only one direction is reported; if both offsets changed, only the vertical one is.
    if (vertical) {
        Notify(IxSkinPanelListener::kVertical, scrollY_);
    } else {
        Notify(IxSkinPanelListener::kHorizontal, scrollX_);
    }
}

void CxSkinPanel::Notify(int direction, int position) {
    if (IxSkinPanelListener* listener = listener_) {
        const std::wstring name = GetName();
        listener->OnPanelScroll(name, direction, position);
    }
}

void CxSkinPanel::UpdateScrollbar() {
    const int content = GetContentHeight();
    // The scrollbar exists only when showing is on, the panel has a height and the content is
    // taller than the panel.
    const bool needed = showScrollbar_ && content > height_ && height_ > 0;
    if (!needed) {
        if (scrollbar_) {
            CLayerWnd::DestroyElement(scrollbar_);
            scrollbar_ = nullptr;
        }
        return;
    }
    if (!scrollbar_) {
        scrollbar_ = new CxSkinScrollbar();
        scrollbar_->SetName(GetName() + L".scroll");
        scrollbar_->SetListener(this);
        // Created once, on the right edge, at full height; later calls only update its range, page
        // size and line size.
        scrollbar_->Create({width_ - kScrollbarWidth, 0, width_, height_}, this, 0);
    }
    scrollbar_->SetRange(0, content);
    scrollbar_->SetPageSize(height_);
    // The line size is a third of the scroll step, never below 1: a step of 40 gives 13, and a
    // step of 2 gives 1.
    scrollbar_->SetLineSize(std::max(1, stepY_ / 3));
    // The current offset is clamped to the scrollbar's own maximum before it is shown.
    scrollbar_->SetPos(std::clamp(scrollY_, 0, scrollbar_->GetMaxPos()), true);
}

void CxSkinPanel::OnScrollPosChanged(const std::wstring&, int position, int) {
    ScrollTo(scrollX_, position);
}

void CxSkinPanel::LButtonDown(std::uint32_t flags, int x, int y) {
    // Children take the press; the panel itself keeps no focus.
    CLayerWnd::LButtonDown(flags, x, y);
}

bool CxSkinPanel::MouseWheel(std::uint32_t flags, int delta, int x, int y) {
    // Children get the wheel first; the panel scrolls only if none handled it.
    if (CLayerWnd::MouseWheel(flags, delta, x, y)) {
        return true;
    }
    if (!IsEnabledThroughAncestors() || delta == 0) {
        return false;
    }
    // A partial notch (a fine-grained wheel) still scrolls one step.
    int notches = delta / platform::msg::kWheelDelta;
    if (notches == 0) {
        notches = delta > 0 ? 1 : -1;
    }
    // Vertical scrolling wins; the horizontal axis is used only when there is no vertical range.
    // Returning whether the offset moved lets a wheel at the limit go unhandled.
    if (MaxScrollY() > 0) {
        const int before = scrollY_;
        ScrollTo(scrollX_, scrollY_ - notches * stepY_);
        return scrollY_ != before;
    }
    if (MaxScrollX() > 0) {
        const int before = scrollX_;
        ScrollTo(scrollX_ - notches * stepX_, scrollY_);
        return scrollX_ != before;
    }
    return false;
}

void CxSkinPanel::DrawControl(platform::Graphics& g) {
    if (picture_) {
        skin_draw::DrawPicture(g, picture_->Frame(0),
                               {0, 0, static_cast<float>(width_), static_cast<float>(height_)},
                               stretchMode_, Opacity());
    }
    // Children are painted after the background picture, so they appear over it.
    CLayerWnd::Paint(g, nullptr);
}
