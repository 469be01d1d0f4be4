/*
 * Implements a slider or progress bar over an integer range. The setters validate their input and
 * throw CxSkinControlsException. SkinTrackGeometry, rebuilt on each use, maps between positions
 * and pixels, and StepTo is the one place where input changes the position, redrawing and then
 * notifying. Progress forms take no input and draw a fill in proportion to the position, with
 * optional text. Slider forms draw a bar filled up to the thumb's centre and a thumb taken from an
 * image or drawn as a rounded knob. Reported values divide the position by a power-of-ten scale.
 */
#include "ui/controls/CxSkinSlider.h"

#include <algorithm>
#include <cmath>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/IxSkinSliderListener.h"
#include "ui/controls/SkinDrawing.h"

namespace vk = platform::vk;

namespace {
constexpr std::uint32_t kBarColour = 0xFF505A64;
constexpr std::uint32_t kThumbColour = 0xFFF0F0F0;
constexpr std::uint32_t kThumbActiveColour = 0xFFFFFFFF;
constexpr std::uint32_t kThumbEdgeColour = 0xFF283038;
}  // namespace

CxSkinSlider::CxSkinSlider() {
    // DrawControl uses foreground_ for the progress text, which therefore starts white.
    foreground_ = 0xFFFFFFFF;
}

// ---- IxSkinSlider ----

void CxSkinSlider::SetForm(int form) {
    if (form < kHorizontal || form > kProgressVertical) {
        throw CxSkinControlsException(
            platform::Format(L"CxSkinSlider::SetForm: form is invalid (nForm={})!", form));
    }
    form_ = form;
    // Changing the form also cancels any drag in progress.
    dragging_ = false;
}

void CxSkinSlider::SetRange(int minimum, int maximum) {
    if (maximum <= minimum) {
        throw CxSkinControlsException(L"CxSkinSlider::SetRange: max <= min error, exchange them !");
    }
    min_ = minimum;
    max_ = maximum;
    // A narrowed range pulls the current position back inside instead of rejecting it.
    pos_ = std::clamp(pos_, min_, max_);
}

void CxSkinSlider::SetPos(int position, bool redraw) {
    if (position < min_ || position > max_) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinSlider::SetPos: position is out of range (nPos={}, range {}..{})!", position,
            min_, max_));
    }
    pos_ = position;
    if (redraw) {
        Redraw();
    }
}

void CxSkinSlider::SetValueScale(int scale) {
    int digits = 0;
    // Counts trailing zeros, then rebuilds 10^digits, so that only exact powers of ten pass. For
    // example, 1000 gives 3 digits, while 250 gives 1 digit and power 10 ≠ 250, so it throws. A
    // scale of 1 gives 0 digits and means no scaling.
    for (int s = scale; s > 1 && s % 10 == 0; s /= 10) {
        ++digits;
    }
    int power = 1;
    for (int i = 0; i < digits; ++i) {
        power *= 10;
    }
    if (scale < 1 || power != scale || digits > kMaxScaleDigits) {
        throw CxSkinControlsException(
            platform::Format(L"CxSkinSlider::SetValueScale: scale is invalid (nScale={})!", scale));
    }
    scale_ = scale;
    scaleDigits_ = digits;
}

void CxSkinSlider::SetSmallChange(int step) {
    if (step < 1) {
        throw CxSkinControlsException(
            platform::Format(L"CxSkinSlider::SetSmallChange: step is invalid (nStep={})!", step));
    }
    smallChange_ = step;
}

void CxSkinSlider::SetLargeChange(int step) {
    if (step < 1) {
        throw CxSkinControlsException(
            platform::Format(L"CxSkinSlider::SetLargeChange: step is invalid (nStep={})!", step));
    }
    largeChange_ = step;
}

void CxSkinSlider::SetSkinImage(int picture, const std::wstring& path) {
    if (picture < kBar || picture > kThumbDown) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinSlider::SetSkinImage: picture is invalid (nPicture={})!", picture));
    }
    if (path.empty()) {
        return;
    }
    pictures_[picture].reset();
    pictures_[picture] = CxSkinImageCache::Instance().Load(path);
    if (!pictures_[picture]) {
        throw CxSkinControlsException(L"CxSkinSlider::SetSkinImage: failed to load skin (" + path +
                                      L")!");
    }
}

