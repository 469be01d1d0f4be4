/*
 * Simulates a display for tests. Each window is a map record holding its last WindowState, a
 * retained frame and present counters. Input is synthesised from screen points into InputEvents
 * and passed straight to the loop's sink on the calling thread. Hit-testing uses each record's
 * visibility, rectangle and topmost flag, plus a raise counter that grows whenever a window is
 * raised or becomes visible. MouseAt tracks the capture, the implicit grab of a held button and
 * the hovered window to pick the receiver and to emit MouseLeave. Wait and Wake share one
 * auto-reset event.
 */
#include "platform/ui/HeadlessBackend.h"

#include <algorithm>

namespace platform {

HeadlessBackend::HeadlessBackend() : wake_(Event::Mode::AutoReset) {}

void HeadlessBackend::SetEventSink(EventSink sink) {
    sink_ = std::move(sink);
}

void HeadlessBackend::Wait(int timeoutMs) {
    wake_.Wait(timeoutMs);
}

void HeadlessBackend::Wake() {
    wake_.Set();
}

std::optional<std::wstring> HeadlessBackend::ChooseFolder(WindowId parent,
                                                          const FolderChooserTexts& texts) {
    // The request is logged even when no answer is scripted, so tests can see that a cancelled
    // chooser was opened.
    folderRequests_.push_back({parent, texts});
    if (folderAnswers_.empty()) {
        return std::nullopt;
    }
    std::optional<std::wstring> answer = std::move(folderAnswers_.front());
    folderAnswers_.pop_front();
    return answer;
}

void HeadlessBackend::CreateWindow(WindowId id, const WindowState& state) {
    // For a new id, raised starts at zero; it only grows once UpdateWindow shows the window or
    // Raise is called.
    windows_[id].state = state;
}

void HeadlessBackend::DestroyWindow(WindowId id) {
    // Clearing every field that names this id keeps later synthetic input from being routed to a
    // record that no longer exists.
    windows_.erase(id);
    if (capture_ == id) {
        capture_ = 0;
    }
    if (hovered_ == id) {
        hovered_ = 0;
    }
    if (grab_ == id) {
        grab_ = 0;
    }
    if (textInput_ == id) {
        textInput_ = 0;
    }
}

void HeadlessBackend::UpdateWindow(WindowId id, const WindowState& state) {
    const auto it = windows_.find(id);
    if (it == windows_.end()) {
        return;
    }
    // Only a hidden-to-visible change bumps the raise order, so windows shown later lie above
    // earlier ones in WindowAt.
    if (state.visible && !it->second.state.visible) {
        it->second.raised = ++raiseCounter_;
    }
    it->second.state = state;
}

void HeadlessBackend::Raise(WindowId id) {
    const auto it = windows_.find(id);
    if (it != windows_.end()) {
        it->second.raised = ++raiseCounter_;
    }
}

void HeadlessBackend::Present(WindowId id, const PixelView& pixels, std::uint8_t constantAlpha,
                              std::span<const Rect> region) {
    const auto it = windows_.find(id);
    if (it == windows_.end()) {
        return;
    }
    Record& record = it->second;
    if (!record.frame) {
        record.frame.emplace();
    }
    Frame& frame = *record.frame;
    // The retained frame is zero-filled only when the size changes. Otherwise earlier presents
    // stay, and only the region's rows are overwritten.
    if (frame.width != pixels.width || frame.height != pixels.height) {
        frame.width = pixels.width;
        frame.height = pixels.height;
        frame.pixels.assign(
            static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height), 0);
    }
    frame.constantAlpha = constantAlpha;
    record.lastRegion.assign(region.begin(), region.end());
    for (const Rect& r : region) {
        for (int y = r.top; y < r.bottom; ++y) {
            // Rows are copied without bounds checks. UiLoop::Present clips each rectangle to the
            // pixels and sends the whole frame when the size changes, so frame and pixels then
            // have the same size.
            const std::uint32_t* from = pixels.Row(y) + r.left;
            std::copy(from, from + r.Width(),
                      frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width + r.left);
        }
        // This counts area, not rows: a 10 by 5 rectangle adds 50.
        record.presentedPixels += static_cast<std::uint64_t>(r.Width()) * r.Height();
    }
    ++record.presents;
}

void HeadlessBackend::StartTextInput(WindowId id, const Rect& candidate) {
    textInput_ = id;
    candidate_ = candidate;
}

void HeadlessBackend::StopTextInput(WindowId id) {
    if (textInput_ == id) {
        textInput_ = 0;
    }
}

const WindowState* HeadlessBackend::State(WindowId id) const {
    const auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second.state;
}

