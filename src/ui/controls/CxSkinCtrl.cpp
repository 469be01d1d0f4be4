/*
 * Gives skinned controls their shared behaviour. Geometry is kept as left, top, width and height
 * plus a transform (rotation, scale and skew about an origin). The bounding box bounds_ is derived
 * from them and used for hit testing and invalidation. Text is measured and drawn through one
 * reused layout, tooltips are registered with the host dialog, and text can be replaced through a
 * language lookup. Culture and language settings live in function-local statics shared by every
 * control. Draw sets up the graphics state and then calls the virtual DrawControl that subclasses
 * override. Any change to size or transform goes through RecomputeBounds, so hits and redraws
 * cover the drawn area.
 */
#include "ui/controls/CxSkinCtrl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CxSkinToolTip.h"
#include "ui/controls/IxSkinLanguage.h"
#include "ui/controls/LayerGeometry.h"
#include "ui/controls/SkinDrawing.h"

using platform::Rect;

namespace {

// The function-local static is built on first use, so it exists before any control touches it.
std::wstring& Culture() {
    static std::wstring culture;
    return culture;
}

IxSkinLanguage*& Language() {
    static IxSkinLanguage* language = nullptr;
    return language;
}

platform::CursorKind CursorForIdentifier(int identifier) {
    // The system cursor set's identifiers.
    switch (identifier) {
        case 32513:
            return platform::CursorKind::IBeam;
        case 32514:
        case 32650:
            return platform::CursorKind::Wait;
        case 32515:
            return platform::CursorKind::Cross;
        case 32516:
            return platform::CursorKind::UpArrow;
        case 32644:
            return platform::CursorKind::SizeWE;
        case 32645:
            return platform::CursorKind::SizeNS;
        case 32646:
            return platform::CursorKind::SizeAll;
        case 32648:
            return platform::CursorKind::No;
        case 32649:
            return platform::CursorKind::Hand;
        default:
            return platform::CursorKind::Arrow;
    }
}

}  // namespace

void CxSkinCtrl::SetUiCulture(const std::wstring& culture) {
    Culture() = culture;
}

// Computed once, on the first call, which is the first control constructed. A culture starting
// with "zh" picks the platform's Chinese face; anything else, an unset culture included, picks
// Arial. SetUiCulture after that point no longer changes the family.
const std::wstring& CxSkinCtrl::DefaultFontFamily() {
    static const std::wstring family = Culture().rfind(L"zh", 0) == 0
                                           ? std::wstring(platform::kChineseDefaultFace)
                                           : std::wstring(L"Arial");
    return family;
}

void CxSkinCtrl::SetLanguage(IxSkinLanguage* language) {
    Language() = language;
}

CxSkinCtrl::CxSkinCtrl() : fontFamily_(DefaultFontFamily()) {}

CxSkinCtrl::~CxSkinCtrl() = default;

// Re-creates the element from its stored logical rect, parent element and id.
int CxSkinCtrl::Create() {
    return Create(LogicalRect(), ParentElement(), ObjectId());
}

// Geometry is stored even if the base creation then fails and 0 is returned. On success the bounds
// are computed and the tooltip registered, and then OnCreated lets subclasses build their
// children.
int CxSkinCtrl::Create(const Rect& rect, CLayerWnd* parent, int id) {
    left_ = rect.left;
    top_ = rect.top;
    width_ = rect.Width();
    height_ = rect.Height();
    if (!CLayerWnd::Create(rect, parent, id)) {
        return 0;
    }
    RecomputeBounds();
    if (!tooltip_.empty()) {
        RegisterTooltip(tooltip_);
    }
    OnCreated();
    return 1;
}

// Copies the host back buffer's area under the control, at its offset in the root, into a surface
// the size of the control. Without a valid back buffer any earlier copy is kept.
void CxSkinCtrl::CaptureBackground(const platform::Graphics*) {
    // The pixels under the control are those of the host's back buffer.
    CLayerDialog* host = Host();
    if (!host || !host->BackBuffer().Valid()) {
        return;
    }
    const platform::Point at = OffsetInRoot();
    ownBackground_ = std::make_unique<platform::Surface>(width_, height_);
    platform::Graphics g(*ownBackground_);
    g.DrawImage(host->BackBuffer(), {0, 0, static_cast<float>(width_), static_cast<float>(height_)},
                {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(width_),
                 static_cast<float>(height_)});
}

