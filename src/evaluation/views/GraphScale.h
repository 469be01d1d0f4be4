#pragma once
// The pitch graph's coordinates: a time span across a rectangle (8000 ms for
// the graph, 16000 ms for the melody strip) with the present moment at the
// horizontal centre, and 184 pitch-code units (46 semitones) from top to
// bottom, placed by the range (code range - 2 at the top).
#include <cstdint>

namespace evaluation::views {

inline constexpr int kGraphSpanMs = 8000;
inline constexpr int kStripSpanMs = 16000;
inline constexpr int kItemMs = 16;             // one timeline item
inline constexpr int kCodesShown = 184;        // code units from top to bottom
inline constexpr int kBottomBelowRange = 186;  // the bottom shows code range - 186
inline constexpr int kMinimumRange = 60;
inline constexpr int kRangeHeadroom = 8;
// Codes below kLowestNote are rests; the graph's bars, marks and arrow take
// codes from kLowestMark on.
inline constexpr int kLowestNote = -124;
inline constexpr int kLowestMark = -123;
inline constexpr int kRestCode = -128;

struct GraphRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const GraphRect&) const = default;
};

class GraphScale {
  public:
    GraphScale() = default;
    GraphScale(const GraphRect& rect, int spanMs);

    // max(highest + 8, 60); 60 for a melody without notes.
    static int RangeFor(int highestCode);

    void SetRange(int range) { range_ = range; }
    int Range() const { return range_; }
    int TopCode() const { return range_ - 2; }
    int BottomCode() const { return range_ - kBottomBelowRange; }

    // Moves the origin so that position lies at the present x.
    void SetPosition(int positionMs);
    int OriginMs() const { return originMs_; }
    int VisibleEndMs() const { return originMs_ + spanMs_; }
    // Width x 1600 / span: sixteenths of a pixel per 100 ms.
    int Scale() const { return scale_; }

    const GraphRect& Rect() const { return rect_; }
    // The present moment: the horizontal centre.
    float PresentX() const { return static_cast<float>(rect_.left + rect_.Width() / 2); }
    // trunc((t - origin) x scale / 100) / 16 + left.
    float X(int timeMs) const;
    // bottom - (c - range + 186) x height / 184.
    float Y(float code) const;
    // The height of n code units in pixels.
    float CodeHeight(float codes) const;

  private:
    GraphRect rect_;
    int spanMs_ = kGraphSpanMs;
    int scale_ = 0;
    int originMs_ = 0;
    int range_ = kMinimumRange;
};

}  // namespace evaluation::views
