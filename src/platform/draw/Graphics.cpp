/*
 * Records vector paths as lists of operations and draws them, along with brushes, images and text,
 * through a cairo context opened on the target Surface. A Path stores each operation with up to
 * six floats and draws nothing itself. Graphics replays a Path into a fresh cairo path through
 * AppendPath just before each fill, stroke or clip. A Brush becomes the cairo source in SetSource,
 * and the interpolation setting is held in a member that DrawImage reads. Text goes through a
 * temporary TextLayout, and the FromSkin helpers turn skin numbers into Font and TextFormat
 * values.
 */
#include "platform/draw/Graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/draw/LeakSuppressions.h"
#include "platform/draw/TextLayout.h"
#include "platform/text/Utf.h"

namespace platform {

namespace {

cairo_t* Cr(void* p) {
    return static_cast<cairo_t*>(p);
}

// Used to turn the degrees this API takes into the radians cairo takes.
constexpr double kPi = 3.14159265358979323846;

// The return after the switch is reached only by a value outside the three enumerators.
cairo_filter_t FilterFor(Interpolation i) {
    switch (i) {
        case Interpolation::NearestNeighbor:
            return CAIRO_FILTER_NEAREST;
        case Interpolation::Bilinear:
            return CAIRO_FILTER_BILINEAR;
        case Interpolation::HighQuality:
            return CAIRO_FILTER_BEST;
    }
    return CAIRO_FILTER_BILINEAR;
}

}  // namespace

// ---- Path ----

void Path::MoveTo(float x, float y) {
    // Unlisted entries of v are value-initialised to zero; each kind reads only its own count of
    // values.
    ops_.push_back({Op::Move, {x, y}});
}
void Path::LineTo(float x, float y) {
    ops_.push_back({Op::Line, {x, y}});
}
void Path::BezierTo(float x1, float y1, float x2, float y2, float x3, float y3) {
    ops_.push_back({Op::Curve, {x1, y1, x2, y2, x3, y3}});
}
// Only records the rectangle and angles; AppendPath turns them into cairo arcs.
void Path::ArcTo(const RectF& r, float start, float sweep) {
    ops_.push_back({Op::Arc, {r.x, r.y, r.width, r.height, start, sweep}});
}
void Path::Close() {
    ops_.push_back({Op::ClosePath, {}});
}

// Traced top-left, top-right, bottom-right, bottom-left and closed, so the outline is clockwise in
// y-down coordinates.
void Path::AddRect(const RectF& r) {
    MoveTo(r.x, r.y);
    LineTo(r.x + r.width, r.y);
    LineTo(r.x + r.width, r.y + r.height);
    LineTo(r.x, r.y + r.height);
    Close();
}

void Path::AddRoundedRect(const RectF& r, float radius) {
    // With a 100 by 20 rectangle and radius 15, the radius clamps to 10; a zero or negative radius
    // becomes 0, which falls back to a plain rectangle.
    const float rad = std::clamp(radius, 0.0f, std::min(r.width, r.height) / 2);
    if (rad <= 0) {
        AddRect(r);
        return;
    }
    const float d = 2 * rad;
    // Each corner is a quarter turn of a circle inscribed in a d by d box at that corner. The
    // turns run 180 to 270, 270 to 360, 0 to 90 and 90 to 180. The straight sides come from the
    // line cairo adds from the current point to the start of each arc.
    ArcTo({r.x, r.y, d, d}, 180, 90);
    ArcTo({r.x + r.width - d, r.y, d, d}, 270, 90);
    ArcTo({r.x + r.width - d, r.y + r.height - d, d, d}, 0, 90);
    ArcTo({r.x, r.y + r.height - d, d, d}, 90, 90);
    Close();
}

void Path::AddEllipse(const RectF& r) {
    // A full turn of the ellipse inscribed in r; a circle when r is square.
    ArcTo(r, 0, 360);
    Close();
}

// ---- Graphics ----

Graphics::Graphics(Surface& target)
    : cr_(cairo_create(static_cast<cairo_surface_t*>(target.Native()))) {
    UseThirdPartyLeakSuppressions();
}

// cairo_destroy drops the context, along with the reference it holds on the target surface.
Graphics::~Graphics() {
    cairo_destroy(Cr(cr_));
}

// The cairo state stack covers the transform, clip, source, antialias setting and operator, but
// not interpolation_, so Restore does not undo SetInterpolation.
void Graphics::Save() {
    cairo_save(Cr(cr_));
}
void Graphics::Restore() {
    cairo_restore(Cr(cr_));
}
void Graphics::Translate(float dx, float dy) {
    cairo_translate(Cr(cr_), dx, dy);
}
void Graphics::Scale(float sx, float sy) {
    cairo_scale(Cr(cr_), sx, sy);
}
void Graphics::Rotate(float degrees) {
    // For example, 90 degrees becomes pi/2, which in y-down coordinates turns clockwise.
    cairo_rotate(Cr(cr_), degrees * kPi / 180);
}
void Graphics::ResetTransform() {
    cairo_identity_matrix(Cr(cr_));
}

// Starts a new path so that leftover path segments cannot join the clip. The clip is intersected
// with the current one, and only ResetClip or Restore widens it again.
void Graphics::ClipRect(const RectF& r) {
    cairo_new_path(Cr(cr_));
    cairo_rectangle(Cr(cr_), r.x, r.y, r.width, r.height);
    cairo_clip(Cr(cr_));
}

void Graphics::ClipPath(const Path& path) {
    AppendPath(path);
    cairo_clip(Cr(cr_));
}

void Graphics::ResetClip() {
    cairo_reset_clip(Cr(cr_));
}

// cairo gives corner coordinates; extents from (10, 20) to (110, 70) become {10, 20, 100, 50}.
RectF Graphics::ClipBounds() const {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    cairo_clip_extents(Cr(cr_), &x0, &y0, &x1, &y1);
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
            static_cast<float>(y1 - y0)};
}

