/*
 * Runs the user-interface thread. The loop keeps its own record of every window, turns backend
 * input into window messages, and drives timers, paint requests, posted messages and tasks from
 * one queue. Other threads reach it only through Post, Send, PostTask, Wake and IsWindow, which
 * touch the mutex-guarded queue and live-window set. RunOne is the single step every loop form
 * uses: due timers, then one queued item, then due paints, then a backend wait until the next
 * deadline. Modal loops nest as frames in modal_, and each disables its window's owner until
 * EndModal, DestroyWindow or Quit ends it.
 */
#include "platform/ui/UiLoop.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace platform {

// This is shared between a Send caller on another thread and the loop. Finish stores the handler's
// result and wakes the waiting caller.
struct SendState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::intptr_t result = 0;

    void Finish(std::intptr_t value) {
        {
            // The flag is set under the mutex so the waiter's predicate cannot miss it between its
            // check and its wait.
            std::lock_guard lock(mutex);
            finished = true;
            result = value;
        }
        done.notify_all();
    }
};

std::uint32_t Frame::Composed(int x, int y) const {
    const std::uint32_t p = At(x, y);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t c = (p >> shift) & 0xFF;
        // Each of the four bytes is scaled by constantAlpha / 255 with rounding: channel 200 at
        // alpha 128 gives (25600 + 127) / 255 = 100.
        out |= ((c * constantAlpha + 127) / 255) << shift;
    }
    return out;
}

Rect Intersect(const Rect& r, const Rect& clip) {
    Rect out{std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
             std::min(r.bottom, clip.bottom)};
    // Disjoint rectangles give an empty default Rect rather than an inverted one.
    if (out.Empty()) {
        return {};
    }
    return out;
}

std::uint8_t ConstantAlphaForTransparency(int percent) {
    const int t = std::clamp(percent, 0, 100);
    // Percent is clamped to 0..100, so 150 gives alpha 0; 25 gives 75 * 255 / 100 = 191.
    return static_cast<std::uint8_t>((100 - t) * 255 / 100);
}

UiLoop::UiLoop(UiBackend& backend, Clock& clock)
    : backend_(backend), clock_(clock), thread_(std::this_thread::get_id()) {
    // Backend input reaches DispatchInput synchronously through this sink.
    backend_.SetEventSink([this](const InputEvent& event) { DispatchInput(event); });
}

UiLoop::~UiLoop() {
    std::deque<Pending> left;
    {
        std::lock_guard lock(mutex_);
        // The queue is taken under the lock and finished outside it, so blocked Send callers
        // return 0 instead of waiting on a loop that is gone. Clearing live_ makes later Post and
        // Send calls fail.
        left.swap(queue_);
        live_.clear();
    }
    for (Pending& p : left) {
        if (p.send) {
            p.send->Finish(0);
        }
    }
    for (const auto& [id, window] : windows_) {
        backend_.DestroyWindow(id);
    }
    // The sink is cleared last, so the backend has nothing of this object to call once it is
    // destroyed.
    backend_.SetEventSink(nullptr);
}

