#pragma once
// The windowing backend on GTK 3: undecorated GDK windows on an RGBA visual
// that show presented frames with their per-pixel and constant alpha, GTK's
// main loop, its input method and clipboard. Without a compositor a window
// is cut to the shape of its opaque pixels, so transparency never shows as
// garbage. Only the loop's thread may use it, except Wake.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/UiBackend.h"

namespace platform {

class GtkBackend final : public UiBackend {
  public:
    // Null when no X display can be opened (no $DISPLAY, or no server
    // there). GDK is pinned to X11: on a Wayland desktop the windows go
    // through XWayland, where absolute positions and shapes work.
    static std::unique_ptr<GtkBackend> Open();
    ~GtkBackend() override;
    // Runs handler (on the thread that lost it) when the connection to the
    // display breaks; the process then ends with code 0. Without a handler
    // GDK's own reaction stands.
    static void SetDisplayLostHandler(std::function<void()> handler);

    UiBackendKind Kind() const override { return UiBackendKind::Gtk; }
    void SetEventSink(EventSink sink) override;
    void Wait(int timeoutMs) override;
    void Wake() override;
    void CreateWindow(WindowId id, const WindowState& state) override;
    void DestroyWindow(WindowId id) override;
    void UpdateWindow(WindowId id, const WindowState& state) override;
    void Raise(WindowId id) override;
    void Present(WindowId id, const PixelView& pixels, std::uint8_t constantAlpha,
                 std::span<const Rect> region) override;
    void SetCapture(WindowId id) override;
    void StartTextInput(WindowId id, const Rect& candidate) override;
    void StopTextInput(WindowId id) override;
    void SetClipboardText(const std::wstring& text) override;
    std::wstring ClipboardText() override;
    Size ScreenSize() override;
    Rect WorkArea() override;
    int HorizontalDpi() override;
    std::optional<std::wstring> ChooseFolder(WindowId parent,
                                             const FolderChooserTexts& texts) override;

    // True while a compositing manager runs on the screen.
    bool Composited() const;
    // Whether the window is cut to the shape of its visible pixels now
    // (no compositor), for tests.
    bool Shaped(WindowId id) const;
    // What the screen shows in area (opaque 0xFFRRGGBB), read back from
    // the server as one image of the root window.
    Frame CaptureScreen(const Rect& area) const;
    // The X window behind a window (0 when it has none yet), for tools.
    std::uint64_t NativeHandle(WindowId id) const;

    struct Impl;

  private:
    GtkBackend();
    void UpdateShape(void* window, std::span<const Rect> region);
    std::unique_ptr<Impl> impl_;
};

// The virtual-key code of a GDK key value; 0 for keys without one.
std::uint32_t VirtualKeyFromGdk(unsigned keyval);

}  // namespace platform
