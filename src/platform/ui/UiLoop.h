#pragma once
// The user-interface thread's message loop: windows addressed by handles,
// messages posted from any thread or sent synchronously, closures run on
// the loop's thread, per-window timers on the layer's clock, nested modal
// loops, activation, mouse capture and dragging. Everything but Post, Send,
// PostTask, Wake and IsWindow must be called on the loop's own thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/ui/UiBackend.h"
#include "platform/ui/UiMessages.h"
#include "platform/ui/UiTypes.h"

namespace platform {

struct Message {
    WindowId window = 0;
    std::uint32_t id = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// The code behind one window.
class WindowHandler {
  public:
    virtual ~WindowHandler() = default;
    virtual std::intptr_t OnMessage(const Message& message) = 0;
};

class UiLoop {
  public:
    // Modal result when a loop is unwound without a result of its own.
    static constexpr int kModalCancel = 2;
    static constexpr unsigned kDoubleClickMs = 500;
    static constexpr int kDoubleClickDistance = 4;
    // Least time between two paints of one window (one frame at 60 Hz).
    static constexpr unsigned kFrameMs = 16;

    UiLoop(UiBackend& backend, Clock& clock);
    ~UiLoop();
    UiLoop(const UiLoop&) = delete;
    UiLoop& operator=(const UiLoop&) = delete;

    // ---- windows ----
    WindowId CreateWindow(const WindowDesc& desc, WindowHandler* handler);
    // Safe from inside the window's own handler; pending messages and
    // timers of the window are dropped.
    void DestroyWindow(WindowId window);
    bool IsWindow(WindowId window) const;  // any thread
    void SetRect(WindowId window, const Rect& rect);
    Rect GetRect(WindowId window) const;
    // Pop-ups and tool tips never take the activation, whatever activate says.
    void Show(WindowId window, bool activate = true);
    void Hide(WindowId window);
    bool IsVisible(WindowId window) const;
    // Iconifies a shown window; Show, Raise or Restore bring it back.
    void Minimize(WindowId window);
    bool IsMinimized(WindowId window) const;
    // Shows the window (un-iconified), puts it above the others and
    // activates it.
    void Raise(WindowId window);
    void SetTopmost(WindowId window, bool topmost);
    void SetTitle(WindowId window, const std::wstring& title);
    void Enable(WindowId window, bool enabled);
    bool IsEnabled(WindowId window) const;
    WindowId Owner(WindowId window) const;
    WindowKind Kind(WindowId window) const;
    void SetCursor(WindowId window, CursorKind cursor);
    CursorKind Cursor(WindowId window) const;
    // Shows pixels (premultiplied ARGB32, top-down) with a constant alpha.
    // With a region, only the rectangles of it (clipped to the pixels) reach
    // the screen, unless the size or the constant alpha changed since the
    // window's last present: then all of it does. An empty region means all
    // of it; a region that clips away to nothing presents nothing. Nothing
    // is allocated per call.
    void Present(WindowId window, const std::uint32_t* pixels, int width, int height,
                 int strideBytes, std::uint8_t constantAlpha, std::span<const Rect> region = {});

    // ---- painting ----
    // Asks for one msg::kPaint to the window's handler, however often it is
    // asked before that: delivered once the loop has handled what is queued
    // (or when a busy queue has held the request for a frame), and never
    // sooner than kFrameMs after the window's previous paint, on the loop's
    // clock. Runs inside modal loops too.
    void RequestPaint(WindowId window);
    bool PaintRequested(WindowId window) const;
    // Drops a pending request (the host painted by itself meanwhile) and
    // counts now as the window's last paint.
    void CancelPaint(WindowId window);

    // ---- activation ----
    WindowId ActiveWindow() const { return active_; }
    // Pop-ups and tool tips are never activated.
    void Activate(WindowId window);
    // The shown pop-up that keyboard input goes to (the latest shown one
    // with takesKeyboard), 0 when keys go to the active window.
    WindowId KeyboardPopup() const;
    // Whether a pop-up takes keyboard input while shown (WindowDesc::takesKeyboard).
    void SetTakesKeyboard(WindowId window, bool takes);
    // Dismisses every shown pop-up and tool tip except keep and the pop-ups
    // keep belongs to (its owner chain): each gets msg::kCancelMode and is
    // then hidden. The loop calls it on presses and on losing the focus.
    void DismissPopups(WindowId keep = 0);

    // ---- mouse ----
    void SetCapture(WindowId window);
    void ReleaseCapture();
    WindowId Capture() const { return capture_; }
    // Moves the window with the pointer until the left button goes up.
    void BeginDrag(WindowId window);
    bool Dragging() const { return drag_.window != 0; }
    Point CursorScreenPosition() const { return pointer_; }
    // Modifier keys (kModShift, kModControl, kModAlt) held at the event being handled.
    std::uint32_t Modifiers() const { return modifiers_; }

