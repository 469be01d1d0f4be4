#pragma once
// A backend without a display, for tests: windows are records that keep
// their last presented frame; tests inject input in screen or window
// coordinates and read back what the windows show.
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/thread/Event.h"
#include "platform/ui/UiBackend.h"

namespace platform {

class HeadlessBackend final : public UiBackend {
  public:
    HeadlessBackend();

    UiBackendKind Kind() const override { return UiBackendKind::Headless; }
    void SetEventSink(EventSink sink) override;
    void Wait(int timeoutMs) override;
    void Wake() override;
    void CreateWindow(WindowId id, const WindowState& state) override;
    void DestroyWindow(WindowId id) override;
    void UpdateWindow(WindowId id, const WindowState& state) override;
    void Raise(WindowId id) override;
    void Present(WindowId id, const PixelView& pixels, std::uint8_t constantAlpha,
                 std::span<const Rect> region) override;
    void SetCapture(WindowId id) override { capture_ = id; }
    void StartTextInput(WindowId id, const Rect& candidate) override;
    void StopTextInput(WindowId id) override;
    void SetClipboardText(const std::wstring& text) override { clipboard_ = text; }
    std::wstring ClipboardText() override { return clipboard_; }
    Size ScreenSize() override { return screen_; }
    Rect WorkArea() override { return workArea_; }
    int HorizontalDpi() override { return dpi_; }
    // Answers with the next scripted choice, or cancels when none is left.
    std::optional<std::wstring> ChooseFolder(WindowId parent,
                                             const FolderChooserTexts& texts) override;

    // ---- what tests look at ----
    bool Exists(WindowId id) const { return windows_.count(id) != 0; }
    const WindowState* State(WindowId id) const;
    // What the window shows: every present copied into one retained frame
    // (with the constant alpha of the last present); null before the first.
    const Frame* LastFrame(WindowId id) const;
    int PresentCount(WindowId id) const;
    // The rectangles the last present copied.
    std::vector<Rect> LastPresentRegion(WindowId id) const;
    // Pixels copied by all presents of the window so far.
    std::uint64_t PresentedPixels(WindowId id) const;
    WindowId CaptureWindow() const { return capture_; }
    WindowId TextInputWindow() const { return textInput_; }
    Rect CandidateRect() const { return candidate_; }
    // The work area follows the screen unless given.
    void SetScreen(Size size, int dpi, std::optional<Rect> workArea = std::nullopt) {
        screen_ = size;
        dpi_ = dpi;
        workArea_ = workArea.value_or(Rect{0, 0, size.width, size.height});
    }

    // ---- the folder chooser ----
    struct FolderRequest {
        WindowId parent = 0;
        FolderChooserTexts texts;
    };
    // The next answer of the chooser: a folder, or nothing (cancelled).
    void ScriptFolderChoice(std::optional<std::wstring> answer) {
        folderAnswers_.push_back(std::move(answer));
    }
    // Every time the chooser was asked for, oldest first.
    const std::vector<FolderRequest>& FolderRequests() const { return folderRequests_; }

    // ---- input, delivered at once on the calling (loop) thread ----
    void Inject(const InputEvent& event);
    // The topmost visible window at a screen point (0 when none); later
    // shown windows lie above earlier ones, topmost ones above all others.
    WindowId WindowAt(Point screen) const;
    // Press and release at a screen point, on whatever window lies there;
    // a press where none lies is reported as InputKind::PressOutside.
    void Click(Point screen, MouseButton button = MouseButton::Left);
    void Press(Point screen, MouseButton button = MouseButton::Left);
    void Release(Point screen, MouseButton button = MouseButton::Left);
    void Move(Point screen);
    void Wheel(Point screen, int steps);
    void Key(std::uint32_t vk, bool down = true);
    void Type(const std::wstring& text);

  private:
    struct Record {
        WindowState state;
        std::optional<Frame> frame;
        std::vector<Rect> lastRegion;
        std::uint64_t presentedPixels = 0;
        int presents = 0;
        std::uint64_t raised = 0;
    };
    void MouseAt(InputKind kind, Point screen, MouseButton button, int steps);

    EventSink sink_;
    Event wake_;
    std::map<WindowId, Record> windows_;
    std::uint64_t raiseCounter_ = 0;
    WindowId capture_ = 0;
    WindowId textInput_ = 0;
    WindowId hovered_ = 0;
    WindowId grab_ = 0;
    int held_ = 0;
    Rect candidate_;
    std::wstring clipboard_;
    Size screen_{1920, 1080};
    Rect workArea_{0, 0, 1920, 1040};
    int dpi_ = 96;
    std::deque<std::optional<std::wstring>> folderAnswers_;
    std::vector<FolderRequest> folderRequests_;
};

}  // namespace platform
