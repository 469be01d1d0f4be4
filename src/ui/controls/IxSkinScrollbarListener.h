#pragma once
// What a scroll bar reports, each with the scroll bar's name: the same two
// shapes as the slider's callbacks.
#include <string>

class IxSkinScrollbarListener {
  public:
    static constexpr int kFlagFinal = 0;     // a page, line or wheel step, the end of a drag
    static constexpr int kFlagTracking = 1;  // the thumb is being dragged

    virtual ~IxSkinScrollbarListener() = default;
    virtual void OnScrollPosChanged(const std::wstring& name, int position, int flag) = 0;
    // Asked while dragging before the thumb moves to candidate; 0 keeps it.
    virtual int CanScrollChange(const std::wstring& name, int candidate) = 0;
};
