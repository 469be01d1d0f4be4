/*
 * Draws one menu row and forwards pointer events to its menu. Flags decide the look: a separator
 * is a thin line, a greyed item is never drawn hot, and a checked item puts a mark in the title
 * column ahead of any content image. Picture setters go through the shared image cache. Each
 * setter throws on a failed load and leaves the slot empty, while an empty path leaves the slot as
 * it was. Pointer moves ask the menu to make the row hot, and a release inside the row asks it to
 * choose.
 */
#include "ui/controls/CxSkinMenuItem.h"

#include <cmath>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/CxSkinMenu.h"
#include "ui/controls/SkinDrawing.h"

CxSkinMenuItem::CxSkinMenuItem(CxSkinMenu* menu) : menu_(menu) {
    foreground_ = 0xFFE8E8E8;
    textAlignment_ = 0;
    fontSize_ = 14;
}

void CxSkinMenuItem::SetItemHeight(int height) {
    if (height < 0) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinMenuItem::SetItemHeight: height is invalid (nHeight={})!", height));
    }
    height_px_ = height;
}

void CxSkinMenuItem::SetTitleWidth(int width) {
    if (width < 0) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinMenuItem::SetTitleWidth: width is invalid (nWidth={})!", width));
    }
    titleWidth_ = width;
}

void CxSkinMenuItem::LoadImage(const std::wstring& normal, const std::wstring& hover) {
    auto& cache = CxSkinImageCache::Instance();
    // Each path is handled on its own. A failing normal picture throws before the hover path is
    // looked at.
    if (!normal.empty()) {
        // Reset before loading, so a failed load leaves no picture rather than the old one.
        normal_.reset();
        normal_ = cache.Load(normal);
        if (!normal_) {
            throw CxSkinControlsException(L"LoadImage: failed to load " + normal);
        }
    }
    if (!hover.empty()) {
        hover_.reset();
        hover_ = cache.Load(hover);
        if (!hover_) {
            throw CxSkinControlsException(L"LoadImage: failed to load " + hover);
        }
    }
}

void CxSkinMenuItem::SetItemContentImage(const std::wstring& path) {
    if (path.empty()) {
        return;
    }
    // As with LoadImage, the old image is dropped before the load, so a failure leaves the slot
    // empty.
    content_.reset();
    content_ = CxSkinImageCache::Instance().Load(path);
    if (!content_) {
        throw CxSkinControlsException(L"SetItemContentImage: failed to load " + path);
    }
}

void CxSkinMenuItem::SetHoverColors(std::uint32_t background, std::uint32_t foreground) {
    hoverBackground_ = background;
    hoverForeground_ = foreground;
}

void CxSkinMenuItem::SetHot(bool hot) {
    if (hot_ != hot) {
        hot_ = hot;
        Redraw();
    }
}

void CxSkinMenuItem::MouseMove(std::uint32_t, int, int) {
    if (menu_) {
        // Sent on every move; the menu's SetHot returns early when the row is already hot.
        menu_->HoverItem(this);
    }
}

void CxSkinMenuItem::LButtonUp(std::uint32_t, int x, int y) {
    // Pressing on one row and releasing outside it chooses nothing, and greyed rows and separators
    // are ignored.
    if (menu_ && ContainsLocal(x, y) && IsChoosable()) {
        menu_->Choose(this);
    }
}

void CxSkinMenuItem::DrawControl(platform::Graphics& g) {
    const auto w = static_cast<float>(width_);
    const auto h = static_cast<float>(height_);
    const float opacity = Opacity();
    if (IsSeparator()) {
        // A 1-pixel line at the vertical middle, from the title column to 4 pixels short of the
        // right edge. A 7-pixel separator puts it at y = 3.
        g.FillRect({static_cast<float>(titleWidth_), std::floor(h / 2), w - titleWidth_ - 4, 1},
                   platform::Brush::Solid(skin_draw::WithOpacity(0xFF5A6470, opacity)));
        return;
    }
    const bool hot = hot_ && IsChoosable();
    // A hot row without a hover picture still draws its normal picture, and the hover colour fill
    // is then skipped.
    const platform::Image* picture = hot && hover_ ? hover_.get() : normal_.get();
    if (picture) {
        skin_draw::DrawPicture(g, picture->Frame(0), {0, 0, w, h}, 0, opacity);
    } else if (hot) {
        g.FillRect({0, 0, w, h},
                   platform::Brush::Solid(skin_draw::WithOpacity(hoverBackground_, opacity)));
    }
    const std::uint32_t colour =
        !IsChoosable() ? foregroundDisabled_ : (hot ? hoverForeground_ : foreground_);
    if ((flags_ & kChecked) != 0) {
        // A check mark in the title column.
        const float cx = static_cast<float>(titleWidth_) / 2;
        const platform::Pen pen{skin_draw::WithOpacity(colour, opacity), 2};
        // Two strokes around the column's centre. A 26-pixel title column gives cx = 13, with
        // lines from (8, h/2) to (12, h/2+4) and on to (19, h/2-4).
        g.DrawLine({cx - 5, h / 2}, {cx - 1, h / 2 + 4}, pen);
        g.DrawLine({cx - 1, h / 2 + 4}, {cx + 6, h / 2 - 4}, pen);
    } else if (content_) {
        // Centred in the title column; only the vertical offset is rounded.
        g.DrawImage(content_->Frame(0),
                    (static_cast<float>(titleWidth_) - static_cast<float>(content_->Width())) / 2,
                    std::round((h - static_cast<float>(content_->Height())) / 2), opacity);
    }
    // Text fills the area after the title column, stopping 8 pixels short of the right edge.
    DrawControlText(g, text_, {static_cast<float>(titleWidth_), 0, w - titleWidth_ - 8, h}, colour,
                    false);
}
