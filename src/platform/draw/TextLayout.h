#pragma once
// One text laid out with Pango at 96 dpi in a layout box: drawn, measured
// and hit-tested. A control keeps one and sets its text, font, format and
// box whenever they may have changed; the layout is redone only when the
// text, font, format or width really changed (a new height only picks the
// lines shown), so drawing the same text again costs no layout.
//
// Positions are relative to the top-left corner of the box; the text lies
// in it by the format's horizontal and vertical alignment. Character
// indices count the wchar_t units of the text as given (0..length), so they
// index the caller's std::wstring directly; a UTF-16 surrogate pair held in
// two units is one character, and no caret position falls between them.
// Only the user-interface thread uses a layout.
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/Graphics.h"

namespace platform {

class TextLayout {
  public:
    TextLayout();
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Text as plain characters (never markup: "<" and "&" are shown).
    void SetText(const std::wstring& text);
    void SetFont(const Font& font);
    void SetFormat(const TextFormat& format);
    // The layout box; a width <= 0 lays out on unbounded lines (no
    // wrapping, no trimming), a height <= 0 takes every line.
    void SetBox(float width, float height);

    const std::wstring& Text() const { return text_; }
    const Font& GetFont() const { return font_; }
    const TextFormat& Format() const { return format_; }

    // The size the shown lines take (their logical extents), as the box
    // would need to be to hold them.
    SizeF Measure();
    // Where the shown lines lie inside the box after alignment.
    RectF Bounds();
    // Lines shown: wrapped lines within the box height (whole lines only
    // with the line-limit flag); 1 for a no-wrap line cut by trimming.
    int LineCount();
    // Each shown line's rectangle in the box: from its left edge, as wide as
    // its text without trailing white space, its line's top to bottom.
    std::vector<RectF> LineRects();
    // True when trimming cut text (with or without an ellipsis).
    bool Trimmed();

    // Draws the shown lines in the box at origin, clipped to it.
    void Draw(Graphics& g, PointF origin, const Brush& brush);
    // Strokes the outlines of the glyphs (for glowing text: a wide
    // translucent pen under a normal Draw).
    void DrawOutline(Graphics& g, PointF origin, const Pen& pen);

    // The caret position (0..length) nearest to point: before or after the
    // character under it, whichever half the point is in; the end of a line
    // for points right of it; the first or last line for points above or
    // below the text.
    int HitTest(PointF point);
    // The caret at index (clamped to 0..length): a zero-width rectangle,
    // the height of its line, at the leading edge of that character.
    RectF CaretRect(int index);

    // The family Pango drew the character at index with (after fontconfig's
    // substitutions and per-character fallback).
    std::wstring FontFamilyAt(int index);
    // Glyphs no installed font has ("tofu") among the shown text.
    int MissingGlyphCount();

    // How many times the text was laid out, for tests of the reuse.
    int LayoutCount() const { return layouts_; }

  private:
    struct Impl;
    void Invalidate() { dirty_ = true; }
    Impl& Ready();
    int ByteToIndex(int byte) const;
    int IndexToByte(int index) const;

    std::wstring text_;
    Font font_;
    TextFormat format_;
    float width_ = 0;
    float height_ = 0;
    bool dirty_ = true;       // lay out again
    bool remeasure_ = false;  // only the shown lines change
    int layouts_ = 0;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