void CxSkinCtrl::Refresh() {
    if (IsTransformed()) {
        RecomputeBounds();
    }
    // Registers the tooltip again, or removes it when the text is empty.
    RegisterTooltip(tooltip_);
}

// The comparison is exact: only a changed angle recomputes bounds.
void CxSkinCtrl::SetRotation(double degrees) {
    if (degrees != rotation_) {
        rotation_ = degrees;
        RecomputeBounds();
    }
}

void CxSkinCtrl::SetScale(double x, double y) {
    // A change within kScaleEpsilon on both axes is ignored, and the old scale and bounds stay.
    if (std::abs(x - scaleX_) > kScaleEpsilon || std::abs(y - scaleY_) > kScaleEpsilon) {
        scaleX_ = x;
        scaleY_ = y;
        RecomputeBounds();
    }
}

void CxSkinCtrl::SetScaleX(double x) {
    SetScale(x, scaleY_);
}

void CxSkinCtrl::SetScaleY(double y) {
    SetScale(scaleX_, y);
}

void CxSkinCtrl::SetSkew(double x, double y) {
    // Skew and origin recompute bounds on every call, even when the values are unchanged.
    skewX_ = x;
    skewY_ = y;
    RecomputeBounds();
}

void CxSkinCtrl::SetTransformOrigin(double x, double y) {
    originX_ = x;
    originY_ = y;
    RecomputeBounds();
}

void CxSkinCtrl::SetBackgroundColor(std::uint32_t argb) {
    background_ = argb;
    hasBackground_ = true;
}

void CxSkinCtrl::SetFontSize(double size) {
    // Sizes from 0 to 200 inclusive are accepted. The message shows the size truncated to an int,
    // so 200.5 is reported as 200.
    if (size < 0 || size > 200) {
        throw CxSkinControlsException(
            platform::Format(L"CxSkinCtrl::SetFontSize: font size is invalid (nFontSize={})!",
                             static_cast<int>(size)));
    }
    fontSize_ = size;
}

void CxSkinCtrl::SetCursor(int identifier, bool /*system*/) {
    // Program resources hold no cursors of their own on this system: any
    // identifier outside the system set shows the arrow.
    cursor_ = CursorForIdentifier(identifier);
}

void CxSkinCtrl::Enable(bool enabled, bool redraw) {
    // Disabling also restores the arrow cursor if this control had set its own.
    SetEnabledSelf(enabled);
    if (!enabled) {
        ApplyCursor(false);
    }
    if (redraw) {
        Invalidate(false);
    }
}

void CxSkinCtrl::SetClipAngle(int angle) {
    clipAngle_ = angle;
    // A negative angle, or one at or above kClipRemoved, removes the clip. The path is built from
    // the current size, so SetRect rebuilds it after a resize.
    if (angle >= kClipRemoved || angle < 0) {
        clipPath_.reset();
        return;
    }
    // A rounded outline whose corner radius is the angle value in pixels.
    clipPath_ = std::make_unique<platform::Path>();
    clipPath_->AddRoundedRect({0, 0, static_cast<float>(width_), static_cast<float>(height_)},
                              static_cast<float>(angle));
}

// ---- control operations ----

void CxSkinCtrl::Invalidate(bool erase) {
    // bounds_ is in the same coordinates as GetRect; moving it by the element's own origin makes
    // it local. Bounds (10,20)-(60,50) with the rect at (10,20) become (0,0)-(50,30). Without a
    // parent nothing is invalidated.
    if (!Parent()) {
        return;
    }
    const Rect own = layer::Offset(bounds_, -GetRect().left, -GetRect().top);
    InvalidateRect(&own, erase);
}

