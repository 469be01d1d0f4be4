#pragma once
// The slider's own operations. Setters throw CxSkinControlsException on
// values they refuse (a range whose maximum is not above its minimum, a
// position outside the range, an unknown form or value scale, a picture
// that cannot be loaded) and leave the property as it was.
#include <cstdint>
#include <string>

class IxSkinSliderListener;

class IxSkinSlider {
  public:
    // Forms of a slider.
    enum Form {
        kHorizontal = 0,
        kVertical = 1,
        kProgressHorizontal = 2,  // a bar without a thumb; takes no input
        kProgressVertical = 3,
    };
    // Picture slots of SetSkinImage.
    enum Picture { kBar = 0, kFilled = 1, kThumb = 2, kThumbOver = 3, kThumbDown = 4 };

    virtual ~IxSkinSlider() = default;
    virtual void SetForm(int form) = 0;
    virtual int GetForm() = 0;
    virtual void SetRange(int minimum, int maximum) = 0;
    virtual int GetMin() = 0;
    virtual int GetMax() = 0;
    virtual void SetPos(int position, bool redraw) = 0;
    virtual int GetPos() = 0;
    // 1, 10, 100, ... : displayed values get one decimal per power of ten.
    virtual void SetValueScale(int scale) = 0;
    // Displayed values with one decimal whatever the scale.
    virtual void SetOneDecimal(bool on) = 0;
    // The value shown as a tooltip while the thumb moves.
    virtual void SetValueTip(bool on) = 0;
    virtual void SetSmallChange(int step) = 0;
    virtual void SetLargeChange(int step) = 0;
    virtual void SetSkinImage(int picture, const std::wstring& path) = 0;
    // Bar, filled bar and thumb in one call; a slider form needs a thumb,
    // every form a bar.
    virtual void SetMap(const std::wstring& bar, const std::wstring& filled,
                        const std::wstring& thumb) = 0;
    virtual void SetFilledColor(std::uint32_t argb) = 0;
    virtual void SetListener(IxSkinSliderListener* listener) = 0;
    // The displayed text of the current position.
    virtual std::wstring GetValueText() = 0;
};
