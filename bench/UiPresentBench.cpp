// Presenting a 1024 x 680 window: a dirty region the size of one button
// against the whole window, beside one plain Cairo fill of the same surface
// (the floor: the least a full repaint costs). On the headless backend the
// present is the copy into the window's retained buffer; with a display
// (DISPLAY set) the same runs on the GTK backend, including the trip to the
// X server, with the loop pumped until the server has drawn.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/Surface.h"
#include "platform/ui/UiBackends.h"
#include "platform/ui/UiLoop.h"

namespace {

using namespace platform;

constexpr int kWidth = 1024;
constexpr int kHeight = 680;
// A button's rectangle.
constexpr Rect kButton{400, 300, 520, 336};

class Quiet : public WindowHandler {
  public:
    std::intptr_t OnMessage(const Message&) override { return 0; }
};

void CairoFill(benchmark::State& state) {
    Surface surface(kWidth, kHeight);
    Graphics g(surface);
    std::uint32_t colour = 0xFF102030;
    for (auto _ : state) {
        g.FillRect({0, 0, kWidth, kHeight}, Brush::Solid(Color::Argb(colour)));
        colour ^= 0x00010101;
        benchmark::DoNotOptimize(surface.Pixels());
    }
}

// One window on a backend, its back buffer and a loop.
class Presenter {
  public:
    explicit Presenter(UiBackendChoice choice)
        : backend_(OpenUiBackend(choice)), loop_(*backend_, SystemClock()), back_(kWidth, kHeight) {
        WindowDesc desc;
        desc.rect = {0, 0, kWidth, kHeight};
        window_ = loop_.CreateWindow(desc, &quiet_);
        loop_.Show(window_);
        Graphics(back_).Clear(Color::Argb(0xFF203040));
        Present({});
        Settle();
    }
    ~Presenter() { loop_.DestroyWindow(window_); }
    bool OnDisplay() const { return backend_->Kind() == UiBackendKind::Gtk; }

    void Present(std::span<const Rect> region) {
        loop_.Present(window_, back_.Pixels(), kWidth, kHeight, back_.StrideBytes(), 255, region);
    }
    // Lets the backend finish what it queued (drawing on the server).
    void Settle() {
        if (OnDisplay()) {
            backend_->Wait(0);
        }
    }
    Surface& Back() { return back_; }

  private:
    std::unique_ptr<UiBackend> backend_;
    UiLoop loop_;
    Quiet quiet_;
    Surface back_;
    WindowId window_ = 0;
};

void PresentBench(benchmark::State& state, UiBackendChoice choice, bool whole) {
    Presenter p(choice);
    if (choice == UiBackendChoice::Automatic && !p.OnDisplay()) {
        state.SkipWithError("no display");
        return;
    }
    const Rect region[] = {kButton};
    for (auto _ : state) {
        p.Back().MutablePixels()[kButton.top * kWidth + kButton.left] ^= 0x00010101;
        p.Present(whole ? std::span<const Rect>() : std::span<const Rect>(region));
        p.Settle();
    }
}

void HeadlessRegion(benchmark::State& state) {
    PresentBench(state, UiBackendChoice::Headless, false);
}
void HeadlessWhole(benchmark::State& state) {
    PresentBench(state, UiBackendChoice::Headless, true);
}
void DisplayRegion(benchmark::State& state) {
    PresentBench(state, UiBackendChoice::Automatic, false);
}
void DisplayWhole(benchmark::State& state) {
    PresentBench(state, UiBackendChoice::Automatic, true);
}

BENCHMARK(CairoFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(HeadlessRegion)->Unit(benchmark::kMicrosecond);
BENCHMARK(HeadlessWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(DisplayRegion)->Unit(benchmark::kMicrosecond);
BENCHMARK(DisplayWhole)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
