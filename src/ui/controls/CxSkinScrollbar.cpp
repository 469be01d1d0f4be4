/*
 * Implements a scroll bar whose position runs from min_ to GetMaxPos, that is, max_ minus one
 * page. The setters validate their input and throw CxSkinControlsException. Geometry rebuilds the
 * shared SkinTrackGeometry from the current size and range on every use, and ThumbRect, dragging
 * and drawing all read it. Changes made by input go through MoveTo, which clamps, redraws and
 * reports. A drag reports each step as tracking and ends with one final report on release.
 */
#include "ui/controls/CxSkinScrollbar.h"

#include <algorithm>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/IxSkinScrollbarListener.h"
#include "ui/controls/LayerGeometry.h"
#include "ui/controls/SkinDrawing.h"

namespace {
constexpr std::uint32_t kTrackColour = 0x40FFFFFF;
constexpr std::uint32_t kThumbColour = 0xA0D0D8E0;
constexpr std::uint32_t kThumbActiveColour = 0xE0FFFFFF;
}  // namespace

CxSkinScrollbar::CxSkinScrollbar() = default;

void CxSkinScrollbar::SetRange(int minimum, int maximum) {
    if (maximum <= minimum) {
        throw CxSkinControlsException(
            L"CxSkinScrollbar::SetRange: max <= min error, exchange them !");
    }
    min_ = minimum;
    max_ = maximum;
    // Narrowing the range, like growing the page, pulls a position that is now too large back
    // inside.
    pos_ = std::clamp(pos_, min_, GetMaxPos());
}

void CxSkinScrollbar::SetPageSize(int page) {
    if (page < 0) {
        throw CxSkinControlsException(
            platform::Format(L"CxSkinScrollbar::SetPageSize: page is invalid (nPage={})!", page));
    }
    page_ = page;
    pos_ = std::clamp(pos_, min_, GetMaxPos());
}

void CxSkinScrollbar::SetLineSize(int line) {
    if (line < 1) {
        throw CxSkinControlsException(
            platform::Format(L"CxSkinScrollbar::SetLineSize: line is invalid (nLine={})!", line));
    }
    line_ = line;
}

int CxSkinScrollbar::GetMaxPos() {
    // The largest position leaves one page before max_; for example, range 0..100 with page 10
    // gives 90. A page wider than the range gives min_, so the bar cannot scroll.
    return std::max(min_, max_ - page_);
}

void CxSkinScrollbar::SetPos(int position, bool redraw) {
    if (position < min_ || position > GetMaxPos()) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinScrollbar::SetPos: position is out of range (nPos={}, range {}..{})!", position,
            min_, GetMaxPos()));
    }
    pos_ = position;
    if (redraw) {
        Redraw();
    }
}

void CxSkinScrollbar::SetSkinImage(int picture, const std::wstring& path) {
    if (picture < kBackground || picture > kThumbDown) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinScrollbar::SetSkinImage: picture is invalid (nPicture={})!", picture));
    }
    if (path.empty()) {
        return;
    }
    // The image is replaced only when a path is given; an empty path keeps the current one.
    pictures_[picture].reset();
    pictures_[picture] = CxSkinImageCache::Instance().Load(path);
    if (!pictures_[picture]) {
        throw CxSkinControlsException(L"CxSkinScrollbar::SetSkinImage: failed to load skin (" +
                                      path + L")!");
    }
}

CxSkinCtrl* CxSkinScrollbar::Clone() {
    auto* copy = new CxSkinScrollbar();
    CopyTo(copy);
    copy->vertical_ = vertical_;
    copy->min_ = min_;
    copy->max_ = max_;
    copy->page_ = page_;
    copy->line_ = line_;
    copy->pos_ = pos_;
    std::copy(std::begin(pictures_), std::end(pictures_), std::begin(copy->pictures_));
    copy->listener_ = listener_;
    return copy;
}

SkinTrackGeometry& CxSkinScrollbar::Geometry() {
    const int track = vertical_ ? height_ : width_;
    // The difference is widened to long long so that max − min cannot overflow int.
    const long long span = static_cast<long long>(max_) - min_;
    // The thumb shows the page's share of the range.
    int thumb = span > 0 ? static_cast<int>(static_cast<long long>(track) * page_ / span) : track;
    // For example, track 200, page 10 and range 0..100 give 200 × 10 / 100 = 20 px, which stays
    // above kMinThumb (16). A track shorter than 16 px caps the minimum at the track itself.
    thumb = std::clamp(thumb, std::min(kMinThumb, track), track);
    geometry_.SetRange(min_, GetMaxPos());
    geometry_.SetLengths(track, thumb);
    return geometry_;
}

platform::Rect CxSkinScrollbar::ThumbRect() {
    SkinTrackGeometry& geo = Geometry();
    const int at = geo.ThumbOffset(pos_);
    if (vertical_) {
        return {0, at, width_, at + geo.ThumbLength()};
    }
    return {at, 0, at + geo.ThumbLength(), height_};
}