// Any value other than None gets cairo's default antialiasing.
void Graphics::SetSmoothing(Smoothing smoothing) {
    cairo_set_antialias(
        Cr(cr_), smoothing == Smoothing::None ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
}

// Only stored; DrawImage applies it as the pattern filter, so it affects later images only.
void Graphics::SetInterpolation(Interpolation interpolation) {
    interpolation_ = interpolation;
}

// Reads Path's private ops_ through friendship. Starting a new path drops anything an earlier call
// left behind.
void Graphics::AppendPath(const Path& path) {
    cairo_t* cr = Cr(cr_);
    cairo_new_path(cr);
    for (const Path::Op& op : path.ops_) {
        const float* v = op.v;
        switch (op.kind) {
            case Path::Op::Move:
                cairo_move_to(cr, v[0], v[1]);
                break;
            case Path::Op::Line:
                cairo_line_to(cr, v[0], v[1]);
                break;
            case Path::Op::Curve:
                cairo_curve_to(cr, v[0], v[1], v[2], v[3], v[4], v[5]);
                break;
            case Path::Op::Arc: {
                // An arc with zero or negative width or height is skipped, since scaling by zero
                // would give cairo a matrix it cannot invert.
                if (v[2] <= 0 || v[3] <= 0) {
                    break;
                }
                // The arc is drawn as a unit circle under a transform that moves the origin to the
                // rectangle's centre and scales by the half-sides. A rectangle of {0, 0, 40, 20}
                // gives centre (20, 10) and scale (20, 10). Restore undoes the transform, but the
                // path survives because cairo does not save the path.
                cairo_save(cr);
                cairo_translate(cr, v[0] + v[2] / 2, v[1] + v[3] / 2);
                cairo_scale(cr, v[2] / 2, v[3] / 2);
                const double a0 = v[4] * kPi / 180;
                const double a1 = (v[4] + v[5]) * kPi / 180;
                // A positive sweep runs toward larger angles. A negative one uses
                // cairo_arc_negative, so start 90 with sweep -90 runs backward from pi/2 to 0.
                if (v[5] >= 0) {
                    cairo_arc(cr, 0, 0, 1, a0, a1);
                } else {
                    cairo_arc_negative(cr, 0, 0, 1, a0, a1);
                }
                cairo_restore(cr);
                break;
            }
            case Path::Op::ClosePath:
                cairo_close_path(cr);
                break;
        }
    }
}

// A solid brush sets an RGBA source. A linear brush becomes a two-stop gradient from color at from
// to toColor at to. PAD extend paints points beyond either end in the nearer end colour. The
// pattern is released right away because the context keeps its own reference.
void Graphics::SetSource(const Brush& brush) {
    cairo_t* cr = Cr(cr_);
    if (brush.kind == Brush::Kind::Solid) {
        const Color& c = brush.color;
        cairo_set_source_rgba(cr, c.R(), c.G(), c.B(), c.A());
        return;
    }
    cairo_pattern_t* p =
        cairo_pattern_create_linear(brush.from.x, brush.from.y, brush.to.x, brush.to.y);
    cairo_pattern_add_color_stop_rgba(p, 0, brush.color.R(), brush.color.G(), brush.color.B(),
                                      brush.color.A());
    cairo_pattern_add_color_stop_rgba(p, 1, brush.toColor.R(), brush.toColor.G(), brush.toColor.B(),
                                      brush.toColor.A());
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// The SOURCE operator replaces pixels instead of blending, so a colour with zero alpha makes the
// clip area transparent. Save and Restore put the operator back.
void Graphics::Clear(Color color) {
    cairo_t* cr = Cr(cr_);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.R(), color.G(), color.B(), color.A());
    cairo_paint(cr);
    cairo_restore(cr);
}

void Graphics::FillRect(const RectF& r, const Brush& brush) {
    Path p;
    p.AddRect(r);
    FillPath(p, brush);
}

// cairo_fill consumes the path, so each fill starts again from AppendPath.
void Graphics::FillPath(const Path& path, const Brush& brush) {
    AppendPath(path);
    SetSource(brush);
    cairo_fill(Cr(cr_));
}

// The line width is read in user units when stroking, so it scales with the current transform.
void Graphics::DrawPath(const Path& path, const Pen& pen) {
    AppendPath(path);
    SetSource(Brush::Solid(pen.color));
    cairo_set_line_width(Cr(cr_), pen.width);
    cairo_stroke(Cr(cr_));
}

void Graphics::DrawLine(PointF from, PointF to, const Pen& pen) {
    Path p;
    p.MoveTo(from.x, from.y);
    p.LineTo(to.x, to.y);
    DrawPath(p, pen);
}

// Empty rectangles return early, which also keeps the scale below from dividing by zero.
void Graphics::DrawImage(const Surface& image, const RectF& dest, const RectF& src, float opacity) {
    if (!image.Valid() || src.width <= 0 || src.height <= 0 || dest.width <= 0 ||
        dest.height <= 0) {
        return;
    }
    // The source origin src.x, src.y is mapped onto dest's corner, and the image is scaled by dest
    // over src. For example, src {10, 0, 20, 20} into dest {100, 50, 40, 40} scales by 2 and puts
    // pixel (10, 0) at (100, 50). The clip keeps the rest of the image out.
    cairo_t* cr = Cr(cr_);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, dest.x, dest.y, dest.width, dest.height);
    cairo_clip(cr);
    cairo_translate(cr, dest.x, dest.y);
    cairo_scale(cr, dest.width / src.width, dest.height / src.height);
    cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(image.Native()), -src.x, -src.y);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, FilterFor(interpolation_));
    // Edge pixels repeat instead of fading into transparency when scaled.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // Opacity outside 0 to 1 is clamped, then applied to the whole image as one alpha.
    cairo_paint_with_alpha(cr, std::clamp(opacity, 0.0f, 1.0f));
    cairo_restore(cr);
}