// A null target is ignored. The copy gets no bounds, clip path or creation, so it needs Create
// before it can be hit or shown.
void CxSkinCtrl::CopyTo(CxSkinCtrl* other) {
    if (!other) {
        return;
    }
    other->left_ = left_;
    other->top_ = top_;
    other->width_ = width_;
    other->height_ = height_;
    other->SetParent(ParentObject());
    other->SetName(GetName());
    other->text_ = text_;
    other->foreground_ = foreground_;
    other->fontSize_ = fontSize_;
    other->fontFamily_ = fontFamily_;
    other->fontStyle_ = fontStyle_;
    other->textAlignment_ = textAlignment_;
    other->lineAlignment_ = lineAlignment_;
    other->trimming_ = trimming_;
    other->rotation_ = rotation_;
    other->scaleX_ = scaleX_;
    other->scaleY_ = scaleY_;
    other->skewX_ = skewX_;
    other->skewY_ = skewY_;
    other->originX_ = originX_;
    other->originY_ = originY_;
    other->tooltip_ = tooltip_;
    other->cursor_ = cursor_;
}

void CxSkinCtrl::RefreshLanguage(bool redraw) {
    // Children are refreshed before this control.
    const std::vector<CLayerWnd*> children = Children();
    for (CLayerWnd* child : children) {
        if (auto* control = dynamic_cast<CxSkinCtrl*>(child)) {
            control->RefreshLanguage(redraw);
        }
    }
    IxSkinLanguage* language = Language();
    if (!language) {
        return;
    }
    std::wstring text;
    // The first successful lookup keeps the untranslated text as the key, so later language
    // switches look up the original rather than the translation. Text "Open" translated to
    // "Ouvrir" stores "Open" in languageKey_, and the next switch looks up "Open" again. Text is
    // looked up only when textFromKey_ is set; the tooltip is looked up whenever it is non-empty.
    if (textFromKey_ && language->Lookup(languageKey_.empty() ? text_ : languageKey_, text)) {
        if (languageKey_.empty()) {
            languageKey_ = text_;
        }
        text_ = text;
        if (redraw) {
            Invalidate(false);
        }
    }
    if (!tooltip_.empty() && language->Lookup(tooltipKey_.empty() ? tooltip_ : tooltipKey_, text)) {
        if (tooltipKey_.empty()) {
            tooltipKey_ = tooltip_;
        }
        tooltip_ = text;
        RegisterTooltip(tooltip_);
    }
}

int CxSkinCtrl::SetProperty(const std::wstring&, const std::wstring&) {
    return 0;
}

void CxSkinCtrl::SizeToText() {
    // Measures with a zero box width and rounds up while keeping left and top, so 37.2 x 14.6
    // becomes 38 x 15.
    const platform::SizeF size = MeasureText(GetText(), 0);
    width_ = static_cast<int>(std::ceil(size.width));
    height_ = static_cast<int>(std::ceil(size.height));
    SetRect(LogicalRect(), false);
}

void CxSkinCtrl::SetRect(const Rect& rect, bool redraw) {
    // Invalidates the old area before the move and the new one after, so both are repainted.
    if (redraw) {
        Invalidate(false);
    }
    left_ = rect.left;
    top_ = rect.top;
    width_ = rect.Width();
    height_ = rect.Height();
    MoveTo(rect);
    RecomputeBounds();
    // A clip path is rebuilt to match the new size.
    if (clipPath_) {
        SetClipAngle(clipAngle_);
    }
    if (redraw) {
        Invalidate(false);
    }
}

void CxSkinCtrl::ApplyCursor(bool own) {
    CLayerDialog* host = Host();
    if (!host) {
        return;
    }
    // Only a non-arrow cursor is pushed to the host window, and the arrow is restored only if this
    // control pushed a cursor, so controls with the default cursor leave other cursors alone.
    if (own && cursor_ != platform::CursorKind::Arrow) {
        host->SetWindowCursor(cursor_);
        cursorApplied_ = true;
    } else if (!own && cursorApplied_) {
        host->SetWindowCursor(platform::CursorKind::Arrow);
        cursorApplied_ = false;
    }
}

// ---- element ----

