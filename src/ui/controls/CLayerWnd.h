#pragma once
// A windowless element: a rectangle in its parent with children drawn in
// list order and hit-tested in reverse (later children lie on top). The
// root of a tree is a CLayerDialog, which owns the window, the back buffer
// and the focus, capture and hover slots. Elements own their children.
//
// Destroying elements from inside their own callbacks (a click that
// navigates away) is safe only through DestroyElement and DestroyChildren:
// they unlink at once, clear the host's slots, and hand the objects to the
// host, which deletes them when the event that is being handled is over.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/Graphics.h"
#include "platform/ui/UiTypes.h"

class CLayerDialog;

class CLayerWnd {
  public:
    CLayerWnd();
    virtual ~CLayerWnd();
    CLayerWnd(const CLayerWnd&) = delete;
    CLayerWnd& operator=(const CLayerWnd&) = delete;

    // Unlinks element from its parent and deletes it (at the end of the
    // current event when its host is handling one).
    static void DestroyElement(CLayerWnd* element);

    // ---- tree ----
    virtual void InvalidateChild(CLayerWnd* child);
    // Stores the rectangle and identifier and appends this element to the
    // parent's children (the parent takes ownership); returns 1.
    virtual int Create(const platform::Rect& rect, CLayerWnd* parent, int id);
    virtual void DestroyChildren();
    // Draws onto g, whose origin is this element's top-left; clip is in
    // this element's coordinates (none: everything).
    virtual void Draw(platform::Graphics& g, const platform::Rect* clip);
    virtual platform::Rect GetClientRect() const;
    virtual platform::Rect GetRect() const { return rect_; }
    // The rectangle the element covers when drawn (its transformed bounds).
    virtual platform::Rect GetDrawRect() const { return rect_; }

    // ---- input; points are in this element's coordinates ----
    virtual void LButtonDown(std::uint32_t flags, int x, int y);
    virtual void RButtonDown(std::uint32_t flags, int x, int y);
    virtual void MouseMove(std::uint32_t flags, int x, int y);
    virtual void LButtonUp(std::uint32_t flags, int x, int y);
    virtual void LButtonDblClk(std::uint32_t flags, int x, int y);
    virtual void RButtonUp(std::uint32_t flags, int x, int y);
    // This element and every descendant.
    virtual void MouseLeaveAll();
    virtual void MouseLeave();
    virtual bool MouseWheel(std::uint32_t flags, int delta, int x, int y);
    virtual void KeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags);
    // Forwarded to every visible, enabled child.
    virtual void Broadcast(int code);
    virtual void OnKillFocus() {}
    // Point in the parent's coordinates.
    virtual bool HitTest(int x, int y) const;
    // Rectangle in this element's coordinates; reaches the root clipped to
    // each parent on the way.
    virtual void InvalidateRect(const platform::Rect* rect, bool erase = false, int mode = 0);
    virtual void SetFocus();
    virtual void KillFocus();
    virtual void ReleaseCapture();
    // Draws the children intersecting clip (this element's coordinates).
    virtual void Paint(platform::Graphics& g, const platform::Rect* clip);
    // The deepest visible element under point (this element's coordinates),
    // or null when no child lies there.
    virtual CLayerWnd* ChildFromPoint(platform::Point point);
    virtual bool IsContainer() const { return true; }
    virtual void SetFocusElement(CLayerWnd* element);
    virtual CLayerWnd* GetFocusElement() const;
    virtual void SetCaptureElement(CLayerWnd* element);
    virtual CLayerWnd* GetCaptureElement() const;
    virtual int Reserved37() { return 0; }
    // A message addressed to this element (numbers 2025..3023).
    virtual int OnMessage(std::uint32_t message, std::intptr_t param, int reserved);
    // A timer started with CLayerDialog::StartTimer for this element.
    virtual void OnTimer(std::uintptr_t id);
    // The host's window now exists (tooltip, timers): elements created
    // before it finish what needs it.
    virtual void OnHostReady();

    // ---- state ----
    const std::wstring& GetWindowName() const { return name_; }
    void SetWindowName(const std::wstring& name) { name_ = name; }
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible);
    bool IsCreated() const { return created_; }
    // Own flag only; see IsEnabledThroughAncestors.
    bool IsEnabledSelf() const { return enabled_; }
    void SetEnabledSelf(bool enabled);
    // Enabled when this element and every ancestor are.
    bool IsEnabledThroughAncestors() const;
    bool IsHovered() const { return hovered_; }
    int GetId() const { return id_; }
    void MoveTo(const platform::Rect& rect);
    CLayerWnd* Parent() const { return parent_; }
    const std::vector<CLayerWnd*>& Children() const { return children_; }
    // The root: the first element up the parents that has a host.
    CLayerWnd* Root();
    CLayerDialog* Host();
    // This element's top-left in the root's coordinates.
    platform::Point OffsetInRoot() const;
    // True while the host paints this element.
    bool IsPainting() const;
    // Whether candidate is this element or one of its descendants; compares
    // addresses only, so a dangling candidate is never dereferenced.
    bool Contains(const CLayerWnd* candidate) const;

  protected:
    // A child, visible, enabled and hit at (x, y) of this element, last first.
    CLayerWnd* DispatchTarget(int x, int y) const;
    void SetHovered(bool hovered) { hovered_ = hovered; }
    void SetPainting(bool painting);
    void SetHostOnRoot(CLayerDialog* host) { host_ = host; }
    platform::Rect rect_;

  private:
    void Unlink();
    std::wstring name_;
    bool hovered_ = false;
    bool visible_ = true;
    std::vector<CLayerWnd*> children_;
    bool created_ = false;
    CLayerWnd* parent_ = nullptr;
    CLayerDialog* host_ = nullptr;
    bool painting_ = true;
    bool enabled_ = true;
    int id_ = 0;
};