    // ---- text input, clipboard, screen ----
    void StartTextInput(WindowId window, const Rect& candidate);
    void StopTextInput(WindowId window);
    const std::wstring& CompositionText() const { return composition_; }
    void SetClipboardText(const std::wstring& text);
    std::wstring ClipboardText();
    Size ScreenSize();
    Rect WorkArea();
    // 96 when the display reports none.
    int HorizontalDpi();

    // ---- messages (any thread) ----
    // False when the window is gone; the message is then dropped.
    bool Post(WindowId window, std::uint32_t id, std::uintptr_t wParam = 0,
              std::intptr_t lParam = 0);
    // Calls the handler and returns its result; from another thread it
    // waits until the loop has handled the message. 0 for a dead window,
    // and when the loop ends before handling it.
    std::intptr_t Send(WindowId window, std::uint32_t id, std::uintptr_t wParam = 0,
                       std::intptr_t lParam = 0);
    void PostTask(std::function<void()> task);
    void Wake();

    // ---- timers (clock of the loop) ----
    void SetTimer(WindowId window, std::uintptr_t id, unsigned intervalMs);
    void KillTimer(WindowId window, std::uintptr_t id);

    // ---- loops ----
    // Runs a nested loop until EndModal(window) or Quit. While it runs the
    // window's owner is disabled (input to it is dropped; posted messages
    // and timers still reach it); the owner is enabled again on return.
    int RunModal(WindowId window);
    // Ends the loop of window; loops nested inside it end too, with
    // kModalCancel unless they were given a result of their own.
    void EndModal(WindowId window, int result);
    bool InModal(WindowId window) const;
    int ModalDepth() const { return static_cast<int>(modal_.size()); }
    // Ends every loop (Run and all modal loops); they return innermost first.
    void Quit(int code = 0);
    bool Quitting() const { return quitting_; }
    int Run();
    // Handles everything that is due now without waiting; true if anything
    // was handled.
    bool RunPending();

    // ---- input from the backend ----
    void DispatchInput(const InputEvent& event);

    Clock& GetClock() const { return clock_; }
    // The windowing backend, for the facilities that talk to the desktop
    // through it (the folder chooser).
    UiBackend& Backend() const { return backend_; }
    bool OnLoopThread() const { return std::this_thread::get_id() == thread_; }

  private:
    struct Window {
        WindowState state;
        WindowHandler* handler = nullptr;
        int disableCount = 0;
        // Painting and presenting.
        bool paintRequested = false;
        std::uint64_t paintRequestedAt = 0;
        std::uint64_t lastPaint = 0;
        bool painted = false;
        Size presentedSize;
        std::uint8_t presentedAlpha = 0;
        std::uint64_t shownOrder = 0;
    };
    struct Timer {
        WindowId window;
        std::uintptr_t id;
        unsigned interval;
        std::uint64_t due;
    };
    struct Pending {
        Message message;
        std::function<void()> task;
        std::shared_ptr<struct SendState> send;
    };
    struct ModalFrame {
        WindowId window;
        bool ended = false;
        int result = kModalCancel;
    };
    struct Press {
        WindowId window = 0;
        MouseButton button = MouseButton::Left;
        Point position;
        std::uint64_t time = 0;
        bool wasDouble = false;
    };
    struct Drag {
        WindowId window = 0;
        Point start;
        Rect startRect;
    };

    Window* Find(WindowId window);
    const Window* Find(WindowId window) const;
    std::intptr_t Deliver(const Message& message);
    bool RunOne(bool wait, const std::function<bool()>& stop);
    bool FireDueTimers();
    int NextTimeoutMs() const;
    std::uint64_t PaintDue(const Window& w) const;
    bool DeliverDuePaints(bool queueEmpty);
    void SendActivate(WindowId window, bool active);
    std::uintptr_t ButtonState() const;
    void DispatchMouse(const InputEvent& event);
    void UpdateBackend(WindowId window);

    UiBackend& backend_;
    Clock& clock_;
    std::thread::id thread_;

    std::map<WindowId, Window> windows_;
    WindowId nextId_ = 1;
    mutable std::mutex mutex_;  // guards queue_, live_ and send states
    std::deque<Pending> queue_;
    std::map<WindowId, bool> live_;

    std::vector<Timer> timers_;
    std::vector<ModalFrame> modal_;
    bool quitting_ = false;
    int quitCode_ = 0;

    WindowId active_ = 0;
    WindowId capture_ = 0;
    WindowId hover_ = 0;
    Point pointer_;
    Press lastPress_;
    std::uint32_t buttons_ = 0;
    std::uint32_t modifiers_ = 0;
    Drag drag_;
    std::vector<Rect> clipped_;        // present regions, reused
    std::vector<WindowId> duePaints_;  // reused
    std::uint64_t showCounter_ = 0;
    std::wstring composition_;
    bool composing_ = false;
};

}  // namespace platform
