#pragma once
// The root element of a window and its layered surface: the composed
// background (picture, rounded clip and border, drawn once per ApplyShape),
// the back buffer the elements draw into, and the dirty region.
// Invalidations only add to the region; the window paints it at most once
// per turn of its loop, copying the background and drawing only the
// intersecting elements, and presents only what it painted. The buffers are
// allocated when the size changes, never per paint.
//
// It also keeps what every element of the tree relies on: the hovered
// element, element timers, and the deletes deferred to the end of an event.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/draw/Graphics.h"
#include "platform/draw/Image.h"
#include "platform/draw/Surface.h"
#include "platform/ui/UiTypes.h"
#include "ui/controls/CLayerWnd.h"

namespace platform {
class UiLoop;
}
class CxSkinToolTip;

class CLayerDialog : public CLayerWnd {
  public:
    // At most this many separate rectangles are kept; beyond, the two that
    // grow least when merged become one.
    static constexpr std::size_t kMaxDirtyRects = 8;
    static constexpr std::uint32_t kNoPictureColour = 0xFF808080;
    static constexpr std::uint32_t kBorderColour = 0xE0DDDDDD;
    static constexpr float kCornerArc = 25.0f;

    CLayerDialog();
    ~CLayerDialog() override;

    // ---- surface ----
    // Percent 0 (opaque) .. 100; values outside are clamped.
    virtual void SetTransparency(int percent);
    int Transparency() const { return transparency_; }
    std::uint8_t ConstantAlpha() const;
    // Loads the picture through the image cache and makes the root the
    // picture's size; false (and no picture) when it cannot be loaded.
    virtual bool SetBackgroundImage(const std::wstring& path);
    void SetBackgroundStretchMode(int mode) { stretchMode_ = mode; }
    // Composes the background (0 sizes take the picture's), recreates the
    // back buffer when the size changed, and places the window.
    virtual void ApplyShape(int width, int height, const platform::Path* clip, float borderWidth,
                            std::uint32_t borderColour);
    // The rounded outline of a dialog with corners (arcs of 25 pixels).
    static platform::Path RoundedOutline(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // ---- painting ----
    // Adds the rectangle (root coordinates; none = everything) to the dirty
    // region and asks for a paint.
    void InvalidateRect(const platform::Rect* rect, bool erase = false, int mode = 0) override;
    void InvalidateChild(CLayerWnd* child) override;
    // Paints and presents the dirty region now; false when it was empty.
    bool PaintDirty();
    // Paints and presents the whole window now.
    void PaintWindow();
    const std::vector<platform::Rect>& DirtyRegion() const { return dirty_; }
    // What the last paint drew and presented, for tests and tools.
    const std::vector<platform::Rect>& LastPaintedRegion() const { return lastPainted_; }
    std::uint64_t PaintCount() const { return paintCount_; }
    const platform::Surface& BackBuffer() const { return back_; }
    const platform::Surface& ComposedBackground() const { return background_; }

    // ---- what the tree relies on ----
    CLayerWnd* HoveredElement() const { return hovered_; }
    void SetHoveredElement(CLayerWnd* element) { hovered_ = element; }
    // Clears every slot and timer that names element or a descendant.
    void ForgetTree(CLayerWnd* element);
    virtual void ForgetElement(CLayerWnd* element);
    // Clears the hover, focus and capture slots that lie in subtree (it was
    // hidden); its tooltips and timers stay.
    virtual void ClearSlotsIn(CLayerWnd* subtree);
    // Event scope: deletes asked for inside it happen when it closes.
    void BeginEvent() { ++eventDepth_; }
    void EndEvent();
    bool InEvent() const { return eventDepth_ > 0; }
    void DeferDelete(CLayerWnd* element);
    // A repeating timer for element on the window's loop; 0 without one.
    std::uintptr_t StartTimer(CLayerWnd* element, unsigned intervalMs);
    void StopTimer(std::uintptr_t id);
    // Whether a posted element pointer still names an element of this tree.
    bool IsLiveElement(const void* element) const;

    virtual platform::UiLoop* Loop() const { return nullptr; }
    virtual platform::WindowId Window() const { return 0; }
    virtual CxSkinToolTip* ToolTip() { return nullptr; }
    virtual void SetWindowCursor(platform::CursorKind) {}
    // The window's top-left on the screen.
    virtual platform::Point ScreenOrigin() const { return {}; }

  protected:
    // The window hooks: ask for a paint, show painted pixels, place the window.
    virtual void RequestPaint() {}
    virtual void PresentRegion(const std::vector<platform::Rect>& region);
    virtual void PlaceWindow(int width, int height);
    virtual void ArmTimer(std::uintptr_t id, unsigned intervalMs);
    virtual void DisarmTimer(std::uintptr_t id);
    // Routes a fired timer to its element.
    void FireTimer(std::uintptr_t id);
    void PaintRegion(const std::vector<platform::Rect>& region);
    bool PaintPending() const { return !dirty_.empty(); }

  private:
    void AddDirty(const platform::Rect& rect);
    void ResizeBuffers(int width, int height);

    CLayerWnd* hovered_ = nullptr;
    platform::Surface back_;
    std::shared_ptr<const platform::Image> picture_;
    platform::Surface background_;
    int width_ = 0;
    int height_ = 0;
    int transparency_ = 0;
    std::recursive_mutex paintLock_;
    int stretchMode_ = 0;

    std::vector<platform::Rect> dirty_;
    std::vector<platform::Rect> painting_;
    std::vector<platform::Rect> lastPainted_;
    std::uint64_t paintCount_ = 0;
    int eventDepth_ = 0;
    std::vector<CLayerWnd*> graveyard_;
    std::map<std::uintptr_t, CLayerWnd*> timers_;
    std::uintptr_t nextTimer_ = 0x1000;
};