bool CxSkinScrollbar::MoveTo(int position, int flag) {
    // Unlike SetPos, this clamps instead of throwing. An unchanged position neither redraws nor
    // notifies, and returns false.
    const int target = std::clamp(position, min_, GetMaxPos());
    if (target == pos_) {
        return false;
    }
    pos_ = target;
    Redraw();
    if (IxSkinScrollbarListener* listener = listener_) {
        const std::wstring name = GetName();
        listener->OnScrollPosChanged(name, pos_, flag);
    }
    return true;
}

bool CxSkinScrollbar::ScrollBy(int delta) {
    return MoveTo(pos_ + delta, IxSkinScrollbarListener::kFlagFinal);
}

void CxSkinScrollbar::LButtonDown(std::uint32_t flags, int x, int y) {
    if (!IsEnabledThroughAncestors()) {
        return;
    }
    CxSkinCtrl::LButtonDown(flags, x, y);
    const platform::Rect thumb = ThumbRect();
    const int pixel = vertical_ ? y : x;
    const int start = vertical_ ? thumb.top : thumb.left;
    if (thumb.Contains({x, y})) {
        dragging_ = true;
        moved_ = false;
        // grab_ is the distance from the thumb's leading edge to the press, so a drag keeps that
        // same point of the thumb under the pointer.
        grab_ = pixel - start;
        Redraw();
        return;
    }
    // A press on the track pages towards it (at least one line).
    const int step = std::max(page_, line_);
    ScrollBy(pixel < start ? -step : step);
}

void CxSkinScrollbar::MouseMove(std::uint32_t, int x, int y) {
    if (!dragging_) {
        const bool over = ThumbRect().Contains({x, y});
        if (over != thumbOver_) {
            thumbOver_ = over;
            Redraw();
        }
        return;
    }
    // Subtracting grab_ gives the thumb's leading edge, which the geometry maps back to a
    // position.
    const int candidate = Geometry().PositionAtOffset((vertical_ ? y : x) - grab_);
    if (candidate == pos_) {
        return;
    }
    if (IxSkinScrollbarListener* listener = listener_) {
        const std::wstring name = GetName();
        // A listener answering 0 vetoes this step only; the thumb stays where it is, and later
        // moves are tried again.
        if (listener->CanScrollChange(name, candidate) == 0) {
            return;
        }
    }
    // MoveTo is evaluated before the ||, so it always runs. moved_ stays true once any step of the
    // drag changed the position.
    moved_ = MoveTo(candidate, IxSkinScrollbarListener::kFlagTracking) || moved_;
}

void CxSkinScrollbar::LButtonUp(std::uint32_t, int, int) {
    // Only a release that ends a thumb drag acts; a press on the track has already reported
    // through ScrollBy.
    if (!dragging_) {
        return;
    }
    dragging_ = false;
    Redraw();
    // The release sends one final report, and only if the drag actually moved the position.
    if (moved_ && listener_) {
        moved_ = false;
        IxSkinScrollbarListener* listener = listener_;
        const std::wstring name = GetName();
        listener->OnScrollPosChanged(name, pos_, IxSkinScrollbarListener::kFlagFinal);
    }
}

void CxSkinScrollbar::MouseLeave() {
    CxSkinCtrl::MouseLeave();
    if (thumbOver_) {
        thumbOver_ = false;
        Redraw();
    }
}

bool CxSkinScrollbar::MouseWheel(std::uint32_t, int delta, int, int) {
    if (!IsEnabledThroughAncestors() || delta == 0) {
        return false;
    }
    const int lines = kWheelLines * line_;
    ScrollBy(delta > 0 ? -lines : lines);
    return true;
}

void CxSkinScrollbar::DrawControl(platform::Graphics& g) {
    const auto w = static_cast<float>(width_);
    const auto h = static_cast<float>(height_);
    // A disabled bar is drawn at 40% of the control's opacity.
    const float opacity = IsEnabledThroughAncestors() ? Opacity() : Opacity() * 0.4f;
    if (pictures_[kBackground]) {
        skin_draw::DrawThreePart(g, pictures_[kBackground]->Frame(0), {0, 0, w, h}, vertical_,
                                 opacity);
    } else {
        g.FillRect({0, 0, w, h},
                   platform::Brush::Solid(skin_draw::WithOpacity(kTrackColour, opacity)));
    }
    const platform::Rect thumb = ThumbRect();
    const platform::RectF area = layer::ToRectF(thumb);
    const platform::Image* picture = pictures_[kThumb].get();
    // The pressed image takes priority over the hover image. Each falls back to the plain thumb
    // image when missing.
    if (dragging_ && pictures_[kThumbDown]) {
        picture = pictures_[kThumbDown].get();
    } else if (thumbOver_ && pictures_[kThumbOver]) {
        picture = pictures_[kThumbOver].get();
    }
    if (picture) {
        skin_draw::DrawThreePart(g, picture->Frame(0), area, vertical_, opacity);
        return;
    }
    // Without any thumb image, the thumb is a rounded rectangle inset 2 px on every side, with 3
    // px corners.
    platform::Path path;
    path.AddRoundedRect({area.x + 2, area.y + 2, area.width - 4, area.height - 4}, 3);
    const std::uint32_t face = (dragging_ || thumbOver_) ? kThumbActiveColour : kThumbColour;
    g.FillPath(path, platform::Brush::Solid(skin_draw::WithOpacity(face, opacity)));
}
