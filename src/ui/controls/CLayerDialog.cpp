/*
 * Implements the root of a layered window: its composed background, its back buffer, the dirty
 * region, the hovered element, element timers and deferred deletes. InvalidateRect adds rectangles
 * through AddDirty and asks for a paint only when the region was empty. PaintDirty or PaintWindow
 * then runs PaintRegion, which copies the background and draws the intersecting visible children
 * into the back buffer before PresentRegion. RequestPaint, PresentRegion, PlaceWindow, ArmTimer
 * and DisarmTimer do nothing here, so a window subclass supplies them. Deletes asked for inside an
 * event wait in graveyard_ until the outermost EndEvent.
 */
#include "ui/controls/CLayerDialog.h"

#include <algorithm>
#include <limits>

#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/LayerGeometry.h"
#include "ui/controls/SkinDrawing.h"

using platform::Rect;

CLayerDialog::CLayerDialog() {
    SetHostOnRoot(this);
}

// Elements still deferred from an event that never closed are deleted only after the tree is gone.
CLayerDialog::~CLayerDialog() {
    // The tree goes first, then whatever an unfinished event left behind.
    DestroyChildren();
    for (CLayerWnd* element : graveyard_) {
        delete element;
    }
    graveyard_.clear();
}

void CLayerDialog::SetTransparency(int percent) {
    transparency_ = std::clamp(percent, 0, 100);
}

std::uint8_t CLayerDialog::ConstantAlpha() const {
    return platform::ConstantAlphaForTransparency(transparency_);
}

// A failed load leaves picture_ null, and the next ApplyShape then fills the background with
// kNoPictureColour. This only moves the rectangle, keeping its top-left; the buffers are resized
// by ApplyShape.
bool CLayerDialog::SetBackgroundImage(const std::wstring& path) {
    picture_ = CxSkinImageCache::Instance().Load(path);
    if (!picture_) {
        return false;
    }
    MoveTo({rect_.left, rect_.top, rect_.left + picture_->Width(), rect_.top + picture_->Height()});
    return true;
}

// The path ends at width-1 and height-1 so that its right and bottom edges fall on the last
// pixels. The corner radius is half of kCornerArc, which is 12.5.
platform::Path CLayerDialog::RoundedOutline(int width, int height) {
    platform::Path path;
    path.AddRoundedRect({0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)},
                        kCornerArc / 2);
    return path;
}

