#pragma once
// The scroll bar's own operations. The position runs from the minimum to
// the maximum less the page (the first unit shown). Refused values (a range
// whose maximum is not above its minimum, a negative page or line, a
// position outside the range) throw CxSkinControlsException and change
// nothing.
#include <string>

class IxSkinScrollbarListener;

class IxSkinScrollbar {
  public:
    enum Picture { kBackground = 0, kThumb = 1, kThumbOver = 2, kThumbDown = 3 };

    virtual ~IxSkinScrollbar() = default;
    virtual void SetVertical(bool vertical) = 0;
    virtual bool IsVertical() = 0;
    virtual void SetRange(int minimum, int maximum) = 0;
    virtual int GetMin() = 0;
    virtual int GetMax() = 0;
    // Units shown at once; the thumb's share of the track.
    virtual void SetPageSize(int page) = 0;
    virtual int GetPageSize() = 0;
    virtual void SetLineSize(int line) = 0;
    virtual void SetPos(int position, bool redraw) = 0;
    virtual int GetPos() = 0;
    // The largest position: maximum less the page, never below the minimum.
    virtual int GetMaxPos() = 0;
    virtual void SetSkinImage(int picture, const std::wstring& path) = 0;
    virtual void SetListener(IxSkinScrollbarListener* listener) = 0;
};
