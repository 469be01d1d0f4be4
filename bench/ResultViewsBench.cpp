// Repaint costs of the karaoke window's lyric and result area at the large
// layout (1550 x 820): the singing view (two lyric lines, the graph at its
// 8 s span with a dense sung line, the strip, the counter, the gauge and the
// timer) and the result panels, beside one fill of the whole area with
// Cairo. Each reports the median and the 99th percentile of its paints.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

#include "evaluation/views/ReplayPitchGraphData.h"
#include "evaluation/views/ResultAreaView.h"
#include "evaluation/views/ResultCaptions.h"
#include "platform/draw/TextLayout.h"

namespace {

const std::wstring kProgram = VOKARI_BIN_DIR L"/";

// Five minutes of a busy song: 400 ms notes over two octaves, a singer
// wobbling around them on every item, an event every half second.
evaluation::ScoreFileSet BusySong() {
    evaluation::ScoreFileSet set;
    const int items = 5 * 60 * 1000 / 16;
    for (int i = 0; i < items; ++i) {
        evaluation::ScoreRow row;
        row.timeMs = i * 16;
        const int note = i / 25;
        row.reference = note % 9 == 8 ? -128 : (note * 7) % 32 - 8;
        row.sung = row.reference == -128
                       ? -128
                       : row.reference + static_cast<int>(std::lround(3 * std::sin(i * 0.7)));
        set.rows.push_back(row);
    }
    for (int t = 500; t < items * 16; t += 500) {
        set.events.push_back({t, 1 + (t / 500) % 3});
    }
    for (int t = 0; t < items * 16; t += 16) {
        set.volume.push_back({t, static_cast<float>(50 + 40 * std::sin(t * 0.001))});
    }
    set.radar = {87.5f, 66.7f, 20.0f, 7.3f, 98.9f, 85.2f};
    return set;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The given percentile of ms (sorted here).
double Percentile(std::vector<double>& ms, std::size_t percent) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * percent / 100)];
}

// *_ms: wall time per paint; *_cpu_ms: the paint thread's own time, which
// other processes on a busy machine do not inflate.
template <typename Paint>
void Measure(benchmark::State& state, Paint&& paint) {
    std::vector<double> wall;
    std::vector<double> cpu;
    wall.reserve(1 << 16);
    cpu.reserve(1 << 16);
    for (auto _ : state) {
        const double cpuStart = ThreadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        paint();
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        cpu.push_back(ThreadCpuMs() - cpuStart);
    }
    state.counters["p50_ms"] = Percentile(wall, 50);
    state.counters["p99_ms"] = Percentile(wall, 99);
    state.counters["p50_cpu_ms"] = Percentile(cpu, 50);
    state.counters["p99_cpu_ms"] = Percentile(cpu, 99);
}

struct Area {
    evaluation::views::ReplayPitchGraphData data{BusySong()};
    ResultAreaView view;
    platform::Surface surface;
    platform::TextLayout lyrics[2];

    explicit Area(ResultAreaView::Phase phase) {
        view.Setup(kProgram, true, evaluation::views::ResultCaptions::Load(kProgram, L"Chs"));
        view.SetLive(true);
        view.Graph().SetData(&data);
        view.Graph().SetHighestCode(data.HighestCode());
        view.Panels().SetResults(data.Results());
        view.SetPhase(phase);
        surface = platform::Surface(view.Layout().areaWidth, view.Layout().areaHeight);
        // Two lyric lines as the window draws them (75-pixel face).
        const wchar_t* lines[2] = {L"\u6668\u5149\u91cc\u6211\u4eec\u6162\u6162\u8d70 morning",
                                   L"walk along the river \u6cb3\u8fb9\u7684\u98ce"};
        for (int i = 0; i < 2; ++i) {
            lyrics[i].SetText(lines[i]);
            lyrics[i].SetFont(platform::Font{L"SimHei", 75, false, false, false, false});
            lyrics[i].SetBox(1400, 100);
        }
    }
    platform::RectF Rect() const {
        return {0, 0, static_cast<float>(surface.Width()), static_cast<float>(surface.Height())};
    }
};

void BM_FullAreaFill(benchmark::State& state) {
    platform::Surface surface(1546, 728);
    Measure(state, [&] {
        platform::Graphics g(surface);
        g.FillRect({0, 0, 1546, 728}, platform::Brush::Solid(platform::Color::Argb(0xFF102030)));
    });
}
BENCHMARK(BM_FullAreaFill)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SingingRepaint(benchmark::State& state) {
    Area area(ResultAreaView::Phase::Singing);
    int position = 60000;
    const ResultAreaView::LyricPainter lyrics = [&area](platform::Graphics& g) {
        const platform::Brush white = platform::Brush::Solid(platform::Color::Argb(0xFFFFFFFF));
        area.lyrics[0].Draw(g, {60, 470}, white);
        area.lyrics[1].Draw(g, {160, 590}, white);
    };
    Measure(state, [&] {
        position += 16;
        if (position > 290000) {
            position = 60000;
        }
        area.view.Graph().SetPosition(position);
        platform::Graphics g(area.surface);
        area.view.Paint(g, area.Rect(), {position, true}, lyrics);
    });
}
BENCHMARK(BM_SingingRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of the singing view on their own: the graph with its strip and
// counter, and the rest of the area (background, lyrics, gauge, timer).
// Argument: 0 everything, 1 without the sung line, 2 without the bars.
void BM_GraphOnly(benchmark::State& state) {
    Area area(ResultAreaView::Phase::Singing);
    CPitchGraphView::Switches switches;
    switches.sung = state.range(0) != 1;
    switches.reference = state.range(0) != 2;
    area.view.Graph().SetSwitches(switches);
    int position = 60000;
    Measure(state, [&] {
        position = position > 290000 ? 60000 : position + 16;
        area.view.Graph().SetPosition(position);
        platform::Graphics g(area.surface);
        area.view.Graph().Paint(g);
    });
}
BENCHMARK(BM_GraphOnly)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AreaWithoutGraph(benchmark::State& state) {
    Area area(ResultAreaView::Phase::Singing);
    CPitchGraphView::Switches off;
    off.graph = false;
    area.view.Graph().SetSwitches(off);
    const ResultAreaView::LyricPainter lyrics = [&area](platform::Graphics& g) {
        const platform::Brush white = platform::Brush::Solid(platform::Color::Argb(0xFFFFFFFF));
        area.lyrics[0].Draw(g, {60, 470}, white);
        area.lyrics[1].Draw(g, {160, 590}, white);
    };
    Measure(state, [&] {
        platform::Graphics g(area.surface);
        area.view.Paint(g, area.Rect(), {60000, true}, lyrics);
    });
}
BENCHMARK(BM_AreaWithoutGraph)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResultPanelsRepaint(benchmark::State& state) {
    Area area(ResultAreaView::Phase::Results);
    Measure(state, [&] {
        platform::Graphics g(area.surface);
        area.view.Paint(g, area.Rect(), {0, true});
    });
}
BENCHMARK(BM_ResultPanelsRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