// The whole image at its natural size, with its top-left corner at (x, y).
void Graphics::DrawImage(const Surface& image, float x, float y, float opacity) {
    const auto w = static_cast<float>(image.Width());
    const auto h = static_cast<float>(image.Height());
    DrawImage(image, {x, y, w, h}, {0, 0, w, h}, opacity);
}

// The source is placed at (0, 0) so both surfaces share coordinates. The SOURCE operator replaces
// pixels within area and the current clip.
void Graphics::CopyFrom(const Surface& source, const RectF& area) {
    if (!source.Valid()) {
        return;
    }
    cairo_t* cr = Cr(cr_);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(source.Native()), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// A new TextLayout each call, so shaping and measuring are redone every time.
void Graphics::DrawText(const std::wstring& text, const Font& font, const RectF& layoutRect,
                        const Brush& brush, const TextFormat& format) {
    TextLayout layout;
    layout.SetText(text);
    layout.SetFont(font);
    layout.SetFormat(format);
    layout.SetBox(layoutRect.width, layoutRect.height);
    layout.Draw(*this, {layoutRect.x, layoutRect.y}, brush);
}

SizeF Graphics::MeasureText(const std::wstring& text, const Font& font, float maxWidth,
                            const TextFormat& format) {
    TextLayout layout;
    layout.SetText(text);
    layout.SetFont(font);
    layout.SetFormat(format);
    // A height of 0 puts no vertical limit on which lines count.
    layout.SetBox(maxWidth, 0);
    return layout.Measure();
}

// ---- skin values ----

Font Font::FromSkin(const std::wstring& family, float size, int unit, int style) {
    Font font;
    font.family = family;
    // Conversions at 96 dpi. An inch is 96 px, a document unit is 1/300 inch so 300 of them make
    // 96 px, and 25.4 mm make 96 px. Through PointsToPx, 12 points become 16 px. World, display,
    // pixel and unknown units pass through as pixels.
    switch (unit) {
        case kUnitPoint:
            font.sizePx = PointsToPx(size);
            break;
        case kUnitInch:
            font.sizePx = size * 96.0f;
            break;
        case kUnitDocument:
            font.sizePx = size * 96.0f / 300.0f;
            break;
        case kUnitMillimeter:
            font.sizePx = size * 96.0f / 25.4f;
            break;
        default:
            font.sizePx = size;
            break;
    }
    // The style bits combine independently; 3 gives bold italic.
    font.bold = (style & kBold) != 0;
    font.italic = (style & kItalic) != 0;
    font.underline = (style & kUnderline) != 0;
    font.strikeout = (style & kStrikeout) != 0;
    return font;
}

namespace {

// 1 gives centre and 2 gives far; every other value, negatives included, gives near.
TextFormat::Align AlignFromSkin(int value) {
    return value == 1   ? TextFormat::Align::Center
           : value == 2 ? TextFormat::Align::Far
                        : TextFormat::Align::Near;
}

}  // namespace

TextFormat TextFormat::FromSkin(int align, int lineAlign, int flags, int trimming) {
    TextFormat format;
    format.align = AlignFromSkin(align);
    format.lineAlign = AlignFromSkin(lineAlign);
    // Flags of 0x3000 give no wrap and the line limit; flags of 0 give wrap without the limit.
    format.wrap = (flags & kNoWrap) == 0;
    format.lineLimit = (flags & kLineLimit) != 0;
    // The enumerators are numbered 0 to 5, so the cast keeps the meaning; anything else means no
    // trimming.
    format.trimming =
        trimming >= 0 && trimming <= 5 ? static_cast<Trimming>(trimming) : Trimming::None;
    return format;
}

}  // namespace platform
