#pragma once
// A slider or progress bar, horizontal or vertical, over bar, filled-bar
// and thumb pictures (plain shapes in the control's colours when a picture
// is missing). A vertical slider has its minimum at the bottom. Clicking
// the track moves the thumb there; dragging the thumb asks the listener's
// CanChange before every move; the wheel and the arrow keys step by the
// small change, Page Up/Down by the large one, Home/End to the ends.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/draw/Image.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/IxSkinSlider.h"
#include "ui/controls/SkinTrackGeometry.h"

class CxSkinSlider : public CxSkinCtrl, public IxSkinSlider {
  public:
    // Thumb length without a thumb picture, and bar thickness without a bar picture.
    static constexpr int kDefaultThumb = 12;
    static constexpr int kDefaultBar = 6;
    static constexpr int kMaxScaleDigits = 9;

    CxSkinSlider();

    // ---- IxSkinSlider ----
    void SetForm(int form) override;
    int GetForm() override { return form_; }
    void SetRange(int minimum, int maximum) override;
    int GetMin() override { return min_; }
    int GetMax() override { return max_; }
    void SetPos(int position, bool redraw) override;
    int GetPos() override { return pos_; }
    void SetValueScale(int scale) override;
    void SetOneDecimal(bool on) override { oneDecimal_ = on; }
    void SetValueTip(bool on) override { valueTip_ = on; }
    void SetSmallChange(int step) override;
    void SetLargeChange(int step) override;
    void SetSkinImage(int picture, const std::wstring& path) override;
    void SetMap(const std::wstring& bar, const std::wstring& filled,
                const std::wstring& thumb) override;
    void SetFilledColor(std::uint32_t argb) override { filledColour_ = argb; }
    void SetListener(IxSkinSliderListener* listener) override { listener_ = listener; }
    std::wstring GetValueText() override;

    // ---- control ----
    CxSkinCtrl* Clone() override;
    void CopyTo(CxSkinCtrl* other) override;
    void LButtonDown(std::uint32_t flags, int x, int y) override;
    void MouseMove(std::uint32_t flags, int x, int y) override;
    void LButtonUp(std::uint32_t flags, int x, int y) override;
    void MouseLeave() override;
    bool MouseWheel(std::uint32_t flags, int delta, int x, int y) override;
    void KeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) override;

    // ---- for tests and tools ----
    bool IsVertical() const { return form_ == kVertical || form_ == kProgressVertical; }
    bool IsProgress() const { return form_ == kProgressHorizontal || form_ == kProgressVertical; }
    bool IsDragging() const { return dragging_; }
    // The thumb's rectangle in the control's coordinates (empty for a progress bar).
    platform::Rect ThumbRect();
    // The value reported for position: divided by the scale when it exceeds 1.
    double ValueOf(int position) const;

  protected:
    void DrawControl(platform::Graphics& g) override;

  private:
    SkinTrackGeometry& Geometry();
    int Along(int x, int y) const { return IsVertical() ? y : x; }
    // Moves to position (clamped) and reports it; false when nothing changed.
    bool StepTo(int position, int flag);
    void Notify(int flag);
    void DrawBar(platform::Graphics& g, const platform::RectF& whole, int fill);

    int form_ = kHorizontal;
    int min_ = 0;
    int max_ = 100;
    int pos_ = 0;
    int scale_ = 1;
    int scaleDigits_ = 0;
    bool oneDecimal_ = false;
    bool valueTip_ = false;
    int smallChange_ = 1;
    int largeChange_ = 10;
    std::shared_ptr<const platform::Image> pictures_[5];
    std::uint32_t filledColour_ = 0xFF3C8CE7;
    IxSkinSliderListener* listener_ = nullptr;
    SkinTrackGeometry geometry_;
    bool dragging_ = false;
    bool moved_ = false;
    int grab_ = 0;
    bool thumbOver_ = false;
};
