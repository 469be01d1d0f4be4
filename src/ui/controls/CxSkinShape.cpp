/*
 * Draws a shape control in three layers: first the fill (a solid colour or a multi-stop linear
 * gradient), then the stroke, then the base control's drawing, all along one outline path. The
 * gradient's end points are fractions of the control's width and height. Its stops are kept sorted
 * by offset as they are added, and FillGradient builds the gradient from bands clipped to the
 * outline.
 */
#include "ui/controls/CxSkinShape.h"

#include <algorithm>
#include <cmath>

#include "ui/controls/SkinDrawing.h"

void CxSkinShape::SetGradientPoints(double x1, double y1, double x2, double y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
}

void CxSkinShape::AddGradientStop(double offset, std::uint32_t argb) {
    const Stop stop{std::clamp(offset, 0.0, 1.0), argb};
    // upper_bound places a new stop after any stops with an equal offset, so stops at the same
    // offset keep the order in which they were added. Offsets are clamped to 0..1 before
    // insertion.
    const auto at = std::upper_bound(stops_.begin(), stops_.end(), stop.offset,
                                     [](double o, const Stop& s) { return o < s.offset; });
    stops_.insert(at, stop);
}

void CxSkinShape::SetStroke(int width, std::uint32_t argb) {
    strokeWidth_ = width;
    strokeColour_ = argb;
}

CxSkinCtrl* CxSkinShape::Clone() {
    auto* copy = new CxSkinShape();
    CopyTo(copy);
    copy->shape_ = shape_;
    copy->fill_ = fill_;
    copy->colour_ = colour_;
    copy->x1_ = x1_;
    copy->y1_ = y1_;
    copy->x2_ = x2_;
    copy->y2_ = y2_;
    copy->stops_ = stops_;
    copy->strokeWidth_ = strokeWidth_;
    copy->strokeColour_ = strokeColour_;
    return copy;
}

platform::Path CxSkinShape::Outline() const {
    // Insets the outline by half the stroke width so that the stroke, centred on the path, stays
    // inside the control. For example, width 4 in a 100 × 50 control gives the box 2, 2, 96, 46.
    const float inset = static_cast<float>(strokeWidth_) / 2;
    const platform::RectF box{inset, inset, static_cast<float>(width_) - 2 * inset,
                              static_cast<float>(height_) - 2 * inset};
    platform::Path path;
    switch (shape_) {
        case kEllipse:
            path.AddEllipse(box);
            break;
        case kTriangle:
            // The apex is at the top middle and the base runs along the bottom edge.
            path.MoveTo(box.x + box.width / 2, box.y);
            path.LineTo(box.x + box.width, box.y + box.height);
            path.LineTo(box.x, box.y + box.height);
            path.Close();
            break;
        default:
            path.AddRect(box);
            break;
    }
    return path;
}

void CxSkinShape::FillGradient(platform::Graphics& g, const platform::Path& outline) const {
    const float opacity = Opacity();
    if (stops_.empty()) {
        return;
    }
    if (stops_.size() == 1) {
        g.FillPath(outline,
                   platform::Brush::Solid(skin_draw::WithOpacity(stops_[0].argb, opacity)));
        return;
    }
    // Between each pair of stops a band across the gradient's direction is
    // filled with a two-colour gradient; beyond the ends the end colours.
    const double w = width_, h = height_;
    // Converts the fractional points to pixels; (0,0)–(1,0), the default, runs across the full
    // width.
    const double sx = x1_ * w, sy = y1_ * h, ex = x2_ * w, ey = y2_ * h;
    const double dx = ex - sx, dy = ey - sy;
    const double length = std::hypot(dx, dy);
    // A start and end that coincide give no direction, so the first stop's colour fills the whole
    // shape.
    if (length < 1e-6) {
        g.FillPath(outline,
                   platform::Brush::Solid(skin_draw::WithOpacity(stops_[0].argb, opacity)));
        return;
    }
    // reach is longer than any distance inside the control, so every band, which extends by reach
    // on both sides of the gradient line, covers the whole shape across that line.
    const double reach = std::hypot(w, h) * 2 + length;
    // This is the gradient direction turned a quarter turn and scaled to reach.
    const double nx = -dy / length * reach, ny = dx / length * reach;
    const auto at = [&](double t) {
        return platform::PointF{float(sx + dx * t), float(sy + dy * t)};
    };
    const auto band = [&](double t0, double t1) {
        const platform::PointF a = at(t0), b = at(t1);
        platform::Path p;
        p.MoveTo(a.x + float(nx), a.y + float(ny));
        p.LineTo(b.x + float(nx), b.y + float(ny));
        p.LineTo(b.x - float(nx), b.y - float(ny));
        p.LineTo(a.x - float(nx), a.y - float(ny));
        p.Close();
        return p;
    };
    // far is reach measured in gradient units. The end bands therefore run from well before the
    // line's start up to the first stop, and from the last stop to well past its end, filled with
    // the end colours.
    const double far = reach / length;
    g.Save();
    g.ClipPath(outline);
    g.FillPath(band(-far, stops_.front().offset),
               platform::Brush::Solid(skin_draw::WithOpacity(stops_.front().argb, opacity)));
    g.FillPath(band(stops_.back().offset, 1 + far),
               platform::Brush::Solid(skin_draw::WithOpacity(stops_.back().argb, opacity)));
    for (std::size_t i = 0; i + 1 < stops_.size(); ++i) {
        const Stop& a = stops_[i];
        const Stop& b = stops_[i + 1];
        // A pair with equal offsets would give an empty band and is skipped, so the colour changes
        // sharply at that offset.
        if (b.offset <= a.offset) {
            continue;
        }
        // Overlapping the previous band by a pixel leaves no seam between them.
        g.FillPath(band(a.offset - 1 / length, b.offset),
                   platform::Brush::Linear(at(a.offset), at(b.offset),
                                           skin_draw::WithOpacity(a.argb, opacity),
                                           skin_draw::WithOpacity(b.argb, opacity)));
    }
    g.Restore();
}

void CxSkinShape::DrawControl(platform::Graphics& g) {
    const platform::Path outline = Outline();
    if (fill_ == kSolid) {
        g.FillPath(outline, platform::Brush::Solid(skin_draw::WithOpacity(colour_, Opacity())));
    } else if (fill_ == kGradient) {
        FillGradient(g, outline);
    }
    // The stroke is drawn after the fill so it lies on top of it; a width of 0 draws none.
    if (strokeWidth_ > 0) {
        g.DrawPath(outline, platform::Pen{skin_draw::WithOpacity(strokeColour_, Opacity()),
                                          static_cast<float>(strokeWidth_)});
    }
    CxSkinCtrl::DrawControl(g);
}