// Sizes of zero or less take the picture's size: width 0 with a 300x200 picture gives 300. Without
// a picture they fall to 1.
void CLayerDialog::ApplyShape(int width, int height, const platform::Path* clip, float borderWidth,
                              std::uint32_t borderColour) {
    if (picture_) {
        width = width > 0 ? width : picture_->Width();
        height = height > 0 ? height : picture_->Height();
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    platform::Surface composed(width, height);
    {
        platform::Graphics g(composed);
        g.SetInterpolation(platform::Interpolation::HighQuality);
        g.SetSmoothing(platform::Smoothing::AntiAlias);
        if (picture_) {
            g.Save();
            // The clip is saved and restored around the picture alone, so the border is drawn
            // unclipped over the outline's edge.
            if (clip) {
                g.ClipPath(*clip);
            }
            skin_draw::DrawPicture(g, picture_->Frame(0),
                                   {0, 0, static_cast<float>(width), static_cast<float>(height)},
                                   stretchMode_, 1.0f);
            g.Restore();
            if (clip && borderWidth > 0) {
                g.DrawPath(*clip, platform::Pen{platform::Color::Argb(borderColour), borderWidth});
            }
        } else {
            g.Clear(platform::Color::Argb(kNoPictureColour));
        }
    }
    // The background is in place before the buffers, the rectangle and the window are updated. The
    // closing invalidation then repaints everything from the new background.
    background_ = std::move(composed);
    ResizeBuffers(width, height);
    MoveTo({rect_.left, rect_.top, rect_.left + width, rect_.top + height});
    PlaceWindow(width, height);
    InvalidateRect(nullptr);
}

// width_ and height_ follow the back buffer, and InvalidateRect clips to them. Before the first
// call they are 0, so every invalidation is dropped.
void CLayerDialog::ResizeBuffers(int width, int height) {
    if (width != width_ || height != height_ || !back_.Valid()) {
        back_ = platform::Surface(width, height);
        width_ = width;
        height_ = height;
    }
}

// ---- painting ----

void CLayerDialog::InvalidateRect(const Rect* rect, bool, int) {
    // The erase flag and mode are ignored. Only the first rectangle added to an empty region calls
    // RequestPaint, so many invalidations in one turn cost one request.
    const Rect whole{0, 0, width_, height_};
    const Rect r = rect ? platform::Intersect(*rect, whole) : whole;
    if (layer::IsEmpty(r)) {
        return;
    }
    const bool first = dirty_.empty();
    AddDirty(r);
    if (first) {
        RequestPaint();
    }
}

// The child is not used; any child change repaints the whole window.
void CLayerDialog::InvalidateChild(CLayerWnd*) {
    InvalidateRect(nullptr);
}

void CLayerDialog::AddDirty(const Rect& rect) {
    // Swallow rectangles that overlap; keep the list short.
    Rect r = rect;
    // Passes repeat until nothing overlaps, because a grown union can reach rectangles an earlier
    // pass already checked. For example, {0,0,10,10} with {5,5,20,20} becomes {0,0,20,20}.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = dirty_.begin(); it != dirty_.end(); ++it) {
            if (layer::Intersects(*it, r)) {
                r = layer::Union(*it, r);
                dirty_.erase(it);
                merged = true;
                break;
            }
        }
    }
    dirty_.push_back(r);
    // Over the limit, every pair is tried and the pair whose union adds the least new area is
    // merged.
    while (dirty_.size() > kMaxDirtyRects) {
        std::size_t bestI = 0, bestJ = 1;
        long long bestGrowth = std::numeric_limits<long long>::max();
        for (std::size_t i = 0; i < dirty_.size(); ++i) {
            for (std::size_t j = i + 1; j < dirty_.size(); ++j) {
                const long long growth = layer::Area(layer::Union(dirty_[i], dirty_[j])) -
                                         layer::Area(dirty_[i]) - layer::Area(dirty_[j]);
                if (growth < bestGrowth) {
                    bestGrowth = growth;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        dirty_[bestI] = layer::Union(dirty_[bestI], dirty_[bestJ]);
        dirty_.erase(dirty_.begin() + static_cast<std::ptrdiff_t>(bestJ));
    }
}

// The region is swapped out before painting, so rectangles invalidated by children while they draw
// land in dirty_ for the next paint.
bool CLayerDialog::PaintDirty() {
    if (dirty_.empty()) {
        return false;
    }
    // Invalidations made while painting start the next region.
    painting_.swap(dirty_);
    dirty_.clear();
    PaintRegion(painting_);
    return true;
}

void CLayerDialog::PaintWindow() {
    // Pending rectangles are dropped because the whole window is painted now.
    dirty_.clear();
    painting_.assign(1, Rect{0, 0, width_, height_});
    PaintRegion(painting_);
}

void CLayerDialog::PaintRegion(const std::vector<Rect>& region) {
    // Nothing is drawn before ResizeBuffers has made a back buffer. The recursive lock lets a
    // paint re-entered on the same thread proceed.
    if (!back_.Valid() || region.empty()) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(paintLock_);
    SetPainting(false);
    {
        platform::Graphics g(back_);
        for (const Rect& r : region) {
            g.Save();
            g.ClipRect(layer::ToRectF(r));
            g.CopyFrom(background_, layer::ToRectF(r));
            for (CLayerWnd* child : Children()) {
                if (!child->IsVisible() || !layer::Intersects(child->GetDrawRect(), r)) {
                    continue;
                }
                // The child draws in its own coordinates: with r {100,100,200,200} and a child at
                // (80,90), relative is {20,10,120,110}.
                const Rect rect = child->GetRect();
                const Rect relative = layer::Offset(r, -rect.left, -rect.top);
                g.Save();
                g.Translate(static_cast<float>(rect.left), static_cast<float>(rect.top));
                child->Draw(g, &relative);
                g.Restore();
            }
            g.Restore();
        }
    }
    ++paintCount_;
    lastPainted_ = region;
    PresentRegion(region);
    SetPainting(true);
}

void CLayerDialog::PresentRegion(const std::vector<Rect>&) {}

void CLayerDialog::PlaceWindow(int, int) {}

// ---- slots, events, timers ----

void CLayerDialog::ForgetTree(CLayerWnd* element) {
    // Clears the element first and then recurses depth-first through each of its descendants.
    ForgetElement(element);
    for (CLayerWnd* child : element->Children()) {
        ForgetTree(child);
    }
}

// Each timer of the element is disarmed and erased, using the iterator erase returns so the loop
// stays valid.
void CLayerDialog::ForgetElement(CLayerWnd* element) {
    if (hovered_ == element) {
        hovered_ = nullptr;
    }
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->second == element) {
            DisarmTimer(it->first);
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

// Only the hover slot is cleared here; timers stay.
void CLayerDialog::ClearSlotsIn(CLayerWnd* subtree) {
    if (hovered_ && subtree->Contains(hovered_)) {
        hovered_ = nullptr;
    }
}

// Only the outermost scope deletes. The reset to 0 keeps an unmatched EndEvent from driving the
// depth below zero. Elements are deleted last-deferred first.
void CLayerDialog::EndEvent() {
    if (--eventDepth_ > 0) {
        return;
    }
    eventDepth_ = 0;
    while (!graveyard_.empty()) {
        CLayerWnd* element = graveyard_.back();
        graveyard_.pop_back();
        delete element;
    }
}

void CLayerDialog::DeferDelete(CLayerWnd* element) {
    graveyard_.push_back(element);
}

// With no loop or window, 0 is returned and nothing is stored. Ids count up from nextTimer_'s
// starting value, so 0 is never issued.
std::uintptr_t CLayerDialog::StartTimer(CLayerWnd* element, unsigned intervalMs) {
    if (!Loop() || !Window()) {
        return 0;
    }
    const std::uintptr_t id = nextTimer_++;
    timers_[id] = element;
    ArmTimer(id, intervalMs);
    return id;
}

// Only ids still known are disarmed.
void CLayerDialog::StopTimer(std::uintptr_t id) {
    if (timers_.erase(id)) {
        DisarmTimer(id);
    }
}

// A timer that fires after StopTimer or ForgetElement finds no entry and is ignored.
void CLayerDialog::FireTimer(std::uintptr_t id) {
    const auto it = timers_.find(id);
    if (it != timers_.end()) {
        it->second->OnTimer(id);
    }
}

void CLayerDialog::ArmTimer(std::uintptr_t, unsigned) {}
void CLayerDialog::DisarmTimer(std::uintptr_t) {}

// Null gives false; otherwise the pointer is only compared against the tree's elements, never
// dereferenced.
bool CLayerDialog::IsLiveElement(const void* element) const {
    return element && Contains(static_cast<const CLayerWnd*>(element));
}