void CxSkinSlider::SetMap(const std::wstring& bar, const std::wstring& filled,
                          const std::wstring& thumb) {
    auto& cache = CxSkinImageCache::Instance();
    // Both images are loaded and checked before anything is assigned, so a throw leaves the old
    // pictures in place. A thumb image is required only outside the progress forms.
    auto barPicture = bar.empty() ? nullptr : cache.Load(bar);
    auto thumbPicture = thumb.empty() ? nullptr : cache.Load(thumb);
    if (!IsProgress() && !thumbPicture) {
        throw CxSkinControlsException(L"CxSkinSlider::SetMap: thumb image is invalid!");
    }
    if (!barPicture) {
        throw CxSkinControlsException(L"CxSkinSlider::SetMap: bar image is invalid!");
    }
    pictures_[kBar] = barPicture;
    pictures_[kThumb] = thumbPicture;
    pictures_[kFilled] = filled.empty() ? nullptr : cache.Load(filled);
}

std::wstring CxSkinSlider::GetValueText() {
    // oneDecimal_ wins over the scale. For example, pos 1234 at scale 100 gives "12.3"; without
    // oneDecimal_ the scale's two digits give "12.34"; with no scaling the raw integer is shown.
    if (oneDecimal_) {
        return platform::Format(L"{:.1f}", ValueOf(pos_));
    }
    if (scale_ > 1) {
        return platform::Format(L"{:.{}f}", ValueOf(pos_), scaleDigits_);
    }
    return platform::Format(L"{}", pos_);
}

double CxSkinSlider::ValueOf(int position) const {
    return scale_ > 1 ? static_cast<double>(position) / scale_ : static_cast<double>(position);
}

// ---- control ----

CxSkinCtrl* CxSkinSlider::Clone() {
    auto* copy = new CxSkinSlider();
    CopyTo(copy);
    return copy;
}

void CxSkinSlider::CopyTo(CxSkinCtrl* other) {
    CxSkinCtrl::CopyTo(other);
    // Base fields are copied for any control, and slider fields only when the target is a slider.
    // The geometry, drag, hover and tooltip state are not copied.
    if (auto* slider = dynamic_cast<CxSkinSlider*>(other)) {
        slider->form_ = form_;
        slider->min_ = min_;
        slider->max_ = max_;
        slider->pos_ = pos_;
        slider->scale_ = scale_;
        slider->scaleDigits_ = scaleDigits_;
        slider->oneDecimal_ = oneDecimal_;
        slider->valueTip_ = valueTip_;
        slider->smallChange_ = smallChange_;
        slider->largeChange_ = largeChange_;
        std::copy(std::begin(pictures_), std::end(pictures_), std::begin(slider->pictures_));
        slider->filledColour_ = filledColour_;
        slider->listener_ = listener_;
    }
}

SkinTrackGeometry& CxSkinSlider::Geometry() {
    int thumb = 0;
    if (!IsProgress()) {
        const platform::Image* picture = pictures_[kThumb].get();
        // A slider's thumb length is the thumb image's size along the bar, or kDefaultThumb
        // without an image. Progress forms have no thumb, so the geometry uses the whole track.
        thumb = picture ? (IsVertical() ? picture->Height() : picture->Width()) : kDefaultThumb;
    }
    geometry_.SetRange(min_, max_);
    geometry_.SetLengths(IsVertical() ? height_ : width_, thumb);
    // Vertical forms run reversed, matching the fill that DrawBar draws up from the bottom edge.
    geometry_.SetReversed(IsVertical());
    return geometry_;
}

platform::Rect CxSkinSlider::ThumbRect() {
    if (IsProgress()) {
        return {};
    }
    SkinTrackGeometry& geo = Geometry();
    const int at = geo.ThumbOffset(pos_);
    if (IsVertical()) {
        return {0, at, width_, at + geo.ThumbLength()};
    }
    return {at, 0, at + geo.ThumbLength(), height_};
}

void CxSkinSlider::Notify(int flag) {
    if (valueTip_) {
        tooltip_ = GetValueText();
        // When the value tip is on, its text is refreshed on each change, before the listener is
        // told.
        RegisterTooltip(tooltip_);
    }
    if (IxSkinSliderListener* listener = listener_) {
        const std::wstring name = GetName();
        listener->OnPosChanged(name, ValueOf(pos_), flag);
    }
}

bool CxSkinSlider::StepTo(int position, int flag) {
    // Unlike SetPos, this clamps instead of throwing. An unchanged position returns false with no
    // redraw and no notification.
    const int target = std::clamp(position, min_, max_);
    if (target == pos_) {
        return false;
    }
    pos_ = target;
    Redraw();
    Notify(flag);
    return true;
}

