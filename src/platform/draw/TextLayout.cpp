/*
 * Lays out, measures, draws and hit-tests text with Pango, keeping the results until a setting
 * changes. TextLayout stores the text, font, format and box, and each setter records only real
 * changes. Ready builds the Impl on first use, re-shapes the Pango layout when the layout is
 * dirty, and re-measures when it is dirty or only the box height moved. Impl keeps a UTF-8 copy of
 * the text and a map from wchar_t units to bytes, so the indices callers use convert to Pango byte
 * offsets and back. Measure fills the list of shown lines with positions in box coordinates, and
 * every later query and drawing call reads that list.
 */
#include "platform/draw/TextLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/draw/FontTable.h"
#include "platform/draw/LeakSuppressions.h"
#include "platform/text/Utf.h"

namespace platform {

namespace {

// The resolution given to the Pango context, matching the 96 dpi the Font sizes assume.
constexpr double kDpi = 96;

// PANGO_SCALE units make one pixel, so 2048 becomes 2.0.
float Px(int pangoUnits) {
    return static_cast<float>(pangoUnits) / PANGO_SCALE;
}

// The share of leftover space placed before a line or block. In a 100 px box, a 60 px centred line
// gets x = 20.
float AlignFactor(TextFormat::Align a) {
    switch (a) {
        case TextFormat::Align::Center:
            return 0.5f;
        case TextFormat::Align::Far:
            return 1.0f;
        case TextFormat::Align::Near:
            break;
    }
    return 0.0f;
}

// Used only when Pango has a width to align within; Far maps to right.
PangoAlignment PangoAlign(TextFormat::Align a) {
    switch (a) {
        case TextFormat::Align::Center:
            return PANGO_ALIGN_CENTER;
        case TextFormat::Align::Far:
            return PANGO_ALIGN_RIGHT;
        case TextFormat::Align::Near:
            break;
    }
    return PANGO_ALIGN_LEFT;
}

// UTF-16 surrogate ranges; SetText joins a valid pair into one code point.
bool HighSurrogate(wchar_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool LowSurrogate(wchar_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

// Owns one Pango context and two layouts, all released by the destructor.
struct TextLayout::Impl {
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    // Kept apart from the text so its width can be reserved before cutting and it can be drawn
    // after the cut.
    PangoLayout* dots = nullptr;  // "…" in the same font
    std::string utf8;
    // The byte each wchar_t unit starts at (both units of a surrogate pair
    // start at the pair's character), and the end: length + 1 entries.
    std::vector<int> unitByte;

    // A shown line, in box coordinates.
    struct Line {
        PangoLayoutLine* line = nullptr;
        float x = 0;  // where the line's origin lies
        float top = 0;
        float bottom = 0;
        float baseline = 0;
        float width = 0;   // shown width
        int endByte = 0;   // the end of what is shown of it
        bool cut = false;  // trimmed at a character or word
        float dotsX = -1;  // where an ellipsis follows the cut, if one does
    };
    std::vector<Line> shown;
    // Kept between rebuilds so that a change of box height alone can re-measure without
    // re-shaping.
    bool cutLines = false;  // what SetShape answered
    // Every line Pango made; comparing it with the shown count reveals hidden lines.
    int lines = 0;
    // True when a line is hidden, Pango ellipsized, or a line was cut.
    bool cut = false;
    // The box around the shown lines after alignment, in box coordinates.
    RectF bounds;

    // ConfigureFonts runs before the context exists so that the face substitutes apply to its font
    // lookups. With hinting off and hint metrics off, glyph positions and widths are not rounded
    // to whole pixels.
    Impl() {
        UseThirdPartyLeakSuppressions();
        ConfigureFonts();
        context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        pango_cairo_context_set_resolution(context, kDpi);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        layout = pango_layout_new(context);
        dots = pango_layout_new(context);
        // The ellipsis text is set once; SetFont only changes its font.
        pango_layout_set_text(dots, "\u2026", -1);
    }
    ~Impl() {
        g_object_unref(dots);
        g_object_unref(layout);
        g_object_unref(context);
    }

    // For L"a", a surrogate pair and L"b", the UTF-8 copy takes 1 + 4 + 1 bytes, and unitByte
    // becomes {0, 1, 1, 5, 6}.
    void SetText(const std::wstring& text) {
        utf8.clear();
        unitByte.assign(text.size() + 1, 0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            unitByte[i] = static_cast<int>(utf8.size());
            char32_t c = static_cast<char32_t>(text[i]);
            if (HighSurrogate(text[i]) && i + 1 < text.size() && LowSurrogate(text[i + 1])) {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
                unitByte[i + 1] = unitByte[i];
                ++i;
            } else if (c == 0) {
                c = 0xFFFD;  // Pango takes no NULs (nor invalid UTF-8)
            }
            AppendUtf8(utf8, c);
        }
        unitByte[text.size()] = static_cast<int>(utf8.size());
        pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    }

    // The size is absolute, in pixels of at least 1, so 16 px goes to Pango as 16 * PANGO_SCALE.
    // The ellipsis layout gets the same description and attributes so it matches the text. The
    // underline and strikeout attributes cover the whole text.
    void SetFont(const Font& font) {
        PangoFontDescription* desc = pango_font_description_new();
        pango_font_description_set_family(desc, ToUtf8(font.family).c_str());
        pango_font_description_set_absolute_size(desc, std::max(1.0f, font.sizePx) * PANGO_SCALE);
        pango_font_description_set_weight(desc,
                                          font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(desc,
                                         font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_layout_set_font_description(layout, desc);
        pango_layout_set_font_description(dots, desc);
        pango_font_description_free(desc);
        PangoAttrList* attributes = pango_attr_list_new();
        if (font.underline) {
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        }
        if (font.strikeout) {
            pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
        }
        pango_layout_set_attributes(layout, attributes);
        pango_layout_set_attributes(dots, attributes);
        pango_attr_list_unref(attributes);
    }

    // Width, wrapping and trimming; true when no-wrap lines are to be cut at
    // a character or word.
    bool SetShape(const TextFormat& format, float width, float height) {
        // The layout object is reused, so every shape setting is reset first. A width of -1 means
        // unbounded, and a height of -1 means no line limit.
        pango_layout_set_width(layout, -1);
        pango_layout_set_height(layout, -1);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, PangoAlign(format.align));
        // Without a box width, the text is laid out unbounded, with no wrapping or trimming; only
        // explicit line breaks start new lines.
        if (width <= 0) {
            return false;
        }
        const PangoEllipsizeMode ellipsis = format.trimming == TextFormat::Trimming::EllipsisPath
                                                ? PANGO_ELLIPSIZE_MIDDLE
                                                : PANGO_ELLIPSIZE_END;
        // Rounded to Pango units, so 100.3 px becomes 102707.
        const int pangoWidth = static_cast<int>(std::lround(width * PANGO_SCALE));
        if (format.wrap) {
            pango_layout_set_width(layout, pangoWidth);
            // The height goes to Pango only here, where it sets where the ellipsis lands;
            // otherwise Measure alone picks the lines.
            if (format.Ellipsis() && height > 0) {
                // Pango ends the last line that fits with the ellipsis.
                pango_layout_set_ellipsize(layout, ellipsis);
                pango_layout_set_height(layout,
                                        static_cast<int>(std::lround(height * PANGO_SCALE)));
            }
            return false;
        }
        switch (format.trimming) {
            case TextFormat::Trimming::None:
                // Unbounded; the box clips it, and alignment is done by hand.
                return false;
            case TextFormat::Trimming::Character:
            case TextFormat::Trimming::Word:
            case TextFormat::Trimming::EllipsisWord:
                // Unbounded lines, each cut where it leaves the box (Pango
                // ellipsizes at characters only).
                return true;
            // EllipsisCharacter and EllipsisPath without wrapping: Pango ellipsizes each line to
            // the width itself.
            default:
                pango_layout_set_width(layout, pangoWidth);
                pango_layout_set_ellipsize(layout, ellipsis);
                return false;
        }
    }

    // Where a line too wide for the box is cut: before the character that
    // crosses the edge, or for words after the last word that ends before
    // it (before that character when no word does).
    int CutByte(PangoLayoutLine* line, float width, bool words) const {
        // trailing is ignored, so the result is the start of the character under the edge, which
        // leaves that character out.
        int byte = 0;
        int trailing = 0;
        pango_layout_line_x_to_index(line, static_cast<int>(width * PANGO_SCALE), &byte, &trailing);
        if (!words) {
            return byte;
        }
        // The search walks character offsets back from the crossing character to the line start. A
        // word end at offset k marks the position before character k. In "hello world" cut at the
        // 'r' (offset 8), the walk reaches offset 5 and cuts after "hello". A word end at the line
        // start itself is not taken, so the character cut is used then.
        int count = 0;
        const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &count);
        const char* text = utf8.c_str();
        const auto start = g_utf8_pointer_to_offset(text, text + line->start_index);
        for (auto k = g_utf8_pointer_to_offset(text, text + byte); k > start; --k) {
            // The bound guards against offsets beyond the attribute array Pango returned.
            if (k < count && attrs[k].is_word_end) {
                return static_cast<int>(g_utf8_offset_to_pointer(text, k) - text);
            }
        }
        return byte;
    }

    // Cuts a line to width: at a character, or at a word with or without
    // an ellipsis after it.
    void Cut(Line& l, TextFormat::Trimming trimming, float width) const {
        // For EllipsisWord, the ellipsis width is taken off the box before searching. A 100 px box
        // with an 8 px ellipsis searches at 92 px, so the ellipsis still fits. Character trimming
        // cuts at characters; Word and EllipsisWord cut after words.
        const bool dotted = trimming == TextFormat::Trimming::EllipsisWord;
        float reserve = 0;
        if (dotted) {
            PangoRectangle logical;
            pango_layout_get_extents(dots, nullptr, &logical);
            reserve = Px(logical.width);
        }
        l.endByte = CutByte(l.line, std::max(0.0f, width - reserve),
                            trimming != TextFormat::Trimming::Character);
        // The shown width is measured at the chosen cut, not at the edge, plus any reserve. dotsX
        // records where the ellipsis starts.
        int x = 0;
        pango_layout_line_index_to_x(l.line, l.endByte, FALSE, &x);
        l.width = Px(x) + reserve;
        l.dotsX = dotted ? Px(x) : -1;
        l.cut = true;
    }

    // Which lines show, where they lie and where they are cut.
    void Measure(const TextFormat& format, float width, float height, bool cutLines) {
        // A layout with a Pango width is aligned by Pango. Without one, x is set by hand further
        // down.
        shown.clear();
        lines = pango_layout_get_line_count(layout);
        const bool pangoAligns = pango_layout_get_width(layout) >= 0;
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            Line l;
            l.line = pango_layout_iter_get_line_readonly(iter);
            l.top = Px(logical.y);
            l.bottom = Px(logical.y + logical.height);
            l.baseline = Px(pango_layout_iter_get_baseline(iter));
            l.x = Px(logical.x);
            l.width = Px(logical.width);
            // By default the whole line shows; Cut may lower this.
            l.endByte = l.line->start_index + l.line->length;
            if (height > 0) {
                // With the line limit only whole lines show, else every line
                // that starts inside the box (the box clips the last).
                const bool hidden = format.lineLimit ? l.bottom > height + 0.01f
                                                     : !shown.empty() && l.top >= height;
                if (hidden) {
                    break;
                }
            }
            // Only no-wrap trimming modes cut, and only lines wider than the box.
            if (cutLines && width > 0 && l.width > width) {
                Cut(l, format.trimming, width);
            }
            shown.push_back(l);
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);

        cut = static_cast<int>(shown.size()) < lines || pango_layout_is_ellipsized(layout);
        float left = 0;
        float right = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            Line& l = shown[i];
            cut = cut || l.cut;
            // Hand alignment: x = (box width - line width) * factor. A line wider than the box
            // gets a negative x when centred or far-aligned.
            if (!pangoAligns && width > 0) {
                l.x = (width - l.width) * AlignFactor(format.align);
            }
            left = i == 0 ? l.x : std::min(left, l.x);
            right = i == 0 ? l.x + l.width : std::max(right, l.x + l.width);
        }
        const float bottom = shown.empty() ? 0 : shown.back().bottom;
        // The leftover height times the factor. A 50 px box holding 20 px of text, centred, shifts
        // lines down by 15; taller text gives a negative shift.
        const float offsetY = height > 0 ? (height - bottom) * AlignFactor(format.lineAlign) : 0;
        for (Line& l : shown) {
            l.top += offsetY;
            l.bottom += offsetY;
            l.baseline += offsetY;
        }
        // The top is the vertical shift; the height is the last line's bottom from before the
        // shift.
        bounds = {left, offsetY, right - left, bottom};
    }

    // The shown line nearest to y.
    const Line* LineAt(float y) const {
        // The last line whose top is at or above y; the first line when y lies above them all.
        // Null only when no line is shown.
        const Line* best = nullptr;
        for (const Line& l : shown) {
            if (!best || y >= l.top) {
                best = &l;
            }
        }
        return best;
    }

    // Calls visit(run) for every glyph run of the shown lines.
    template <typename Visit>
    void ForShownRuns(Visit visit) const {
        // Visits whole lines, including glyphs past a cut; callers filter by endByte.
        for (const Line& l : shown) {
            for (GSList* r = l.line->runs; r; r = r->next) {
                visit(static_cast<PangoLayoutRun*>(r->data), l);
            }
        }
    }
};

// Defined here, where Impl is complete, so the unique_ptr can destroy it.
TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

// Only a real change counts, so a control that sets the same values on every paint keeps its
// layout.
void TextLayout::SetText(const std::wstring& text) {
    if (text != text_) {
        text_ = text;
        Invalidate();
    }
}

void TextLayout::SetFont(const Font& font) {
    if (!(font == font_)) {
        font_ = font;
        Invalidate();
    }
}

void TextLayout::SetFormat(const TextFormat& format) {
    if (!(format == format_)) {
        format_ = format;
        Invalidate();
    }
}

// A new width always forces a rebuild, because Pango's width and the cuts depend on it.
void TextLayout::SetBox(float width, float height) {
    if (width != width_) {
        Invalidate();
    } else if (height != height_) {
        // The height picks the lines shown and their vertical place; Pango
        // itself needs it only to end wrapped lines with an ellipsis.
        if (format_.wrap && format_.Ellipsis() && width_ > 0) {
            Invalidate();
        } else {
            remeasure_ = true;
        }
    }
    // Stored only after the comparisons above, which need the old values.
    width_ = width;
    height_ = height;
}

// The order matters: the text and font must be in the layout before SetShape, and Measure reads
// the shaped layout. layouts_ counts each rebuild.
TextLayout::Impl& TextLayout::Ready() {
    if (!impl_) {
        impl_ = std::make_unique<Impl>();
        // A fresh Impl holds no text yet, so it is shaped whatever the flags said.
        dirty_ = true;
    }
    if (dirty_) {
        impl_->SetText(text_);
        impl_->SetFont(font_);
        impl_->cutLines = impl_->SetShape(format_, width_, height_);
        ++layouts_;
    }
    if (dirty_ || remeasure_) {
        impl_->Measure(format_, width_, height_, impl_->cutLines);
        dirty_ = false;
        remeasure_ = false;
    }
    return *impl_;
}

// Needs impl_, so it is valid only after Ready. unitByte never decreases, so with {0, 1, 1, 5, 6}
// byte 1 gives unit 1, byte 3 gives 3, and byte 6 gives 4, the end.
int TextLayout::ByteToIndex(int byte) const {
    const std::vector<int>& units = impl_->unitByte;
    // The first unit starting at or after byte.
    const auto it = std::lower_bound(units.begin(), units.end(), byte);
    return static_cast<int>(it - units.begin());
}

// The index is clamped, so -3 gives byte 0 and any index past the end gives the UTF-8 length; with
// the map above, unit 2 gives byte 1.
int TextLayout::IndexToByte(int index) const {
    const std::vector<int>& units = impl_->unitByte;
    return units[static_cast<std::size_t>(
        std::clamp(index, 0, static_cast<int>(units.size()) - 1))];
}

SizeF TextLayout::Measure() {
    const Impl& impl = Ready();
    return {impl.bounds.width, impl.bounds.height};
}

RectF TextLayout::Bounds() {
    return Ready().bounds;
}

int TextLayout::LineCount() {
    return static_cast<int>(Ready().shown.size());
}

std::vector<RectF> TextLayout::LineRects() {
    std::vector<RectF> rects;
    // Empty text returns no rectangles without building a layout.
    if (text_.empty()) {
        return rects;
    }
    Impl& impl = Ready();
    for (const Impl::Line& l : impl.shown) {
        // The end of the line's text before any trailing blanks.
        int end = std::min(l.line->start_index + l.line->length, l.endByte);
        while (end > l.line->start_index &&
               (impl.utf8[end - 1] == ' ' || impl.utf8[end - 1] == '\t')) {
            --end;
        }
        int x = 0;
        pango_layout_line_index_to_x(l.line, end, FALSE, &x);
        const float width = std::min(l.width, static_cast<float>(x) / PANGO_SCALE);
        rects.push_back({l.x, l.top, std::max(width, 0.0f), l.bottom - l.top});
    }
    return rects;
}

bool TextLayout::Trimmed() {
    return Ready().cut;
}

namespace {

// Clips to the box, and to the shown part of a cut line.
void ClipTo(cairo_t* cr, PointF origin, float width, float height) {
    // A non-positive size leaves that axis unbounded, by spanning 1e6 on each side of zero.
    const double big = 1e6;
    cairo_new_path(cr);
    cairo_rectangle(cr, width > 0 ? origin.x : -big, height > 0 ? origin.y : -big,
                    width > 0 ? width : 2 * big, height > 0 ? height : 2 * big);
    cairo_clip(cr);
}

}  // namespace

// Clips to the box first. Each cut line is then clipped to its shown width, up to the ellipsis, so
// glyphs past the cut do not show. The 0.01 floor stops a zero width from making ClipTo unbounded.
void TextLayout::Draw(Graphics& g, PointF origin, const Brush& brush) {
    if (text_.empty()) {
        return;
    }
    Impl& impl = Ready();
    auto* cr = static_cast<cairo_t*>(g.Native());
    cairo_save(cr);
    ClipTo(cr, origin, width_, height_);
    g.SetSource(brush);
    for (const Impl::Line& l : impl.shown) {
        if (l.cut) {
            cairo_save(cr);
            const float shownWidth = l.dotsX >= 0 ? l.dotsX : l.width;
            ClipTo(cr, {origin.x + l.x, origin.y + l.top}, std::max(shownWidth, 0.01f),
                   std::max(l.bottom - l.top, 0.01f));
        }
        // A layout line is drawn with its baseline at the current point.
        cairo_move_to(cr, origin.x + l.x, origin.y + l.baseline);
        pango_cairo_show_layout_line(cr, l.line);
        if (l.cut) {
            cairo_restore(cr);
        }
        // Drawn after the line's own clip is restored, so the ellipsis is not cut off.
        if (l.dotsX >= 0) {
            cairo_move_to(cr, origin.x + l.x + l.dotsX, origin.y + l.baseline);
            pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(impl.dots, 0));
        }
    }
    cairo_restore(cr);
}

void TextLayout::DrawOutline(Graphics& g, PointF origin, const Pen& pen) {
    if (text_.empty()) {
        return;
    }
    Impl& impl = Ready();
    auto* cr = static_cast<cairo_t*>(g.Native());
    cairo_save(cr);
    // The clip grows by the pen width on every side so strokes outside the glyph edges survive; an
    // unbounded axis passes 0 and stays unbounded.
    const float grow = pen.width;
    ClipTo(cr, {origin.x - grow, origin.y - grow}, width_ > 0 ? width_ + 2 * grow : 0,
           height_ > 0 ? height_ + 2 * grow : 0);
    // Every glyph outline goes into one path, which is stroked once with round joins.
    cairo_new_path(cr);
    for (const Impl::Line& l : impl.shown) {
        cairo_move_to(cr, origin.x + l.x, origin.y + l.baseline);
        pango_cairo_layout_line_path(cr, l.line);
        if (l.dotsX >= 0) {
            cairo_move_to(cr, origin.x + l.x + l.dotsX, origin.y + l.baseline);
            pango_cairo_layout_line_path(cr, pango_layout_get_line_readonly(impl.dots, 0));
        }
    }
    g.SetSource(Brush::Solid(pen.color));
    cairo_set_line_width(cr, pen.width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

int TextLayout::HitTest(PointF point) {
    Impl& impl = Ready();
    const Impl::Line* l = impl.LineAt(point.y);
    if (text_.empty() || !l) {
        return 0;
    }
    int byte = 0;
    int trailing = 0;
    // x is taken relative to the line's origin. trailing is non-zero when the point lies on the
    // trailing half of a character.
    pango_layout_line_x_to_index(l->line, static_cast<int>((point.x - l->x) * PANGO_SCALE), &byte,
                                 &trailing);
    const char* text = impl.utf8.c_str();
    // Steps forward trailing characters, so a click on a character's right half puts the index
    // after it.
    byte = static_cast<int>(g_utf8_offset_to_pointer(text + byte, trailing) - text);
    // Clamped to the cut, so a point past the shown part maps to where the line was cut.
    return ByteToIndex(std::min(byte, l->endByte));
}

RectF TextLayout::CaretRect(int index) {
    Impl& impl = Ready();
    if (impl.shown.empty()) {
        // No shown line: a zero-width caret at the origin, one font size tall.
        return {0, 0, 0, font_.sizePx};
    }
    const int byte = IndexToByte(index);
    int lineNumber = 0;
    int x = 0;
    pango_layout_index_to_line_x(impl.layout, byte, FALSE, &lineNumber, &x);
    // An index on a hidden line puts the caret at the end of the last shown line.
    if (lineNumber >= static_cast<int>(impl.shown.size())) {
        const Impl::Line& last = impl.shown.back();
        return {last.x + last.width, last.top, 0, last.bottom - last.top};
    }
    const Impl::Line& l = impl.shown[static_cast<std::size_t>(lineNumber)];
    // On a cut line, an index past the cut sits at the shown width, which includes any ellipsis.
    const float at = l.cut && byte > l.endByte ? l.width : Px(x);
    return {l.x + at, l.top, 0, l.bottom - l.top};
}

std::wstring TextLayout::FontFamilyAt(int index) {
    Impl& impl = Ready();
    const int byte = IndexToByte(index);
    std::wstring family;
    // The first run covering the byte gives the family of the font Pango actually used. The result
    // is empty when no shown run covers the byte, as at the text's end or on a hidden line.
    impl.ForShownRuns([&](PangoLayoutRun* run, const Impl::Line&) {
        const PangoItem* item = run->item;
        if (family.empty() && byte >= item->offset && byte < item->offset + item->length &&
            item->analysis.font) {
            PangoFontDescription* desc = pango_font_describe(item->analysis.font);
            family = FromUtf8(pango_font_description_get_family(desc));
            pango_font_description_free(desc);
        }
    });
    return family;
}

int TextLayout::MissingGlyphCount() {
    Impl& impl = Ready();
    int missing = 0;
    impl.ForShownRuns([&](PangoLayoutRun* run, const Impl::Line& l) {
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            // Only glyphs whose cluster starts before the line's shown end count, so text past a
            // cut adds nothing.
            const bool shownGlyph = run->item->offset + run->glyphs->log_clusters[i] < l.endByte;
            if (shownGlyph && (run->glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG)) {
                ++missing;
            }
        }
    });
    return missing;
}

}  // namespace platform