bool CxSkinCtrl::IsTransformed() const {
    // Scale and skew within kScaleEpsilon of identity count as no transform.
    return rotation_ > 0 || std::abs(scaleX_ - 1) > kScaleEpsilon ||
           std::abs(scaleY_ - 1) > kScaleEpsilon || std::abs(skewX_) > kScaleEpsilon ||
           std::abs(skewY_) > kScaleEpsilon;
}

namespace {

// A point of the control (relative to the transform origin) as drawn:
// shear, then scale, then rotation, in drawing order.
platform::PointF TransformPoint(double x, double y, double rotation, double sx, double sy,
                                double kx, double ky) {
    // Shear with the matrix [1 kx; ky 1], then scale per axis, then rotate by the angle in
    // degrees. (10,0) rotated 90 degrees with no shear or scale maps to (0,10).
    const double shearedX = x + kx * y;
    const double shearedY = ky * x + y;
    const double scaledX = shearedX * sx;
    const double scaledY = shearedY * sy;
    const double a = rotation * M_PI / 180.0;
    return {static_cast<float>(scaledX * std::cos(a) - scaledY * std::sin(a)),
            static_cast<float>(scaledX * std::sin(a) + scaledY * std::cos(a))};
}

}  // namespace

// Without a transform the bounds equal the logical rect.
void CxSkinCtrl::RecomputeBounds() {
    const Rect logical = LogicalRect();
    if (!IsTransformed()) {
        bounds_ = logical;
        return;
    }
    // The origin is given as fractions of width and height. The four corners are transformed about
    // it, and their enclosing box is floored and ceiled to whole pixels. A 100x50 control at (0,0)
    // with origin (0.5,0.5), rotated 90 degrees, has corners relative to (50,25) spanning x
    // -25..25 and y -50..50, so its bounds are (25,-25)-(75,75).
    const double ox = originX_ * width_, oy = originY_ * height_;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    const std::array<std::array<double, 2>, 4> corners{
        {{0, 0}, {double(width_), 0}, {0, double(height_)}, {double(width_), double(height_)}}};
    for (const auto& c : corners) {
        const platform::PointF p =
            TransformPoint(c[0] - ox, c[1] - oy, rotation_, scaleX_, scaleY_, skewX_, skewY_);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double cx = left_ + ox, cy = top_ + oy;
    bounds_ = {static_cast<int>(std::floor(cx + minX)), static_cast<int>(std::floor(cy + minY)),
               static_cast<int>(std::ceil(cx + maxX)), static_cast<int>(std::ceil(cy + maxY))};
}

bool CxSkinCtrl::HitTest(int x, int y) const {
    // A frozen control takes no hits; x and y are in the same coordinates as bounds_.
    return !frozen_ && bounds_.Contains({x, y});
}

bool CxSkinCtrl::ContainsLocal(int x, int y) const {
    const Rect r = GetRect();
    // The local point is shifted by the element's origin into bounds_ coordinates. A transformed
    // control therefore hits across its whole enclosing box, not only its drawn shape.
    return bounds_.Contains({x + r.left, y + r.top});
}

float CxSkinCtrl::Opacity() const {
    return skin_draw::OpacityForTransparency(transparency_);
}

void CxSkinCtrl::Draw(platform::Graphics& g, const Rect* /*clip*/) {
    // A hidden control, or a transparency of 100 or more, draws nothing.
    if (!IsVisible() || transparency_ >= 100) {
        return;
    }
    // Save and Restore bracket every state change, so this control's transform and clip do not
    // reach the next thing drawn.
    g.Save();
    // Bilinear per paint: the drawing layer's high-quality filter costs
    // milliseconds per scaled picture, too much for a frame. The composed
    // background, drawn once, uses it.
    g.SetInterpolation(platform::Interpolation::Bilinear);
    g.SetSmoothing(antiAlias_ ? platform::Smoothing::AntiAlias : platform::Smoothing::None);
    if (IsTransformed()) {
        const auto ox = static_cast<float>(originX_ * width_);
        const auto oy = static_cast<float>(originY_ * height_);
        // The transform turns about the origin: translate to it, rotate, scale, then translate
        // back.
        g.Translate(ox, oy);
        g.Rotate(static_cast<float>(rotation_));
        g.Scale(static_cast<float>(scaleX_), static_cast<float>(scaleY_));
        g.Translate(-ox, -oy);
    }
    if (clipPath_) {
        g.ClipPath(*clipPath_);
    }
    if (hasBackground_) {
        g.FillRect({0, 0, static_cast<float>(width_), static_cast<float>(height_)},
                   platform::Brush::Solid(skin_draw::WithOpacity(background_, Opacity())));
    }
    DrawControl(g);
    g.Restore();
}

void CxSkinCtrl::DrawControl(platform::Graphics& g) {
    // The default look draws the whole text in the control's box, in the disabled colour when the
    // control or any ancestor is disabled.
    if (!text_.empty()) {
        DrawControlText(g, text_, {0, 0, static_cast<float>(width_), static_cast<float>(height_)},
                        IsEnabledThroughAncestors() ? foreground_ : foregroundDisabled_,
                        textLighting_);
    }
}

void CxSkinCtrl::LButtonDown(std::uint32_t, int, int) {
    // The root's capture element is set to this control for the mouse events that follow the
    // press.
    SetFocus();
    if (CLayerWnd* root = Root()) {
        root->SetCaptureElement(this);
    }
}

void CxSkinCtrl::OnHostReady() {
    // A tooltip set before the host existed could not be registered, because RegisterTooltip needs
    // the host; it is registered here once the host is ready.
    if (!tooltip_.empty()) {
        RegisterTooltip(tooltip_);
    }
    CLayerWnd::OnHostReady();
}

void CxSkinCtrl::MouseLeave() {
    CLayerWnd::MouseLeave();
}

platform::Font CxSkinCtrl::MakeFont() const {
    return platform::Font::FromSkin(fontFamily_, static_cast<float>(fontSize_), fontUnit_,
                                    fontStyle_);
}

platform::TextFormat CxSkinCtrl::MakeTextFormat() const {
    return platform::TextFormat::FromSkin(textAlignment_, lineAlignment_, formatFlags_, trimming_);
}

platform::SizeF CxSkinCtrl::MeasureText(const std::wstring& text, float maxWidth) {
    // Measuring and drawing share one layout object, so each call sets text, font, format and box
    // again. Markup is stripped first when enabled, so tags are not measured.
    layout_.SetText(textMarkup_ ? skin_draw::StripMarkup(text) : text);
    layout_.SetFont(MakeFont());
    layout_.SetFormat(MakeTextFormat());
    layout_.SetBox(maxWidth, 0);
    return layout_.Measure();
}

void CxSkinCtrl::DrawControlText(platform::Graphics& g, const std::wstring& text,
                                 const platform::RectF& rect, std::uint32_t argb, bool glow) {
    layout_.SetText(textMarkup_ ? skin_draw::StripMarkup(text) : text);
    // Text that is empty after markup is stripped draws nothing and skips the font and format
    // setup.
    if (layout_.Text().empty()) {
        return;
    }
    layout_.SetFont(MakeFont());
    layout_.SetFormat(MakeTextFormat());
    layout_.SetBox(rect.width, rect.height);
    // Glow draws through the shared glowing-text helper; otherwise a solid brush at the control's
    // opacity is used.
    if (glow) {
        skin_draw::DrawGlowingText(g, layout_, {rect.x, rect.y}, argb, Opacity());
    } else {
        layout_.Draw(g, {rect.x, rect.y},
                     platform::Brush::Solid(skin_draw::WithOpacity(argb, Opacity())));
    }
}

void CxSkinCtrl::RegisterTooltip(const std::wstring& text) {
    CLayerDialog* host = Host();
    CxSkinToolTip* tip = host ? host->ToolTip() : nullptr;
    // Without a host or its tooltip window nothing happens. Empty text removes this control's
    // tool.
    if (!tip) {
        return;
    }
    if (text.empty()) {
        tip->RemoveTool(this);
    } else {
        tip->AddTool(this, text);
    }
}