void CxSkinSlider::LButtonDown(std::uint32_t flags, int x, int y) {
    if (IsProgress() || !IsEnabledThroughAncestors()) {
        return;
    }
    CxSkinCtrl::LButtonDown(flags, x, y);
    const platform::Rect thumb = ThumbRect();
    const int pixel = Along(x, y);
    const int thumbStart = IsVertical() ? thumb.top : thumb.left;
    // Any press starts a drag, whether it landed on the thumb or on the track.
    dragging_ = true;
    moved_ = false;
    if (thumb.Contains({x, y})) {
        grab_ = pixel - thumbStart;
    } else {
        // A press on the track moves the thumb's centre there.
        grab_ = Geometry().ThumbLength() / 2;
        // The press on the track counts as a move, so a release without further dragging still
        // sends the final report.
        moved_ = StepTo(Geometry().PositionAtCentre(pixel), IxSkinSliderListener::kFlagTracking);
    }
    Redraw();
}

void CxSkinSlider::MouseMove(std::uint32_t, int x, int y) {
    if (!dragging_) {
        const bool over = ThumbRect().Contains({x, y});
        if (over != thumbOver_) {
            thumbOver_ = over;
            Redraw();
        }
        ApplyCursor(true);
        return;
    }
    // Subtracting grab_ gives the thumb's leading edge, which the geometry maps back to a
    // position.
    const int candidate = Geometry().PositionAtOffset(Along(x, y) - grab_);
    if (candidate == pos_) {
        return;
    }
    if (IxSkinSliderListener* listener = listener_) {
        const std::wstring name = GetName();
        // A listener answering 0 vetoes this step only; later moves are tried again.
        if (listener->CanChange(name, candidate) == 0) {
            return;
        }
    }
    // StepTo runs before the ||, so it is never skipped, and moved_ stays true once any step
    // changed the position.
    moved_ = StepTo(candidate, IxSkinSliderListener::kFlagTracking) || moved_;
}

void CxSkinSlider::LButtonUp(std::uint32_t, int, int) {
    if (!dragging_) {
        return;
    }
    dragging_ = false;
    Redraw();
    // Each tracking report during the drag is followed by exactly one final report.
    if (moved_) {
        moved_ = false;
        Notify(IxSkinSliderListener::kFlagFinal);
    }
}

void CxSkinSlider::MouseLeave() {
    CxSkinCtrl::MouseLeave();
    if (thumbOver_) {
        thumbOver_ = false;
        Redraw();
    }
    ApplyCursor(false);
}

bool CxSkinSlider::MouseWheel(std::uint32_t, int delta, int, int) {
    if (IsProgress() || !IsEnabledThroughAncestors() || delta == 0) {
        return false;
    }
    // A positive delta raises the position by one small change per event, whatever the delta's
    // size.
    StepTo(pos_ + (delta > 0 ? smallChange_ : -smallChange_), IxSkinSliderListener::kFlagFinal);
    return true;
}

void CxSkinSlider::KeyDown(std::uint32_t key, std::uint32_t, std::uint32_t) {
    if (IsProgress() || !IsEnabledThroughAncestors()) {
        return;
    }
    const int flag = IxSkinSliderListener::kFlagFinal;
    // Right, Up and Prior raise the position; Left, Down and Next lower it; Home and End jump to
    // the ends. With no drag involved, each step reports final at once.
    switch (key) {
        case vk::kRight:
        case vk::kUp:
            StepTo(pos_ + smallChange_, flag);
            break;
        case vk::kLeft:
        case vk::kDown:
            StepTo(pos_ - smallChange_, flag);
            break;
        case vk::kPrior:
            StepTo(pos_ + largeChange_, flag);
            break;
        case vk::kNext:
            StepTo(pos_ - largeChange_, flag);
            break;
        case vk::kHome:
            StepTo(min_, flag);
            break;
        case vk::kEnd:
            StepTo(max_, flag);
            break;
        default:
            break;
    }
}

// ---- drawing ----

void CxSkinSlider::DrawBar(platform::Graphics& g, const platform::RectF& whole, int fill) {
    const float opacity = IsEnabledThroughAncestors() ? Opacity() : Opacity() * 0.4f;
    const bool vertical = IsVertical();
    platform::RectF filled = whole;
    if (vertical) {
        // A vertical fill grows up from the bottom edge; for example, a bar 100 px tall with fill
        // 30 fills y 70..100.
        filled.y = whole.y + whole.height - static_cast<float>(fill);
        filled.height = static_cast<float>(fill);
    } else {
        filled.width = static_cast<float>(fill);
    }
    if (pictures_[kBar]) {
        skin_draw::DrawThreePart(g, pictures_[kBar]->Frame(0), whole, vertical, opacity);
    } else {
        g.FillRect(whole, platform::Brush::Solid(skin_draw::WithOpacity(kBarColour, opacity)));
    }
    if (fill <= 0) {
        return;
    }
    // The filled image or colour covers the whole bar and is clipped to the filled part, so a
    // three-part image keeps its ends instead of being squeezed into the fill.
    g.Save();
    g.ClipRect(filled);
    if (pictures_[kFilled]) {
        skin_draw::DrawThreePart(g, pictures_[kFilled]->Frame(0), whole, vertical, opacity);
    } else {
        g.FillRect(whole, platform::Brush::Solid(skin_draw::WithOpacity(filledColour_, opacity)));
    }
    g.Restore();
}