const Frame* HeadlessBackend::LastFrame(WindowId id) const {
    const auto it = windows_.find(id);
    return it == windows_.end() || !it->second.frame ? nullptr : &*it->second.frame;
}

std::vector<Rect> HeadlessBackend::LastPresentRegion(WindowId id) const {
    const auto it = windows_.find(id);
    return it == windows_.end() ? std::vector<Rect>{} : it->second.lastRegion;
}

std::uint64_t HeadlessBackend::PresentedPixels(WindowId id) const {
    const auto it = windows_.find(id);
    return it == windows_.end() ? 0 : it->second.presentedPixels;
}

int HeadlessBackend::PresentCount(WindowId id) const {
    const auto it = windows_.find(id);
    return it == windows_.end() ? 0 : it->second.presents;
}

void HeadlessBackend::Inject(const InputEvent& event) {
    if (sink_) {
        sink_(event);
    }
}

WindowId HeadlessBackend::WindowAt(Point screen) const {
    WindowId best = 0;
    // The pairs compare topmost first and raise order second, so a topmost window beats any
    // later-raised ordinary one.
    std::pair<bool, std::uint64_t> bestOrder{false, 0};
    for (const auto& [id, record] : windows_) {
        if (!record.state.visible || !record.state.desc.rect.Contains(screen)) {
            continue;
        }
        const std::pair<bool, std::uint64_t> order{record.state.desc.topmost, record.raised};
        if (best == 0 || order > bestOrder) {
            best = id;
            bestOrder = order;
        }
    }
    return best;
}

void HeadlessBackend::MouseAt(InputKind kind, Point screen, MouseButton button, int steps) {
    // Under a capture the pointer belongs to the capturing window wherever
    // it is; while a button is held, to the window it was pressed in (the
    // implicit grab of a press).
    WindowId window = capture_ ? capture_ : (grab_ ? grab_ : WindowAt(screen));
    // held_ counts buttons down, so the grab lasts until the last release. A press on no window
    // leaves grab_ at 0.
    if (kind == InputKind::ButtonDown) {
        if (!grab_) {
            grab_ = window;
        }
        ++held_;
    } else if (kind == InputKind::ButtonUp && held_ > 0 && --held_ == 0) {
        grab_ = 0;
    }
    // A move onto another window, or off all windows, first reports MouseLeave to the window
    // hovered before.
    if (kind == InputKind::MouseMove && hovered_ && hovered_ != window) {
        InputEvent leave;
        leave.kind = InputKind::MouseLeave;
        leave.window = hovered_;
        Inject(leave);
    }
    if (kind == InputKind::MouseMove) {
        hovered_ = window;
    }
    // A press on no window reaches the loop as PressOutside, with no window and no position.
    if (kind == InputKind::ButtonDown && !window) {
        InputEvent outside;
        outside.kind = InputKind::PressOutside;
        Inject(outside);
        return;
    }
    // Events for an id with no record are dropped.
    if (!window || !Exists(window)) {
        return;
    }
    const Rect r = windows_.at(window).state.desc.rect;
    InputEvent e;
    e.kind = kind;
    e.window = window;
    // Positions go out in window coordinates: a press at screen (110, 220) on a window whose rect
    // starts at (100, 200) arrives as (10, 20).
    e.position = {screen.x - r.left, screen.y - r.top};
    e.button = button;
    e.wheelSteps = steps;
    Inject(e);
}

void HeadlessBackend::Press(Point screen, MouseButton button) {
    MouseAt(InputKind::ButtonDown, screen, button, 0);
}

void HeadlessBackend::Release(Point screen, MouseButton button) {
    MouseAt(InputKind::ButtonUp, screen, button, 0);
}

void HeadlessBackend::Click(Point screen, MouseButton button) {
    // Both halves go through MouseAt, so the release is routed by the grab the press set.
    Press(screen, button);
    Release(screen, button);
}

void HeadlessBackend::Move(Point screen) {
    MouseAt(InputKind::MouseMove, screen, {}, 0);
}

void HeadlessBackend::Wheel(Point screen, int steps) {
    MouseAt(InputKind::Wheel, screen, {}, steps);
}

void HeadlessBackend::Key(std::uint32_t vk, bool down) {
    InputEvent e;
    e.kind = down ? InputKind::KeyDown : InputKind::KeyUp;
    e.key = vk;
    Inject(e);
}

void HeadlessBackend::Type(const std::wstring& text) {
    InputEvent e;
    e.kind = InputKind::Text;
    e.text = text;
    Inject(e);
}

}  // namespace platform
