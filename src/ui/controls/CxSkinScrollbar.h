#pragma once
// A vertical or horizontal scroll bar: a track with a thumb sized by the
// page's share of the range (three-part stretched along the bar). A press on
// the track pages towards the press, a press on the thumb drags it (asking
// the listener before every move), the wheel steps by lines.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/draw/Image.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/IxSkinScrollbar.h"
#include "ui/controls/SkinTrackGeometry.h"

class CxSkinScrollbar : public CxSkinCtrl, public IxSkinScrollbar {
  public:
    static constexpr int kMinThumb = 16;
    static constexpr int kWheelLines = 3;

    CxSkinScrollbar();

    // ---- IxSkinScrollbar ----
    void SetVertical(bool vertical) override { vertical_ = vertical; }
    bool IsVertical() override { return vertical_; }
    void SetRange(int minimum, int maximum) override;
    int GetMin() override { return min_; }
    int GetMax() override { return max_; }
    void SetPageSize(int page) override;
    int GetPageSize() override { return page_; }
    void SetLineSize(int line) override;
    void SetPos(int position, bool redraw) override;
    int GetPos() override { return pos_; }
    int GetMaxPos() override;
    void SetSkinImage(int picture, const std::wstring& path) override;
    void SetListener(IxSkinScrollbarListener* listener) override { listener_ = listener; }

    // ---- control ----
    CxSkinCtrl* Clone() override;
    void LButtonDown(std::uint32_t flags, int x, int y) override;
    void MouseMove(std::uint32_t flags, int x, int y) override;
    void LButtonUp(std::uint32_t flags, int x, int y) override;
    void MouseLeave() override;
    bool MouseWheel(std::uint32_t flags, int delta, int x, int y) override;

    // ---- for owners and tests ----
    platform::Rect ThumbRect();
    bool IsDragging() const { return dragging_; }
    // Moves by delta units and reports; false when nothing changed.
    bool ScrollBy(int delta);

  protected:
    void DrawControl(platform::Graphics& g) override;

  private:
    SkinTrackGeometry& Geometry();
    bool MoveTo(int position, int flag);

    bool vertical_ = true;
    int min_ = 0;
    int max_ = 100;
    int page_ = 10;
    int line_ = 1;
    int pos_ = 0;
    std::shared_ptr<const platform::Image> pictures_[4];
    IxSkinScrollbarListener* listener_ = nullptr;
    SkinTrackGeometry geometry_;
    bool dragging_ = false;
    bool moved_ = false;
    int grab_ = 0;
    bool thumbOver_ = false;
};