void CxSkinSlider::DrawControl(platform::Graphics& g) {
    const auto w = static_cast<float>(width_);
    const auto h = static_cast<float>(height_);
    const bool vertical = IsVertical();
    SkinTrackGeometry& geo = Geometry();
    const int thumbAt = geo.ThumbOffset(pos_);
    // The filled part reaches the thumb's centre (the whole bar at the maximum).
    int fill = 0;
    if (IsProgress()) {
        const long long span = static_cast<long long>(max_) - min_;
        // Fill is proportional to the position: range 0..200, pos 50 and track 300 give 50 × 300 /
        // 200 = 75 px. The long long keeps the product from overflowing.
        fill = static_cast<int>(static_cast<long long>(pos_ - min_) * geo.TrackLength() / span);
    } else {
        // Vertically the fill is measured from the bottom; for example, track 200, thumb offset 80
        // and thumb 20 give 200 − 80 − 10 = 110 px.
        fill = vertical ? geo.TrackLength() - thumbAt - geo.ThumbLength() / 2
                        : thumbAt + geo.ThumbLength() / 2;
    }
    platform::RectF bar{0, 0, w, h};
    if (!pictures_[kBar] && !IsProgress()) {
        // A thin bar through the middle, under the thumb.
        bar = vertical ? platform::RectF{(w - kDefaultBar) / 2, 0, kDefaultBar, h}
                       : platform::RectF{0, (h - kDefaultBar) / 2, w, kDefaultBar};
    } else if (pictures_[kBar] && !IsProgress()) {
        // A bar image keeps its own thickness, centred across the control, and stretches along it.
        const auto ph = static_cast<float>(pictures_[kBar]->Height());
        const auto pw = static_cast<float>(pictures_[kBar]->Width());
        bar = vertical ? platform::RectF{(w - pw) / 2, 0, pw, h}
                       : platform::RectF{0, (h - ph) / 2, w, ph};
    }
    DrawBar(g, bar, fill);
    if (IsProgress()) {
        if (!text_.empty()) {
            DrawControlText(g, text_, {0, 0, w, h},
                            IsEnabledThroughAncestors() ? foreground_ : foregroundDisabled_, false);
        }
        return;
    }
    const platform::Rect thumb = ThumbRect();
    const float opacity = IsEnabledThroughAncestors() ? Opacity() : Opacity() * 0.4f;
    const platform::Image* picture = pictures_[kThumb].get();
    if (dragging_ && pictures_[kThumbDown]) {
        picture = pictures_[kThumbDown].get();
    } else if (thumbOver_ && pictures_[kThumbOver]) {
        picture = pictures_[kThumbOver].get();
    }
    if (picture) {
        // The thumb image is centred across the bar at the thumb's offset along it, with its own
        // size.
        const float x = vertical ? (w - static_cast<float>(picture->Width())) / 2
                                 : static_cast<float>(thumb.left);
        const float y = vertical ? static_cast<float>(thumb.top)
                                 : (h - static_cast<float>(picture->Height())) / 2;
        g.DrawImage(picture->Frame(0), x, y, opacity);
        return;
    }
    // The knob is inset by half a pixel and shrunk by one, so the 1 px edge stroke stays within
    // the thumb rectangle.
    const platform::RectF knob{
        static_cast<float>(thumb.left) + 0.5f, static_cast<float>(thumb.top) + 0.5f,
        static_cast<float>(thumb.Width()) - 1, static_cast<float>(thumb.Height()) - 1};
    platform::Path path;
    path.AddRoundedRect(knob, 3);
    const std::uint32_t face = (dragging_ || thumbOver_) ? kThumbActiveColour : kThumbColour;
    g.FillPath(path, platform::Brush::Solid(skin_draw::WithOpacity(face, opacity)));
    g.DrawPath(path, {skin_draw::WithOpacity(kThumbEdgeColour, opacity), 1});
}
