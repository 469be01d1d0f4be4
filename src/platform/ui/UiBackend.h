#pragma once
// What a windowing backend does: keep native windows in step with the
// layer's records, show presented frames, wait for native events and report
// them as InputEvents. The loop in UiLoop owns messages, timers, modal
// state, activation, capture and dragging; a backend holds no such logic.
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/ui/UiTypes.h"

namespace platform {

struct WindowState {
    WindowDesc desc;
    bool visible = false;
    // Shown but iconified by the desktop (a visible window stays visible).
    bool minimized = false;
    bool enabled = true;
    CursorKind cursor = CursorKind::Arrow;
};

enum class UiBackendKind { Headless, Gtk };

// The texts of the desktop's folder chooser, in the program's language.
struct FolderChooserTexts {
    std::wstring title;
    std::wstring accept;
    std::wstring cancel;
};

class UiBackend {
  public:
    using EventSink = std::function<void(const InputEvent&)>;
    virtual ~UiBackend() = default;
    virtual UiBackendKind Kind() const = 0;

    // The loop hands itself over before any other call.
    virtual void SetEventSink(EventSink sink) = 0;
    // Blocks until Wake, a native event (reported through the sink before
    // returning) or the time-out; timeoutMs < 0 waits without limit.
    virtual void Wait(int timeoutMs) = 0;
    // Any thread.
    virtual void Wake() = 0;

    virtual void CreateWindow(WindowId id, const WindowState& state) = 0;
    virtual void DestroyWindow(WindowId id) = 0;
    // Rectangle, visibility, minimised state, topmost, title and cursor changed.
    virtual void UpdateWindow(WindowId id, const WindowState& state) = 0;
    // Puts a shown window above the others and asks the desktop to give it
    // the focus.
    virtual void Raise(WindowId id) = 0;
    // Shows the parts of pixels inside region (never empty, inside the
    // pixels, and covering all of them when the size or the constant alpha
    // differ from the window's previous present). The backend keeps its own
    // copy of what the window shows, reused from present to present, and
    // copies only the region into it.
    virtual void Present(WindowId id, const PixelView& pixels, std::uint8_t constantAlpha,
                         std::span<const Rect> region) = 0;

    virtual void SetCapture(WindowId id) = 0;  // 0 releases
    virtual void StartTextInput(WindowId id, const Rect& candidate) = 0;
    virtual void StopTextInput(WindowId id) = 0;
    virtual void SetClipboardText(const std::wstring& text) = 0;
    virtual std::wstring ClipboardText() = 0;
    virtual Size ScreenSize() = 0;
    // The part of the screen not taken by panels and docks, in screen
    // coordinates; the whole screen when the desktop reports none.
    virtual Rect WorkArea() = 0;
    // The desktop's logical dots per inch; 96 when the display reports none.
    virtual int HorizontalDpi() = 0;
    // Runs the desktop's folder chooser, modal to parent (none for 0), and
    // returns when it closes: the folder chosen, or nothing when the user
    // cancelled it.
    virtual std::optional<std::wstring> ChooseFolder(WindowId parent,
                                                     const FolderChooserTexts& texts) = 0;
};

}  // namespace platform
