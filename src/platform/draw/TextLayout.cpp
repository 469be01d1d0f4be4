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

constexpr double kDpi = 96;

float Px(int pangoUnits) {
    return static_cast<float>(pangoUnits) / PANGO_SCALE;
}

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

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool HighSurrogate(wchar_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool LowSurrogate(wchar_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

struct TextLayout::Impl {
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    std::string utf8;
    // The byte each wchar_t unit starts at (both units of a surrogate pair
    // start at the pair's character), and the end: length + 1 entries.
    std::vector<int> unitByte;

    // What is shown, in box coordinates.
    int lines = 0;
    int shownLines = 0;
    bool cut = false;
    float offsetX = 0;  // added to Pango's coordinates
    float offsetY = 0;
    RectF bounds;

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
    }
    ~Impl() {
        g_object_unref(layout);
        g_object_unref(context);
    }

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
            } else if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
                c = 0xFFFD;  // Pango takes valid UTF-8 without NULs only
            }
            AppendUtf8(utf8, c);
        }
        unitByte[text.size()] = static_cast<int>(utf8.size());
        pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    }

    void SetFont(const Font& font) {
        PangoFontDescription* desc = pango_font_description_new();
        pango_font_description_set_family(desc, ToUtf8(font.family).c_str());
        pango_font_description_set_absolute_size(desc, std::max(1.0f, font.sizePx) * PANGO_SCALE);
        pango_font_description_set_weight(desc,
                                          font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(desc,
                                         font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_layout_set_font_description(layout, desc);
        pango_font_description_free(desc);
        PangoAttrList* attributes = pango_attr_list_new();
        if (font.underline) {
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        }
        if (font.strikeout) {
            pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
        }
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }

    // Width, wrapping and trimming; true when only the first line is shown
    // (a no-wrap line cut at a character or word).
    bool SetShape(const TextFormat& format, float width, float height) {
        pango_layout_set_width(layout, -1);
        pango_layout_set_height(layout, -1);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, PangoAlign(format.align));
        if (width <= 0) {
            return false;
        }
        const PangoEllipsizeMode ellipsis = format.trimming == TextFormat::Trimming::EllipsisPath
                                                ? PANGO_ELLIPSIZE_MIDDLE
                                                : PANGO_ELLIPSIZE_END;
        const int pangoWidth = static_cast<int>(std::lround(width * PANGO_SCALE));
        if (format.wrap) {
            pango_layout_set_width(layout, pangoWidth);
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
                // Wrapped at the box edge, and only the first line shown.
                pango_layout_set_width(layout, pangoWidth);
                pango_layout_set_wrap(layout, format.trimming == TextFormat::Trimming::Word
                                                  ? PANGO_WRAP_WORD
                                                  : PANGO_WRAP_CHAR);
                return true;
            default:
                pango_layout_set_width(layout, pangoWidth);
                pango_layout_set_ellipsize(layout, ellipsis);
                return false;
        }
    }

    // Which lines show, where they lie and how far they move to align.
    void Measure(const TextFormat& format, float width, float height, bool firstLineOnly) {
        lines = pango_layout_get_line_count(layout);
        shownLines = firstLineOnly ? std::min(lines, 1) : lines;
        float bottom = 0;
        float left = 0;
        float right = 0;
        int counted = 0;
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        for (int i = 0; i < shownLines; ++i) {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            const float top = Px(logical.y);
            const float lineBottom = Px(logical.y + logical.height);
            if (height > 0) {
                // With the line limit only whole lines show, else every line
                // that starts inside the box (the box clips the last).
                const bool hidden =
                    format.lineLimit ? lineBottom > height + 0.01f : counted > 0 && top >= height;
                if (hidden) {
                    break;
                }
            }
            left = counted == 0 ? Px(logical.x) : std::min(left, Px(logical.x));
            right = counted == 0 ? Px(logical.x + logical.width)
                                 : std::max(right, Px(logical.x + logical.width));
            bottom = lineBottom;
            ++counted;
            if (!pango_layout_iter_next_line(iter)) {
                break;
            }
        }
        pango_layout_iter_free(iter);
        shownLines = counted;
        cut = shownLines < lines || pango_layout_is_ellipsized(layout);
        offsetX = 0;
        if (pango_layout_get_width(layout) < 0 && width > 0) {
            offsetX = (width - (right - left)) * AlignFactor(format.align) - left;
        }
        offsetY = height > 0 ? (height - bottom) * AlignFactor(format.lineAlign) : 0;
        bounds = {left + offsetX, offsetY, right - left, bottom};
    }

    // Calls draw(line, x, y) for every shown line at its baseline in box
    // coordinates.
    template <typename Draw>
    void ForShownLines(Draw draw) {
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        for (int i = 0; i < shownLines; ++i) {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            const float baseline = Px(pango_layout_iter_get_baseline(iter));
            draw(pango_layout_iter_get_line_readonly(iter), Px(logical.x) + offsetX,
                 baseline + offsetY);
            if (!pango_layout_iter_next_line(iter)) {
                break;
            }
        }
        pango_layout_iter_free(iter);
    }

    // Calls visit(run) for every glyph run of the shown lines.
    template <typename Visit>
    void ForShownRuns(Visit visit) {
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        int line = 0;
        do {
            if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter)) {
                visit(run);
            } else if (++line >= shownLines) {
                break;  // the end of a line
            }
        } while (pango_layout_iter_next_run(iter));
        pango_layout_iter_free(iter);
    }
};

TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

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

void TextLayout::SetBox(float width, float height) {
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        Invalidate();
    }
}

TextLayout::Impl& TextLayout::Ready() {
    if (!impl_) {
        impl_ = std::make_unique<Impl>();
        dirty_ = true;
    }
    if (dirty_) {
        impl_->SetText(text_);
        impl_->SetFont(font_);
        const bool firstLineOnly = impl_->SetShape(format_, width_, height_);
        impl_->Measure(format_, width_, height_, firstLineOnly);
        dirty_ = false;
        ++layouts_;
    }
    return *impl_;
}

int TextLayout::ByteToIndex(int byte) const {
    const std::vector<int>& units = impl_->unitByte;
    // The first unit starting at or after byte.
    const auto it = std::lower_bound(units.begin(), units.end(), byte);
    return static_cast<int>(it - units.begin());
}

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
    return Ready().shownLines;
}

bool TextLayout::Trimmed() {
    return Ready().cut;
}

void TextLayout::Draw(Graphics& g, PointF origin, const Brush& brush) {
    if (text_.empty()) {
        return;
    }
    Impl& impl = Ready();
    auto* cr = static_cast<cairo_t*>(g.Native());
    cairo_save(cr);
    if (width_ > 0 || height_ > 0) {
        const double big = 1e6;
        cairo_new_path(cr);
        cairo_rectangle(cr, width_ > 0 ? origin.x : -big, height_ > 0 ? origin.y : -big,
                        width_ > 0 ? width_ : 2 * big, height_ > 0 ? height_ : 2 * big);
        cairo_clip(cr);
    }
    g.SetSource(brush);
    impl.ForShownLines([&](PangoLayoutLine* line, float x, float y) {
        cairo_move_to(cr, origin.x + x, origin.y + y);
        pango_cairo_show_layout_line(cr, line);
    });
    cairo_restore(cr);
}

void TextLayout::DrawOutline(Graphics& g, PointF origin, const Pen& pen) {
    if (text_.empty()) {
        return;
    }
    Impl& impl = Ready();
    auto* cr = static_cast<cairo_t*>(g.Native());
    cairo_save(cr);
    cairo_new_path(cr);
    impl.ForShownLines([&](PangoLayoutLine* line, float x, float y) {
        cairo_move_to(cr, origin.x + x, origin.y + y);
        pango_cairo_layout_line_path(cr, line);
    });
    g.SetSource(Brush::Solid(pen.color));
    cairo_set_line_width(cr, pen.width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

int TextLayout::HitTest(PointF point) {
    Impl& impl = Ready();
    if (text_.empty() || impl.shownLines == 0) {
        return 0;
    }
    // Points above or below the shown lines count as on the first or last.
    const float y =
        std::clamp(point.y - impl.offsetY, 0.0f, std::max(0.0f, impl.bounds.height - 0.5f));
    int byte = 0;
    int trailing = 0;
    pango_layout_xy_to_index(impl.layout, static_cast<int>((point.x - impl.offsetX) * PANGO_SCALE),
                             static_cast<int>(y * PANGO_SCALE), &byte, &trailing);
    const char* text = impl.utf8.c_str();
    const char* at = g_utf8_offset_to_pointer(text + byte, trailing);
    return ByteToIndex(static_cast<int>(at - text));
}

RectF TextLayout::CaretRect(int index) {
    Impl& impl = Ready();
    PangoRectangle strong;
    pango_layout_get_cursor_pos(impl.layout, IndexToByte(index), &strong, nullptr);
    return {Px(strong.x) + impl.offsetX, Px(strong.y) + impl.offsetY, 0, Px(strong.height)};
}

std::wstring TextLayout::FontFamilyAt(int index) {
    Impl& impl = Ready();
    const int byte = IndexToByte(index);
    std::wstring family;
    impl.ForShownRuns([&](PangoLayoutRun* run) {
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
    impl.ForShownRuns([&](PangoLayoutRun* run) {
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            if (run->glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
                ++missing;
            }
        }
    });
    return missing;
}

}  // namespace platform
