#pragma once
// What a slider reports to its page handler, each with the slider's name.
#include <string>

class IxSkinSliderListener {
  public:
    // Flags of OnPosChanged.
    static constexpr int kFlagFinal = 0;     // a click, key, wheel or the end of a drag
    static constexpr int kFlagTracking = 1;  // the thumb is being dragged

    virtual ~IxSkinSliderListener() = default;
    // value is the position divided by the value scale when the scale
    // exceeds 1, else the position.
    virtual void OnPosChanged(const std::wstring& name, double value, int flag) = 0;
    // Asked while dragging before the thumb moves to candidate; 0 keeps it
    // where it is.
    virtual int CanChange(const std::wstring& name, int candidate) = 0;
};
