#pragma once
// The panel's own operations: a container whose content scrolls.
#include <string>

class IxSkinPanelListener;

class IxSkinPanel {
  public:
    virtual ~IxSkinPanel() = default;
    virtual void SetBkImage(const std::wstring& path) = 0;
    virtual void SetStretchMode(int mode) = 0;
    // Pixels one wheel notch scrolls; values below 1 are refused.
    virtual void SetScrollStep(int vertical, int horizontal) = 0;
    // A vertical scroll bar at the right edge while the content is taller
    // than the panel.
    virtual void SetShowScrollbar(bool show) = 0;
    // Scroll offsets, clamped to the content.
    virtual void ScrollTo(int x, int y) = 0;
    virtual int GetScrollX() = 0;
    virtual int GetScrollY() = 0;
    // The content's size: the children's extent.
    virtual int GetContentWidth() = 0;
    virtual int GetContentHeight() = 0;
    virtual void SetListener(IxSkinPanelListener* listener) = 0;
};