UiLoop::Window* UiLoop::Find(WindowId window) {
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

const UiLoop::Window* UiLoop::Find(WindowId window) const {
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

// ---- windows ----

WindowId UiLoop::CreateWindow(const WindowDesc& desc, WindowHandler* handler) {
    const WindowId id = nextId_++;
    Window& w = windows_[id];
    w.state.desc = desc;
    w.handler = handler;
    {
        std::lock_guard lock(mutex_);
        // live_ mirrors windows_ under the mutex, because other threads test it in Post, Send and
        // IsWindow.
        live_[id] = true;
    }
    backend_.CreateWindow(id, w.state);
    return id;
}

void UiLoop::DestroyWindow(WindowId window) {
    if (!Find(window)) {
        return;
    }
    std::deque<Pending> dropped;
    {
        std::lock_guard lock(mutex_);
        // Erasing from live_ first stops other threads from queueing more messages for the window.
        // Messages already queued for it are dropped, tasks are kept, and waiting senders are
        // released with 0.
        live_.erase(window);
        for (auto it = queue_.begin(); it != queue_.end();) {
            if (!it->task && it->message.window == window) {
                dropped.push_back(std::move(*it));
                it = queue_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Pending& p : dropped) {
        if (p.send) {
            p.send->Finish(0);
        }
    }
    std::erase_if(timers_, [&](const Timer& t) { return t.window == window; });
    // Every piece of loop state that names the window is cleared before the window is erased, so
    // no later input or drag refers to it.
    if (capture_ == window) {
        ReleaseCapture();
    }
    if (drag_.window == window) {
        drag_ = {};
    }
    if (hover_ == window) {
        hover_ = 0;
    }
    if (lastPress_.window == window) {
        lastPress_ = {};
    }
    const bool wasActive = active_ == window;
    if (wasActive) {
        active_ = 0;
    }
    windows_.erase(window);
    backend_.DestroyWindow(window);
    // A modal loop running on the window is ended with kModalCancel after the window is gone, so
    // its RunModal returns on its next step.
    for (const ModalFrame& frame : modal_) {
        if (frame.window == window && !frame.ended) {
            EndModal(window, kModalCancel);
            break;
        }
    }
}

bool UiLoop::IsWindow(WindowId window) const {
    std::lock_guard lock(mutex_);
    return live_.count(window) != 0;
}

void UiLoop::UpdateBackend(WindowId window) {
    // The backend always receives the whole state, so every setter below syncs through here after
    // changing one field.
    if (const Window* w = Find(window)) {
        backend_.UpdateWindow(window, w->state);
    }
}

void UiLoop::SetRect(WindowId window, const Rect& rect) {
    if (Window* w = Find(window)) {
        w->state.desc.rect = rect;
        UpdateBackend(window);
    }
}

Rect UiLoop::GetRect(WindowId window) const {
    const Window* w = Find(window);
    return w ? w->state.desc.rect : Rect{};
}

void UiLoop::Show(WindowId window, bool activate) {
    Window* w = Find(window);
    if (!w) {
        return;
    }
    // Only a hidden window gets a new shown order, so showing a visible one again does not move it
    // above later pop-ups in KeyboardPopup.
    if (!w->state.visible) {
        w->shownOrder = ++showCounter_;
    }
    w->state.visible = true;
    w->state.minimized = false;
    UpdateBackend(window);
    if (activate) {
        Activate(window);
    }
}

void UiLoop::Hide(WindowId window) {
    Window* w = Find(window);
    if (!w || !w->state.visible) {
        return;
    }
    w->state.visible = false;
    const WindowId owner = w->state.desc.owner;
    UpdateBackend(window);
    // Hiding the active window passes activation to its owner. This happens only when the owner is
    // visible and enabled and the deactivate handler did not activate another window.
    if (active_ == window) {
        active_ = 0;
        SendActivate(window, false);
        if (IsVisible(owner) && IsEnabled(owner) && active_ == 0) {
            Activate(owner);
        }
    }
}

bool UiLoop::IsVisible(WindowId window) const {
    const Window* w = Find(window);
    return w && w->state.visible;
}

void UiLoop::Minimize(WindowId window) {
    Window* w = Find(window);
    if (!w || !w->state.visible || w->state.minimized) {
        return;
    }
    w->state.minimized = true;
    UpdateBackend(window);
}

bool UiLoop::IsMinimized(WindowId window) const {
    const Window* w = Find(window);
    return w && w->state.minimized;
}

void UiLoop::Raise(WindowId window) {
    Window* w = Find(window);
    if (!w) {
        return;
    }
    if (!w->state.visible) {
        w->shownOrder = ++showCounter_;
    }
    w->state.visible = true;
    w->state.minimized = false;
    UpdateBackend(window);
    backend_.Raise(window);
    Activate(window);
}

void UiLoop::SetTopmost(WindowId window, bool topmost) {
    if (Window* w = Find(window)) {
        w->state.desc.topmost = topmost;
        UpdateBackend(window);
    }
}

void UiLoop::SetTitle(WindowId window, const std::wstring& title) {
    if (Window* w = Find(window)) {
        w->state.desc.title = title;
        UpdateBackend(window);
    }
}

void UiLoop::Enable(WindowId window, bool enabled) {
    if (Window* w = Find(window)) {
        w->state.enabled = enabled;
        UpdateBackend(window);
    }
}

bool UiLoop::IsEnabled(WindowId window) const {
    const Window* w = Find(window);
    return w && w->state.enabled && w->disableCount == 0;
}

WindowId UiLoop::Owner(WindowId window) const {
    const Window* w = Find(window);
    return w ? w->state.desc.owner : 0;
}

WindowKind UiLoop::Kind(WindowId window) const {
    const Window* w = Find(window);
    return w ? w->state.desc.kind : WindowKind::TopLevel;
}

void UiLoop::SetCursor(WindowId window, CursorKind cursor) {
    Window* w = Find(window);
    if (w && w->state.cursor != cursor) {
        w->state.cursor = cursor;
        UpdateBackend(window);
    }
}

CursorKind UiLoop::Cursor(WindowId window) const {
    const Window* w = Find(window);
    return w ? w->state.cursor : CursorKind::Arrow;
}

void UiLoop::Present(WindowId window, const std::uint32_t* pixels, int width, int height,
                     int strideBytes, std::uint8_t constantAlpha, std::span<const Rect> region) {
    Window* w = Find(window);
    // Empty sizes, or a stride shorter than one row of pixels, present nothing.
    if (!w || !pixels || width <= 0 || height <= 0 ||
        strideBytes < width * static_cast<int>(sizeof(std::uint32_t))) {
        return;
    }
    const Rect all{0, 0, width, height};
    clipped_.clear();
    // An empty region, or a change of size or constant alpha, forces the whole frame, as the
    // backend contract requires. Otherwise each rectangle is clipped to the pixels.
    const bool whole = region.empty() || w->presentedSize != Size{width, height} ||
                       w->presentedAlpha != constantAlpha;
    if (whole) {
        clipped_.push_back(all);
    } else {
        for (const Rect& r : region) {
            const Rect c = Intersect(r, all);
            if (!c.Empty()) {
                clipped_.push_back(c);
            }
        }
        // When every rectangle falls outside the pixels, nothing is presented and the remembered
        // size and alpha stay as they were.
        if (clipped_.empty()) {
            return;
        }
    }
    w->presentedSize = {width, height};
    w->presentedAlpha = constantAlpha;
    backend_.Present(window, PixelView{pixels, width, height, strideBytes}, constantAlpha,
                     clipped_);
}

// ---- painting ----

void UiLoop::RequestPaint(WindowId window) {
    Window* w = Find(window);
    // Repeated requests keep the first request time, so new requests cannot push the paint back.
    if (!w || w->paintRequested) {
        return;
    }
    w->paintRequested = true;
    w->paintRequestedAt = clock_.NowMs();
}

bool UiLoop::PaintRequested(WindowId window) const {
    const Window* w = Find(window);
    return w && w->paintRequested;
}

void UiLoop::CancelPaint(WindowId window) {
    if (Window* w = Find(window)) {
        w->paintRequested = false;
        // A cancelled paint counts as a paint for rate limiting, so the next request waits a frame
        // from now.
        w->painted = true;
        w->lastPaint = clock_.NowMs();
    }
}

std::uint64_t UiLoop::PaintDue(const Window& w) const {
    // A window painted before gets at most one paint per kFrameMs: with lastPaint 1000 and a
    // request at 1005, the paint is due at 1000 + kFrameMs. A first paint is due at its request
    // time.
    return w.painted ? std::max(w.paintRequestedAt, w.lastPaint + kFrameMs) : w.paintRequestedAt;
}

bool UiLoop::DeliverDuePaints(bool queueEmpty) {
    const std::uint64_t now = clock_.NowMs();
    // Due windows are collected first because a paint handler may create or destroy windows, which
    // would disturb a walk over windows_.
    std::vector<WindowId>& due = duePaints_;
    due.clear();
    for (const auto& [id, w] : windows_) {
        // A queue that never empties must not starve painting: a request
        // held for a frame goes ahead of it.
        if (w.paintRequested && PaintDue(w) <= now &&
            (queueEmpty || now >= w.paintRequestedAt + kFrameMs)) {
            due.push_back(id);
        }
    }
    for (const WindowId id : due) {
        Window* w = Find(id);  // an earlier paint may have destroyed it
        if (!w || !w->paintRequested) {
            continue;
        }
        w->paintRequested = false;
        w->painted = true;
        w->lastPaint = now;
        Deliver({id, msg::kPaint, 0, 0});
    }
    return !due.empty();
}

// ---- activation ----

void UiLoop::SendActivate(WindowId window, bool active) {
    Deliver({window, msg::kActivate, active ? 1u : 0u, 0});
}

void UiLoop::Activate(WindowId window) {
    const Window* w = Find(window);
    // Only top-level windows take activation; showing or pressing a pop-up leaves the active
    // window unchanged.
    if (!w || window == active_ || w->state.desc.kind != WindowKind::TopLevel) {
        return;
    }
    const WindowId old = active_;
    active_ = window;
    if (old) {
        SendActivate(old, false);
    }
    // This is rechecked because the old window's deactivate handler may have activated a different
    // window; in that case this one gets no activate message.
    if (active_ == window) {
        SendActivate(window, true);
    }
}

WindowId UiLoop::KeyboardPopup() const {
    WindowId best = 0;
    // The most recently shown visible pop-up that takes the keyboard wins.
    std::uint64_t order = 0;
    for (const auto& [id, w] : windows_) {
        if (w.state.visible && w.state.desc.kind == WindowKind::Popup &&
            w.state.desc.takesKeyboard && w.shownOrder > order) {
            best = id;
            order = w.shownOrder;
        }
    }
    return best;
}

void UiLoop::SetTakesKeyboard(WindowId window, bool takes) {
    if (Window* w = Find(window)) {
        w->state.desc.takesKeyboard = takes;
        UpdateBackend(window);
    }
}

void UiLoop::DismissPopups(WindowId keep) {
    // keep and the pop-ups it hangs from stay (a press in a sub-menu keeps
    // its parent menu open).
    std::vector<WindowId> kept;
    // The walk up the owners is bounded by the window count, so an owner cycle cannot loop
    // forever. With keep 0, nothing is kept.
    for (WindowId k = keep; k != 0 && kept.size() < windows_.size(); k = Owner(k)) {
        kept.push_back(k);
    }
    std::vector<WindowId> dismiss;
    for (const auto& [id, w] : windows_) {
        if (w.state.visible && w.state.desc.kind != WindowKind::TopLevel &&
            std::find(kept.begin(), kept.end(), id) == kept.end()) {
            dismiss.push_back(id);
        }
    }
    // kCancelMode is delivered before hiding, so the pop-up can end its own mode. IsVisible skips
    // pop-ups an earlier handler already hid or destroyed.
    for (const WindowId id : dismiss) {
        if (IsVisible(id)) {
            Deliver({id, msg::kCancelMode, 0, 0});
            Hide(id);  // a no-op when the handler destroyed or hid it
        }
    }
}

// ---- mouse ----

void UiLoop::SetCapture(WindowId window) {
    if (!Find(window)) {
        return;
    }
    // Only an existing window can take the capture. DispatchMouse then sends every mouse message
    // except the wheel to it.
    capture_ = window;
    backend_.SetCapture(window);
}

void UiLoop::ReleaseCapture() {
    // The backend is told only when a capture is actually held.
    if (capture_) {
        capture_ = 0;
        backend_.SetCapture(0);
    }
}

void UiLoop::BeginDrag(WindowId window) {
    // A drag starts only while the left button is down. DispatchMouse then moves the window with
    // the pointer until the left button is released.
    if (!Find(window) || !(buttons_ & msg::kMkLButton)) {
        return;
    }
    drag_.window = window;
    drag_.start = pointer_;
    drag_.startRect = GetRect(window);
}

// ---- text input, clipboard, screen ----

void UiLoop::StartTextInput(WindowId window, const Rect& candidate) {
    if (Find(window)) {
        backend_.StartTextInput(window, candidate);
    }
}

void UiLoop::StopTextInput(WindowId window) {
    if (Find(window)) {
        backend_.StopTextInput(window);
    }
}

void UiLoop::SetClipboardText(const std::wstring& text) {
    backend_.SetClipboardText(text);
}
std::wstring UiLoop::ClipboardText() {
    return backend_.ClipboardText();
}
Size UiLoop::ScreenSize() {
    return backend_.ScreenSize();
}
Rect UiLoop::WorkArea() {
    const Rect area = backend_.WorkArea();
    // An empty work area from the backend falls back to the whole screen.
    if (!area.Empty()) {
        return area;
    }
    const Size screen = ScreenSize();
    return {0, 0, screen.width, screen.height};
}
int UiLoop::HorizontalDpi() {
    const int dpi = backend_.HorizontalDpi();
    // A DPI of 0 or below is taken as 96.
    return dpi > 0 ? dpi : 96;
}

// ---- messages ----

bool UiLoop::Post(WindowId window, std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam) {
    {
        std::lock_guard lock(mutex_);
        // Posting to a destroyed or unknown window fails here, rather than queueing a message that
        // would be dropped.
        if (!live_.count(window)) {
            return false;
        }
        queue_.push_back({{window, id, wParam, lParam}, nullptr, nullptr});
    }
    backend_.Wake();
    return true;
}

std::intptr_t UiLoop::Send(WindowId window, std::uint32_t id, std::uintptr_t wParam,
                           std::intptr_t lParam) {
    // On the loop thread the message is delivered at once, nested inside whatever the loop is
    // doing. Other threads queue it and block until the loop runs it, or until DestroyWindow or
    // the destructor finishes it with 0.
    if (OnLoopThread()) {
        return Deliver({window, id, wParam, lParam});
    }
    auto state = std::make_shared<SendState>();
    {
        std::lock_guard lock(mutex_);
        if (!live_.count(window)) {
            return 0;
        }
        // Sent messages go ahead of posted ones, as the caller is waiting.
        queue_.push_front({{window, id, wParam, lParam}, nullptr, state});
    }
    backend_.Wake();
    std::unique_lock lock(state->mutex);
    // The predicate covers spurious wakeups and a Finish that ran before the wait began.
    state->done.wait(lock, [&] { return state->finished; });
    return state->result;
}

void UiLoop::PostTask(std::function<void()> task) {
    if (!task) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Tasks carry no window, so DestroyWindow never drops them.
        queue_.push_back({{}, std::move(task), nullptr});
    }
    backend_.Wake();
}

void UiLoop::Wake() {
    backend_.Wake();
}

std::intptr_t UiLoop::Deliver(const Message& message) {
    Window* w = Find(message.window);
    // A window without a handler answers every message with 0.
    if (!w || !w->handler) {
        return 0;
    }
    return w->handler->OnMessage(message);
}

// ---- timers ----

void UiLoop::SetTimer(WindowId window, std::uintptr_t id, unsigned intervalMs) {
    if (!Find(window)) {
        return;
    }
    // The interval is at least 1 ms, so a timer is never due again at the moment it fired.
    const unsigned interval = std::max(intervalMs, 1u);
    const std::uint64_t due = clock_.NowMs() + interval;
    // Setting a timer that already exists restarts it with the new interval instead of adding a
    // second one.
    for (Timer& t : timers_) {
        if (t.window == window && t.id == id) {
            t.interval = interval;
            t.due = due;
            return;
        }
    }
    timers_.push_back({window, id, interval, due});
}

void UiLoop::KillTimer(WindowId window, std::uintptr_t id) {
    std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; });
}

bool UiLoop::FireDueTimers() {
    const std::uint64_t now = clock_.NowMs();
    // Due timers are collected first because handlers may set or kill timers, changing timers_
    // while it is walked.
    std::vector<std::pair<WindowId, std::uintptr_t>> due;
    for (const Timer& t : timers_) {
        if (t.due <= now) {
            due.emplace_back(t.window, t.id);
        }
    }
    for (const auto& entry : due) {
        const WindowId window = entry.first;
        const std::uintptr_t id = entry.second;
        // A handler may have killed or reset this timer meanwhile.
        auto it = std::find_if(timers_.begin(), timers_.end(),
                               [&](const Timer& t) { return t.window == window && t.id == id; });
        if (it == timers_.end() || it->due > now) {
            continue;
        }
        // Late timers fire once, not once per missed interval.
        it->due = now + it->interval;
        // The timer is rescheduled before delivery, so a handler that resets or kills it has the
        // last word. With interval 100, due 1000 and now 1350, it fires once and is next due at
        // 1450.
        Deliver({window, msg::kTimer, id, 0});
    }
    return !due.empty();
}

int UiLoop::NextTimeoutMs() const {
    // Timers and pending paints give deadlines. -1 means nothing is scheduled, and the backend may
    // wait without limit.
    std::uint64_t next = std::numeric_limits<std::uint64_t>::max();
    for (const Timer& t : timers_) {
        next = std::min(next, t.due);
    }
    for (const auto& [id, w] : windows_) {
        if (w.paintRequested) {
            next = std::min(next, PaintDue(w));
        }
    }
    if (next == std::numeric_limits<std::uint64_t>::max()) {
        return -1;
    }
    const std::uint64_t now = clock_.NowMs();
    if (next <= now) {
        return 0;
    }
    // The wait is capped at 2^30 ms so the difference fits in an int.
    return static_cast<int>(std::min<std::uint64_t>(next - now, 1u << 30));
}

// ---- loops ----

bool UiLoop::RunOne(bool wait, const std::function<bool()>& stop) {
    // Timers run before the stop check, so a modal loop ended by a timer handler returns without
    // taking more work.
    bool handled = FireDueTimers();
    if (stop()) {
        return handled;
    }
    Pending next;
    bool have = false;
    {
        std::lock_guard lock(mutex_);
        if (!queue_.empty()) {
            next = std::move(queue_.front());
            queue_.pop_front();
            have = true;
        }
    }
    if (have) {
        // Only paints requested at least a frame ago go ahead of a queued item; the rest wait for
        // an empty queue.
        DeliverDuePaints(false);
        if (next.task) {
            next.task();
        } else {
            // Exactly one queued item runs per step, so timers and stop checks run between items.
            const std::intptr_t result = Deliver(next.message);
            if (next.send) {
                next.send->Finish(result);
            }
        }
        return true;
    }
    // The step waits only when nothing ran, and only until the next timer or paint deadline or a
    // Wake.
    handled = DeliverDuePaints(true) || handled;
    if (!handled && wait) {
        backend_.Wait(NextTimeoutMs());
    }
    return handled;
}

bool UiLoop::RunPending() {
    bool any = false;
    const auto never = [] { return false; };
    // Bounded, so a handler that re-posts itself cannot hold the caller.
    for (int i = 0; i < 100000; ++i) {
        bool pending;
        {
            std::lock_guard lock(mutex_);
            pending = !queue_.empty();
        }
        // The loop stops once the queue is empty and no timer or paint is due now; a timeout of -1
        // or above 0 means there is nothing to do without waiting.
        if (!pending && NextTimeoutMs() != 0) {
            break;
        }
        if (!RunOne(false, never)) {
            break;
        }
        any = true;
    }
    return any;
}

int UiLoop::RunModal(WindowId window) {
    // After Quit, no new modal loop starts; the caller gets kModalCancel.
    if (!Find(window) || quitting_) {
        return kModalCancel;
    }
    const std::size_t level = modal_.size();
    modal_.push_back({window});
    const WindowId owner = Owner(window);
    if (Window* o = Find(owner)) {
        // This is a counter, not a flag, so nested modal windows with the same owner keep it
        // disabled until the last one ends. IsEnabled reads it.
        ++o->disableCount;
        UpdateBackend(owner);
    }
    // Frames are read by index because nested RunModal calls push onto modal_ and may reallocate
    // it.
    const auto ended = [&] { return modal_[level].ended; };
    while (!ended()) {
        RunOne(true, ended);
    }
    const int result = modal_[level].result;
    // Dropping frames from level up also drops nested frames that EndModal or Quit already ended.
    modal_.resize(level);
    if (Window* o = Find(owner)) {
        --o->disableCount;
        UpdateBackend(owner);
    }
    return result;
}

void UiLoop::EndModal(WindowId window, int result) {
    // The search starts from the innermost frame. Ending one frame also ends every frame nested
    // above it, so inner loops unwind first and the outer one sees its result.
    for (std::size_t i = modal_.size(); i-- > 0;) {
        if (modal_[i].window != window || modal_[i].ended) {
            continue;
        }
        modal_[i].ended = true;
        modal_[i].result = result;
        for (std::size_t j = i + 1; j < modal_.size(); ++j) {
            modal_[j].ended = true;
        }
        backend_.Wake();
        return;
    }
}

bool UiLoop::InModal(WindowId window) const {
    return std::any_of(modal_.begin(), modal_.end(),
                       [&](const ModalFrame& f) { return f.window == window && !f.ended; });
}

void UiLoop::Quit(int code) {
    quitting_ = true;
    quitCode_ = code;
    // Every modal frame ends without setting its result, so nested loops unwind back to Run, which
    // then returns the code.
    for (ModalFrame& frame : modal_) {
        frame.ended = true;
    }
    backend_.Wake();
}

int UiLoop::Run() {
    const auto stop = [this] { return quitting_; };
    while (!quitting_) {
        RunOne(true, stop);
    }
    return quitCode_;
}

// ---- input ----

std::uintptr_t UiLoop::ButtonState() const {
    std::uintptr_t state = buttons_;
    // This is the wParam of mouse messages: the held button flags plus shift and control from the
    // last input event.
    if (modifiers_ & kModShift) {
        state |= msg::kMkShift;
    }
    if (modifiers_ & kModControl) {
        state |= msg::kMkControl;
    }
    return state;
}

namespace {

std::uintptr_t ButtonFlag(MouseButton b) {
    switch (b) {
        case MouseButton::Left:
            return msg::kMkLButton;
        case MouseButton::Right:
            return msg::kMkRButton;
        case MouseButton::Middle:
            return msg::kMkMButton;
    }
    // This is returned only for values outside the enumeration.
    return 0;
}

std::uint32_t DownMessage(MouseButton b, bool twice) {
    switch (b) {
        case MouseButton::Left:
            return twice ? msg::kLButtonDblClk : msg::kLButtonDown;
        case MouseButton::Right:
            return twice ? msg::kRButtonDblClk : msg::kRButtonDown;
        case MouseButton::Middle:
            return twice ? msg::kMButtonDblClk : msg::kMButtonDown;
    }
    return msg::kLButtonDown;
}

std::uint32_t UpMessage(MouseButton b) {
    switch (b) {
        case MouseButton::Left:
            return msg::kLButtonUp;
        case MouseButton::Right:
            return msg::kRButtonUp;
        case MouseButton::Middle:
            return msg::kMButtonUp;
    }
    return msg::kLButtonUp;
}

}  // namespace

void UiLoop::DispatchMouse(const InputEvent& event) {
    const Rect source = GetRect(event.window);
    // pointer_ holds the pointer in screen coordinates: the reporting window's rectangle plus the
    // event's local position.
    pointer_ = {source.left + event.position.x, source.top + event.position.y};

    // During a drag, moves reposition the dragged window by the pointer's travel since BeginDrag,
    // and the left release ends the drag. Neither event reaches any handler.
    if (drag_.window) {
        if (event.kind == InputKind::MouseMove) {
            const int dx = pointer_.x - drag_.start.x;
            const int dy = pointer_.y - drag_.start.y;
            SetRect(drag_.window, {drag_.startRect.left + dx, drag_.startRect.top + dy,
                                   drag_.startRect.right + dx, drag_.startRect.bottom + dy});
            return;
        }
        if (event.kind == InputKind::ButtonUp && event.button == MouseButton::Left) {
            buttons_ &= ~static_cast<std::uint32_t>(msg::kMkLButton);
            drag_ = {};
            return;
        }
    }

    // Positions are made relative to the capturing window when one holds the capture, even if the
    // pointer is over another window.
    const WindowId target = capture_ ? capture_ : event.window;
    const Rect targetRect = GetRect(target);
    const Point local{pointer_.x - targetRect.left, pointer_.y - targetRect.top};
    const std::intptr_t lParam = msg::MakePointParam(local.x, local.y);

    switch (event.kind) {
        case InputKind::MouseMove:
            if (IsEnabled(target)) {
                hover_ = event.window;
                Deliver({target, msg::kMouseMove, ButtonState(), lParam});
            }
            return;
        case InputKind::MouseLeave:
            if (hover_ == event.window) {
                hover_ = 0;
            }
            // A window holding the capture keeps the pointer, so it gets no leave message.
            if (capture_ != event.window) {
                Deliver({event.window, msg::kMouseLeave, 0, 0});
            }
            return;
        case InputKind::ButtonDown: {
            // Pop-ups other than the pressed window and its owners close first. Their handlers may
            // destroy windows, so both ids are looked up again.
            DismissPopups(event.window);
            if (!Find(event.window) || !Find(target)) {
                return;
            }
            if (!IsEnabled(event.window) || !IsEnabled(target)) {
                return;
            }
            Activate(event.window);
            const std::uint64_t now = clock_.NowMs();
            // A double click needs the same target and button, within kDoubleClickMs and
            // kDoubleClickDistance, after a press that was not itself a double. A third quick
            // press is therefore a plain down again.
            const bool twice = lastPress_.window == target && lastPress_.button == event.button &&
                               !lastPress_.wasDouble && now - lastPress_.time <= kDoubleClickMs &&
                               std::abs(lastPress_.position.x - local.x) <= kDoubleClickDistance &&
                               std::abs(lastPress_.position.y - local.y) <= kDoubleClickDistance;
            lastPress_ = {target, event.button, local, now, twice};
            buttons_ |= static_cast<std::uint32_t>(ButtonFlag(event.button));
            if (Find(target)) {
                Deliver({target, DownMessage(event.button, twice), ButtonState(), lParam});
            }
            return;
        }
        case InputKind::ButtonUp:
            buttons_ &= ~static_cast<std::uint32_t>(ButtonFlag(event.button));
            // The button flag is cleared even when the target is disabled, so ButtonState does not
            // keep reporting a released button.
            if (IsEnabled(target)) {
                Deliver({target, UpMessage(event.button), ButtonState(), lParam});
            }
            return;
        case InputKind::Wheel: {
            // The wheel goes to the window under the pointer, not to the capture, with screen
            // coordinates in lParam.
            if (!IsEnabled(event.window)) {
                return;
            }
            // steps * kWheelDelta is truncated to a signed 16-bit value and placed in the high
            // word, so negative steps keep their sign. The low word carries the button flags.
            const auto delta = static_cast<std::uint16_t>(
                static_cast<std::int16_t>(event.wheelSteps * msg::kWheelDelta));
            const std::uintptr_t wParam =
                (static_cast<std::uintptr_t>(delta) << 16) | (ButtonState() & 0xFFFF);
            Deliver({event.window, msg::kMouseWheel, wParam,
                     msg::MakePointParam(pointer_.x, pointer_.y)});
            return;
        }
        default:
            return;
    }
}

void UiLoop::DispatchInput(const InputEvent& event) {
    // Modifiers are taken from every event, so ButtonState reflects the latest one.
    modifiers_ = event.modifiers;
    switch (event.kind) {
        case InputKind::MouseMove:
        case InputKind::ButtonDown:
        case InputKind::ButtonUp:
        case InputKind::Wheel:
        case InputKind::MouseLeave:
            // Mouse events for an unknown window are dropped.
            if (Find(event.window)) {
                DispatchMouse(event);
            }
            return;
        case InputKind::AppFocusIn:
            return;
        case InputKind::PressOutside:
            DismissPopups();
            return;
        case InputKind::AppFocusOut:
            // Losing application focus closes pop-ups, deactivates the active window, and drops
            // the capture and any drag.
            DismissPopups();
            if (active_) {
                const WindowId old = active_;
                active_ = 0;
                SendActivate(old, false);
            }
            ReleaseCapture();
            drag_ = {};
            return;
        case InputKind::CloseRequest:
            // A window disabled, for instance by a modal loop on an owned window, cannot be closed
            // from the desktop.
            if (IsEnabled(event.window)) {
                Deliver({event.window, msg::kSysCommand, msg::kScClose, 0});
            }
            return;
        case InputKind::Moved:
            if (Window* w = Find(event.window)) {
                const Rect r = w->state.desc.rect;
                // The desktop already moved the window, so only the loop's rectangle is updated,
                // keeping its size, and the backend is not told.
                w->state.desc.rect = {event.position.x, event.position.y,
                                      event.position.x + r.Width(), event.position.y + r.Height()};
            }
            return;
        default:
            break;
    }

    // Keyboard and text go to a pop-up that takes them, else to the active
    // window.
    const WindowId popup = KeyboardPopup();
    const WindowId target = popup ? popup : active_;
    // With no active window and no keyboard pop-up, target is 0 and IsEnabled rejects it.
    if (!IsEnabled(target)) {
        return;
    }
    switch (event.kind) {
        case InputKind::KeyDown:
            // lParam holds a repeat count of 1, with bit 30 also set for auto-repeat; key-up sets
            // bits 30 and 31.
            Deliver({target, msg::kKeyDown, event.key, event.repeat ? (1 | (1 << 30)) : 1});
            return;
        case InputKind::KeyUp:
            Deliver({target, msg::kKeyUp, event.key,
                     static_cast<std::intptr_t>(1u | (1u << 30) | (1u << 31))});
            return;
        case InputKind::Text:
            for (wchar_t c : event.text) {
                // Each character is delivered separately, and the rest are dropped if a handler
                // destroyed the target.
                if (!Find(target)) {
                    return;
                }
                Deliver({target, msg::kChar, static_cast<std::uintptr_t>(c), 1});
            }
            return;
        case InputKind::Composition:
            // The start message is sent once per composition. Each update stores the text in
            // composition_ and sends the cursor position in wParam.
            if (!composing_) {
                composing_ = true;
                Deliver({target, msg::kImeStartComposition, 0, 0});
            }
            composition_ = event.text;
            Deliver({target, msg::kImeComposition, static_cast<std::uintptr_t>(event.cursor), 0});
            return;
        case InputKind::CompositionEnd:
            // An end without a start is ignored.
            if (composing_) {
                composing_ = false;
                composition_.clear();
                Deliver({target, msg::kImeEndComposition, 0, 0});
            }
            return;
        default:
            return;
    }
}

}  // namespace platform
