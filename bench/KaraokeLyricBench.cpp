// One repaint of the karaoke window's lyric area at the large layout
// (1546 x 728 inside a 1550 x 820 window) with two lines of 40 characters
// wiping, beside one full-area Cairo fill of the same surface. The lines are
// laid out once; every frame moves the wipe on by 16 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "karaoke/CLyric.h"
#include "karaoke/window/LyricPainter.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/Surface.h"

namespace {

constexpr platform::Rect kArea{0, 0, 1546, 728};

// Two lines of 40 characters, each word tagged over 8 seconds.
std::wstring TwoLines() {
    std::wstring text;
    // Each line's words add up to 40 characters.
    const wchar_t* words[] = {L"Morning ", L"sunlight ", L"across ", L"the ",  L"silver river",
                              L"carries ", L"every ",    L"quiet ",  L"song ", L"back home again"};
    for (int line = 0; line < 2; ++line) {
        const int start = 1 + line * 8;
        text += L"[00:" + std::to_wstring(10 + start).substr(0) + L".00]";
        for (int w = 0; w < 5; ++w) {
            text += L"<00:" + std::to_wstring(10 + start + w) + L".50>" + words[line * 5 + w];
        }
        text += L"<00:" + std::to_wstring(10 + start + 6) + L".00>\n";
    }
    return text;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(
        values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
    return values[at];
}

template <typename Frame>
void Measure(benchmark::State& state, Frame frame) {
    std::vector<double> ms;
    ms.reserve(1 << 16);
    int t = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        frame(t);
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
        t += 16;
    }
    state.counters["p50_ms"] = Percentile(ms, 0.50);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
}

void BM_FullAreaFill(benchmark::State& state) {
    platform::Surface surface(kArea.Width(), kArea.Height());
    platform::Graphics g(surface);
    Measure(state, [&](int) {
        g.FillRect({0, 0, static_cast<float>(kArea.Width()), static_cast<float>(kArea.Height())},
                   platform::Brush::Solid(platform::Color::Argb(0xFF000000)));
        benchmark::DoNotOptimize(surface.Pixels());
    });
}
BENCHMARK(BM_FullAreaFill);

void BM_LyricAreaRepaint(benchmark::State& state) {
    CLyric lyric;
    lyric.LoadLyric(TwoLines().c_str(), -1);
    platform::Surface surface(kArea.Width(), kArea.Height());
    platform::Graphics g(surface);
    LyricPainter painter;
    painter.SetLargeLayout(true);
    Measure(state, [&](int t) {
        // The area's own fill, then the two lines with the wipe at t.
        g.FillRect({0, 0, static_cast<float>(kArea.Width()), static_cast<float>(kArea.Height())},
                   platform::Brush::Solid(platform::Color::Argb(0xFF000000)));
        painter.Paint(g, kArea, lyric, 11000 + t % 6000);
        benchmark::DoNotOptimize(surface.Pixels());
    });
    state.counters["layouts"] = painter.LayoutCount();
}
BENCHMARK(BM_LyricAreaRepaint);

}  // namespace

BENCHMARK_MAIN();
