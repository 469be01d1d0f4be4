/*
 * Makes a radio button that tells its owning tab when a click newly checks it, and draws a plain
 * tab face when no normal picture is set.
 */
#include "ui/controls/CxSkinTabItem.h"

#include "ui/controls/CxSkinTab.h"
#include "ui/controls/SkinDrawing.h"

CxSkinCtrl* CxSkinTabItem::Clone() {
    auto* copy = new CxSkinTabItem(tab_);
    CopyTo(copy);
    copy->SetGroupName(GetGroupName());
    return copy;
}

void CxSkinTabItem::LButtonUp(std::uint32_t flags, int x, int y) {
    // The check state is compared around the base handler, so only a click that newly checks the
    // item reaches the tab; clicking the selected item does nothing more.
    const bool before = GetCheck();
    CxSkinRadioButton::LButtonUp(flags, x, y);
    if (!before && GetCheck() && tab_) {
        tab_->ItemSelected(this);
    }
}

void CxSkinTabItem::DrawControl(platform::Graphics& g) {
    if (!Picture(kNormal)) {
        // Without pictures: a plain tab face, lighter when selected.
        const std::uint32_t face = GetCheck() ? 0xFF4A6FA5 : (IsOver() ? 0xFF3A4654 : 0xFF2A323C);
        platform::Path path;
        // The rounded rectangle reaches 4 past the bottom and is then clipped to the control, so
        // only its top corners look rounded.
        path.AddRoundedRect(
            {0.5f, 0.5f, static_cast<float>(width_) - 1, static_cast<float>(height_) + 4}, 4);
        g.Save();
        g.ClipRect({0, 0, static_cast<float>(width_), static_cast<float>(height_)});
        g.FillPath(path, platform::Brush::Solid(skin_draw::WithOpacity(face, Opacity())));
        g.Restore();
    }
    CxSkinRadioButton::DrawControl(g);
}
