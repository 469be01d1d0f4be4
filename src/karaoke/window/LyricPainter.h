#pragma once
// The lyric drawing of the karaoke window: the current and the next
// display line in large text, odd lines on the upper row from the left,
// even lines on the lower row ending at 92 % of the width, each drawn whole
// in the unsung look and then, clipped to the sung part, in the sung look of
// its duet part. A wrapped line spreads its progress over its wrapped lines
// in proportion to their widths.
//
// Each line is laid out once and rendered once into two pictures (unsung
// and sung, with their shadow and outline); a frame only copies them, the
// sung one clipped.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "karaoke/ILyric.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/Surface.h"
#include "platform/draw/TextLayout.h"
#include "platform/ui/UiTypes.h"

class LyricPainter {
  public:
    static constexpr const wchar_t* kFace = L"SimHei";
    static constexpr float kLargeSizePx = 75;
    static constexpr float kSmallSizePx = 50;
    static constexpr int kInsetLeft = 80;
    static constexpr int kInsetTop = 260;
    static constexpr int kInsetRight = 80;
    static constexpr int kInsetBottom = 160;
    static constexpr std::uint32_t kUnsungColour = 0xFFFFFFFF;
    // One colour per duet part code: 0 {M} or none, 1 {W}, 2 {C}.
    static constexpr std::uint32_t kSungColours[3] = {0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00};
    static constexpr std::uint32_t kOutlineColour = 0xC0000000;
    static constexpr std::uint32_t kShadowColour = 0x80000000;
    static constexpr float kOutlineWidth = 3;
    static constexpr float kShadowOffset = 3;

    // What was drawn of one display line at the last paint.
    struct Placed {
        int line = 0;  // 0: none
        int progress = 0;
        int part = 0;
        float x = 0;
        float y = 0;
        float width = 0;       // the sum of its wrapped lines' text widths
        float wipedWidth = 0;  // the part of width drawn in the sung look
        int wrappedLines = 0;
    };

    void SetLargeLayout(bool large) { large_ = large; }
    // Lines laid out before are laid out again (a new lyric).
    void Reset();
    // The lyric area inside the window's client rectangle.
    static platform::Rect LyricArea(const platform::Rect& client);

    // Draws the lines sung at timeMs into g, whose origin is the client
    // rectangle's top-left.
    void Paint(platform::Graphics& g, const platform::Rect& client, ILyric& lyric, int timeMs);

    const std::array<Placed, 2>& LastLines() const { return placed_; }
    // How many times a line was laid out (tests of the reuse).
    int LayoutCount() const { return layouts_; }

  private:
    struct Cached {
        int line = 0;
        std::wstring text;
        float areaWidth = 0;
        bool large = false;
        platform::TextLayout layout;
        platform::Surface unsung;
        std::array<platform::Surface, 3> sung;  // made on first use per part
        std::vector<platform::RectF> rects;     // wrapped lines, in the layout box
        platform::SizeF size;
    };
    // keep: the frame's other line, whose slot stays.
    Cached& Prepare(ILyric& lyric, int line, int keep, float areaWidth, float areaHeight);
    void Render(Cached& c, platform::Surface& target, std::uint32_t fill);
    void DrawLine(platform::Graphics& g, const platform::Rect& area, Cached& c, int line,
                  int progress, int part, Placed& placed);

    bool large_ = false;
    std::array<Cached, 2> cache_;
    std::array<Placed, 2> placed_{};
    int layouts_ = 0;
    std::vector<wchar_t> buffer_ = std::vector<wchar_t>(1024);
};
