#pragma once
// Drawing on a Surface: paths, solid and gradient brushes, pens, clipping,
// transforms, pictures with opacity and interpolation, and text laid out
// at 96 dpi with the faces the skins name mapped to installed fonts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/FontTable.h"
#include "platform/draw/Surface.h"

namespace platform {

// A straight (not premultiplied) colour, 0xAARRGGBB.
struct Color {
    std::uint32_t argb = 0xFF000000;
    static Color Argb(std::uint32_t value) { return Color{value}; }
    double A() const { return ((argb >> 24) & 0xFF) / 255.0; }
    double R() const { return ((argb >> 16) & 0xFF) / 255.0; }
    double G() const { return ((argb >> 8) & 0xFF) / 255.0; }
    double B() const { return (argb & 0xFF) / 255.0; }
};

struct PointF {
    float x = 0;
    float y = 0;
};

struct RectF {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

struct SizeF {
    float width = 0;
    float height = 0;
};

class Path {
  public:
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void BezierTo(float x1, float y1, float x2, float y2, float x3, float y3);
    // An arc of the ellipse inscribed in rect, angles in degrees clockwise
    // from the positive x axis.
    void ArcTo(const RectF& rect, float startDegrees, float sweepDegrees);
    void Close();
    void AddRect(const RectF& rect);
    // Corners of the given radius (clamped to half the shorter side).
    void AddRoundedRect(const RectF& rect, float radius);
    void AddEllipse(const RectF& rect);
    bool Empty() const { return ops_.empty(); }
    // Empties the path but keeps its storage, so that a path rebuilt at
    // every paint allocates nothing once it has grown.
    void Clear() { ops_.clear(); }
    void Reserve(std::size_t ops) { ops_.reserve(ops); }

  private:
    friend class Graphics;
    struct Op {
        enum Kind { Move, Line, Curve, Arc, ClosePath } kind;
        float v[6];
    };
    std::vector<Op> ops_;
};

struct Brush {
    enum class Kind { Solid, Linear };
    Kind kind = Kind::Solid;
    Color color;
    PointF from;
    PointF to;
    Color toColor;
    static Brush Solid(Color c) { return Brush{Kind::Solid, c, {}, {}, {}}; }
    static Brush Linear(PointF from, PointF to, Color fromColor, Color toColor) {
        return Brush{Kind::Linear, fromColor, from, to, toColor};
    }
};

struct Pen {
    Color color;
    float width = 1;
};

enum class Interpolation { NearestNeighbor, Bilinear, HighQuality };
enum class Smoothing { None, AntiAlias };

struct Font {
    std::wstring family = L"Arial";
    float sizePx = 12;  // character height in pixels
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool operator==(const Font&) const = default;

    // A size in points at the fixed 96 dpi.
    static float PointsToPx(float points) { return points * 96.0f / 72.0f; }
    // Font units as the skins count them.
    enum Unit {
        kUnitWorld = 0,
        kUnitDisplay = 1,
        kUnitPixel = 2,
        kUnitPoint = 3,
        kUnitInch = 4,
        kUnitDocument = 5,
        kUnitMillimeter = 6
    };
    // Style bits as the skins count them.
    enum Style { kBold = 1, kItalic = 2, kUnderline = 4, kStrikeout = 8 };
    // A font as the skins give it: family, size in unit (at 96 dpi), style
    // bits. Unknown units count as pixels.
    static Font FromSkin(const std::wstring& family, float size, int unit, int style);
};

struct TextFormat {
    enum class Align { Near = 0, Center = 1, Far = 2 };
    // What happens to text that does not fit the layout box.
    enum class Trimming {
        None = 0,               // cut at the box edge
        Character = 1,          // ends with the last whole character that fits
        Word = 2,               // ends with the last whole word that fits
        EllipsisCharacter = 3,  // "…" after the last character that fits
        EllipsisWord = 4,       // "…" after the last word that fits
        EllipsisPath = 5,       // "…" in the middle, keeping the end
    };
    // Flag bits as the skins count them.
    static constexpr int kNoWrap = 0x1000;
    static constexpr int kLineLimit = 0x2000;  // only whole lines are shown

    Align align = Align::Near;      // horizontal
    Align lineAlign = Align::Near;  // vertical
    bool wrap = true;
    bool lineLimit = false;
    Trimming trimming = Trimming::None;
    bool operator==(const TextFormat&) const = default;

    // A format as the skins give it: alignments 0 near, 1 centre, 2 far
    // (others count as near), flag bits, trimming 0..5 (others: none).
    static TextFormat FromSkin(int align, int lineAlign, int flags, int trimming);
    bool Ellipsis() const { return trimming >= Trimming::EllipsisCharacter; }
};

class Graphics {
  public:
    explicit Graphics(Surface& target);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    void Save();
    void Restore();
    void Translate(float dx, float dy);
    void Scale(float sx, float sy);
    void Rotate(float degrees);
    void ResetTransform();

    void ClipRect(const RectF& rect);
    void ClipPath(const Path& path);
    void ResetClip();
    // The box around the current clip in user coordinates: what a paint
    // can change, so that parts outside it need not be drawn.
    RectF ClipBounds() const;

    void SetSmoothing(Smoothing smoothing);
    void SetInterpolation(Interpolation interpolation);

    // Replaces the pixels inside the clip, alpha included.
    void Clear(Color color);
    void FillRect(const RectF& rect, const Brush& brush);
    void FillPath(const Path& path, const Brush& brush);
    void DrawPath(const Path& path, const Pen& pen);
    void DrawLine(PointF from, PointF to, const Pen& pen);
    // Source rectangle src of image into dest, blended over what is there.
    void DrawImage(const Surface& image, const RectF& dest, const RectF& src, float opacity = 1);
    void DrawImage(const Surface& image, float x, float y, float opacity = 1);
    // Copies the pixels of area from source (same coordinates), replacing.
    void CopyFrom(const Surface& source, const RectF& area);

    // One-off text; a control that draws the same text again keeps a
    // TextLayout instead.
    void DrawText(const std::wstring& text, const Font& font, const RectF& layout,
                  const Brush& brush, const TextFormat& format = {});
    // The size the text takes; maxWidth <= 0 lays it out on one line.
    SizeF MeasureText(const std::wstring& text, const Font& font, float maxWidth,
                      const TextFormat& format = {});

    // The cairo_t drawn on, for the drawing layer's own classes.
    void* Native() const { return cr_; }
    // Makes brush the source of the next fill or stroke (drawing layer).
    void SetSource(const Brush& brush);

  private:
    void AppendPath(const Path& path);
    void* cr_;
    Interpolation interpolation_ = Interpolation::Bilinear;
};

}  // namespace platform
