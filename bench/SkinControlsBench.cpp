// The cost of a skinned window's paint: a 1024 x 680 dialog with 60
// controls where one button changes state (repaint and present of its
// region), a full repaint, and the floor: one plain fill of the window.
// Each reports its 99th percentile per paint in milliseconds (p99_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/Surface.h"
#include "platform/text/Utf.h"
#include "platform/ui/UiBackends.h"
#include "platform/ui/UiLoop.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinCheckbox.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/CxSkinStatic2.h"

namespace {

// The dialog, its background picture and the floor's surface all use this size, so the full
// repaint and the plain fill cover the same 1024 x 680 pixels.
constexpr int kWidth = 1024;
constexpr int kHeight = 680;

// Writes a PNG of w x h filled with a vertical gradient from top to bottom and returns its wide
// path. The folder is made once per process, and a random suffix keeps runs from sharing it. A
// second call with the same name overwrites that file.
std::wstring Picture(const char* name, int w, int h, std::uint32_t top, std::uint32_t bottom) {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("vk-bench-skin-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(d);
        return d;
    }();
    platform::Surface s(w, h);
    platform::Graphics(s).FillRect(
        {0, 0, static_cast<float>(w), static_cast<float>(h)},
        platform::Brush::Linear({0, 0}, {0, static_cast<float>(h)}, platform::Color::Argb(top),
                                platform::Color::Argb(bottom)));
    const std::wstring path = platform::FromUtf8((dir / name).string());
    s.SavePng(path);
    return path;
}

// The dialog: 40 buttons, 10 check boxes and 10 text blocks on a picture.
class Window {
  public:
    // Members are built in declaration order: backend_ and clock_ before loop_, which takes both
    // by reference, then dialog_ on loop_.
    Window()
        : backend_(platform::OpenUiBackend(platform::UiBackendChoice::Headless)),
          loop_(*backend_, clock_),
          dialog_(loop_) {
        dialog_.SetBackgroundImage(Picture("bg.png", kWidth, kHeight, 0xFF1D2238, 0xFF2B1D3A));
        dialog_.SetDialogSize(kWidth, kHeight);
        dialog_.SetCornerRadius(10);
        dialog_.Create();
        const std::wstring normal = Picture("b.png", 110, 36, 0xFF4A5A8C, 0xFF2C3760);
        const std::wstring selected = Picture("s.png", 110, 36, 0xFFD08A2C, 0xFF9A5418);
        // Six columns by ten rows of 130 x 36 rectangles, 165 pixels apart across and 64 down; for
        // example, i = 13 gives col 1, row 2 and the rectangle {185, 148, 315, 184}. Indexes 0 to
        // 39 are buttons, 40 to 49 check boxes and 50 to 59 text blocks.
        for (int i = 0; i < 60; ++i) {
            const int col = i % 6, row = i / 6;
            const platform::Rect r{20 + col * 165, 20 + row * 64, 150 + col * 165, 56 + row * 64};
            CxSkinCtrl* control = nullptr;
            if (i < 40) {
                auto* b = new CxSkinButton2();
                b->SetNormalSkin(normal);
                b->SetPowerSkin(selected, L"", L"", L"");
                control = b;
                // Keeps the first button (i = 0, top left) for the one-button benchmark.
                if (!button_) {
                    button_ = b;
                }
            } else if (i < 50) {
                control = new CxSkinCheckbox();
            } else {
                control = new CxSkinStatic2();
            }
            control->SetText(L"Control " + std::to_wstring(i));
            control->SetFontSize(14);
            control->Create(r, &dialog_, i);
        }
        dialog_.Open();
        dialog_.ShowDialog(true);
        // Runs queued work until none is left, so that showing the dialog is finished before
        // anything is timed.
        while (loop_.RunPending()) {
        }
    }
    CxSkinButton2& Button() { return *button_; }
    CxSkinDialog& Dialog() { return dialog_; }

  private:
    // Declared before loop_ and dialog_, so it is destroyed after them.
    std::unique_ptr<platform::UiBackend> backend_;
    platform::FakeClock clock_{1000};
    platform::UiLoop loop_;
    CxSkinDialog dialog_;
    CxSkinButton2* button_ = nullptr;
};

// Times each call of body on the steady clock, then sorts the samples. The p99 index is size * 99
// / 100; for example, 1000 samples give index 990. With no samples, both counters are 0.
template <typename Body>
void Measure(benchmark::State& state, Body body) {
    std::vector<double> ms;
    ms.reserve(100000);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[ms.size() * 99 / 100];
    state.counters["p50_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
}

void BM_OneButtonRepaintAndPresent(benchmark::State& state) {
    Window w;
    bool checked = false;
    Measure(state, [&] {
        // Flipping the state on every iteration makes each SetCheck a real change, so every
        // PaintDirty has the button's region to repaint and present.
        checked = !checked;
        w.Button().SetCheck(checked, true);
        w.Dialog().PaintDirty();
    });
}
BENCHMARK(BM_OneButtonRepaintAndPresent)->Unit(benchmark::kMicrosecond);

void BM_FullRepaintAndPresent(benchmark::State& state) {
    Window w;
    // Repaints every control and the background on each call, as opposed to the dirty region only.
    Measure(state, [&] { w.Dialog().PaintWindow(); });
}
BENCHMARK(BM_FullRepaintAndPresent)->Unit(benchmark::kMicrosecond);

// The floor: one plain fill of a surface of the window's size.
void BM_PlainCairoFill(benchmark::State& state) {
    platform::Surface surface(kWidth, kHeight);
    Measure(state, [&] {
        platform::Graphics g(surface);
        g.FillRect({0, 0, kWidth, kHeight},
                   platform::Brush::Solid(platform::Color::Argb(0xFF336699)));
        // Keeps the fill's writes from being treated as unused.
        benchmark::DoNotOptimize(surface.Pixels());
    });
}
BENCHMARK(BM_PlainCairoFill)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
