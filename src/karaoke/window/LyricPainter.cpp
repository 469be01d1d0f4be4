/*
 * Paints the current and next lyric lines. Paint asks the lyric for both lines' numbers, progress
 * and duet part. Prepare finds each line in a two-slot cache, or lays it out and renders its
 * unsung picture into the slot the other line does not use. DrawLine copies the unsung picture,
 * then copies the part's sung picture clipped across the wrapped lines up to the progress. It
 * records each line in placed_, which LastLines reports.
 */
#include "karaoke/window/LyricPainter.h"

#include <algorithm>
#include <cmath>

namespace {
// Room around a line's picture for its outline and shadow.
constexpr int kPad = 6;
}  // namespace

void LyricPainter::Reset() {
    for (Cached& c : cache_) {
        c.line = 0;
        c.text.clear();
    }
    placed_ = {};
}

// For a 1920 x 1080 client this gives left 80, top 260, right 1840, bottom 920, so the area is
// 1760 x 660.
platform::Rect LyricPainter::LyricArea(const platform::Rect& client) {
    return {client.left + kInsetLeft, client.top + kInsetTop, client.right - kInsetRight,
            client.bottom - kInsetBottom};
}

// The picture is the measured text rounded up, plus kPad on each side; 600.3 x 80 gives 613 x 92.
// Shadow, outline and fill are drawn in that order, so the fill ends on top.
void LyricPainter::Render(Cached& c, platform::Surface& target, std::uint32_t fill) {
    target = platform::Surface(static_cast<int>(std::ceil(c.size.width)) + 2 * kPad,
                               static_cast<int>(std::ceil(c.size.height)) + 2 * kPad);
    platform::Graphics g(target);
    const platform::PointF origin{kPad, kPad};
    c.layout.Draw(g, {origin.x + kShadowOffset, origin.y + kShadowOffset},
                  platform::Brush::Solid(platform::Color::Argb(kShadowColour)));
    c.layout.DrawOutline(g, origin, {platform::Color::Argb(kOutlineColour), kOutlineWidth});
    c.layout.Draw(g, origin, platform::Brush::Solid(platform::Color::Argb(fill)));
}

LyricPainter::Cached& LyricPainter::Prepare(ILyric& lyric, int line, int keep, float areaWidth,
                                            float areaHeight) {
    for (Cached& c : cache_) {
        // The cache key is the line, the area width and the large flag; a change of area height
        // alone reuses the slot.
        if (c.line == line && c.areaWidth == areaWidth && c.large == large_) {
            return c;
        }
    }
    // Replace the slot that does not hold the frame's other line.
    Cached& c = cache_[0].line == keep ? cache_[1] : cache_[0];
    lyric.GetLineText(line, buffer_.data(), static_cast<int>(buffer_.size()));
    c.line = line;
    c.text = buffer_.data();
    c.areaWidth = areaWidth;
    c.large = large_;
    c.layout.SetText(c.text);
    c.layout.SetFont(platform::Font{kFace, large_ ? kLargeSizePx : kSmallSizePx});
    c.layout.SetFormat({});
    c.layout.SetBox(areaWidth, areaHeight);
    c.size = c.layout.Measure();
    c.rects = c.layout.LineRects();
    Render(c, c.unsung, kUnsungColour);
    // Sung pictures are dropped here and rendered again by DrawLine on first use of each part.
    for (platform::Surface& s : c.sung) {
        s = platform::Surface();
    }
    ++layouts_;
    return c;
}

void LyricPainter::DrawLine(platform::Graphics& g, const platform::Rect& area, Cached& c, int line,
                            int progress, int part, Placed& placed) {
    const float left = static_cast<float>(area.left);
    const float width = static_cast<float>(area.Width());
    float x = left + 0.05f * width;
    float y = static_cast<float>(area.top);
    // Even lines go on the lower row and end at 92 % of the width. With left 80 and width 1760, a
    // 500-wide line starts at 1199.2. Odd lines start at 168 on the top row.
    if (line % 2 == 0) {
        x = left + 0.92f * width - c.size.width;
        if (x < 0) {
            x = left + 0.05f * width;
        }
        y = static_cast<float>(area.top) + 0.5f * static_cast<float>(area.Height());
    }
    progress = std::clamp(progress, 0, 100);
    part = std::clamp(part, 0, 2);
    // Whole pixels: the pictures are then copied, not resampled.
    const float left0 = std::round(x) - kPad;
    const float top0 = std::round(y) - kPad;
    g.DrawImage(c.unsung, left0, top0);

    float total = 0;
    for (const platform::RectF& r : c.rects) {
        total += r.width;
    }
    // With wrapped widths 700 and 300 and progress 40, remaining is 400. The first wrapped line
    // shows 400 sung, and the loop stops at the second.
    float remaining = total * static_cast<float>(progress) / 100.0f;
    placed = {line, progress, part, x, y, total, remaining, static_cast<int>(c.rects.size())};
    if (remaining <= 0) {
        return;
    }
    // The part index was clamped to 0 to 2, which keeps it inside both sung and kSungColours.
    platform::Surface& sung = c.sung[static_cast<std::size_t>(part)];
    if (!sung.Valid()) {
        Render(c, sung, kSungColours[part]);
    }
    for (const platform::RectF& r : c.rects) {
        const float shown = std::min(r.width, remaining);
        if (shown <= 0) {
            break;
        }
        remaining -= shown;
        g.Save();
        // The outline reaches a little above and below the line.
        const float clipLeft = std::floor(left0 + r.x);
        const float clipRight = std::round(left0 + kPad + r.x + shown);
        g.ClipRect({clipLeft, std::floor(top0 + kPad / 2.0f + r.y), clipRight - clipLeft,
                    std::ceil(r.height + kPad)});
        g.DrawImage(sung, left0, top0);
        g.Restore();
    }
}

void LyricPainter::Paint(platform::Graphics& g, const platform::Rect& client, ILyric& lyric,
                         int timeMs) {
    const platform::Rect area = LyricArea(client);
    placed_ = {};
    if (area.Empty()) {
        return;
    }
    int line = 0, progress = 0, part = 0, nextLine = 0, nextProgress = 0, nextPart = 0;
    lyric.QueryProgress(timeMs, line, progress, part, nextLine, nextProgress, nextPart);
    const float areaWidth = static_cast<float>(area.Width());
    const float areaHeight = static_cast<float>(area.Height());
    const int lines[2] = {line, nextLine};
    const int progresses[2] = {progress, nextProgress};
    const int parts[2] = {part, nextPart};
    // Both lines are prepared before either is drawn; preparing one never
    // evicts the other.
    Cached* prepared[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        // A line number below 1 means no line. That entry is not prepared, and its Placed stays
        // empty.
        if (lines[i] >= 1) {
            prepared[i] = &Prepare(lyric, lines[i], lines[1 - i], areaWidth, areaHeight);
        }
    }
    for (int i = 0; i < 2; ++i) {
        // An empty line text draws nothing and leaves its Placed empty.
        if (prepared[i] != nullptr && !prepared[i]->text.empty()) {
            DrawLine(g, area, *prepared[i], lines[i], progresses[i], parts[i], placed_[i]);
        }
    }
}
