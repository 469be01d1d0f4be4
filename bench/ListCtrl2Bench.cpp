// A template list of 100, 1,000 and 10,000 rows, each row a panel of six
// controls built from its item template by the markup controller, in a
// headless skinned dialog. BM_WheelStep measures one wheel notch on the
// list and the repaint it causes; BM_AddRow measures adding one row (its
// template built, named and laid out) and the repaint after it. Both
// report their 99th percentile; the table printed at the end puts the three
// sizes side by side: the figures should not grow with the rows. Each
// figure is given as wall time and as the process's processor time: on a
// machine busy with other work the wall time's tail shows the waits for the
// processor, the processor time only what the list costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/debug/DebugLog.h"
#include "platform/draw/Surface.h"
#include "platform/text/Utf.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UiLoop.h"
#include "platform/ui/UiMessages.h"
#include "ui/cml/CCmlController.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/CxSkinListCtrl2.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

const fs::path& Skin() {
    static const fs::path folder = [] {
        const fs::path dir = fs::temp_directory_path() / "vokari-list-bench";
        fs::create_directories(dir);
        Write(dir / "DesignDictResource.cml",
              "<ResourceDictionary.MergedDictionaries></ResourceDictionary.MergedDictionaries>");
        const std::pair<const char*, std::uint32_t> pictures[] = {{"n.png", 0xFF2C3350},
                                                                  {"o.png", 0xFF3B4670},
                                                                  {"s.png", 0xFF6A4A20},
                                                                  {"b.png", 0xFF506090},
                                                                  {"i.png", 0xFF808080}};
        for (const auto& [name, colour] : pictures) {
            platform::Surface picture(40, 24);
            picture.Fill(colour);
            picture.SavePng(platform::FromUtf8((dir / name).string()));
        }
        // An item of six controls: a picture, three texts, two buttons.
        Write(dir / "Row.cml",
              "<ListCtrlItem Name=\"Row\" Width=\"150\" Height=\"72\" Image.Normal=\"n.png\" "
              "Image.Over=\"o.png\" Image.Selected=\"s.png\">"
              "<Image Name=\"img\" Left=\"8\" Top=\"8\" Width=\"32\" Height=\"32\" "
              "Source=\"i.png\"/>"
              "<TextBlock Name=\"index\" Left=\"8\" Top=\"44\" Width=\"32\" Height=\"18\" "
              "Text=\"0001\" FontSize=\"11\"/>"
              "<TextBlock Name=\"SongName\" Left=\"46\" Top=\"6\" Width=\"100\" Height=\"18\" "
              "Text=\"A song title\" FontSize=\"13\"/>"
              "<TextBlock Name=\"SingerName\" Left=\"46\" Top=\"24\" Width=\"100\" Height=\"16\" "
              "Text=\"A singer\" FontSize=\"11\"/>"
              "<Button Name=\"BtnKTV\" Left=\"46\" Top=\"44\" Width=\"46\" Height=\"22\" "
              "Image.Normal=\"b.png\" Text=\"Sing\"/>"
              "<Button Name=\"BtnDownload\" Left=\"96\" Top=\"44\" Width=\"46\" Height=\"22\" "
              "Image.Normal=\"b.png\" Text=\"Get\"/>"
              "</ListCtrlItem>");
        Write(dir / "Page.cml",
              "<Window Width=\"820\" Height=\"600\">"
              "<ListCtrl2 Name=\"ResourceList\" Left=\"20\" Top=\"40\" Width=\"490\" "
              "Height=\"540\" ItemStyle=\"Row\" Item.Width=\"150\" Item.Height=\"72\" "
              "Item.OffsetX=\"6\" Item.OffsetY=\"6\" List.Margin=\"6,6,14,6\" "
              "List.Background=\"#FF101420\"/></Window>");
        return dir;
    }();
    return folder;
}

double Percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(p * samples.size()))];
}

// Wall and processor milliseconds of the measured steps.
class Samples {
  public:
    void Start() {
        wallStart_ = Clock::now();
        cpuStart_ = std::clock();
    }
    void Stop() {
        wall_.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - wallStart_).count());
        cpu_.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart_) / CLOCKS_PER_SEC);
    }
    double Wall(double p) const { return Percentile(wall_, p); }
    double Cpu(double p) const { return Percentile(cpu_, p); }

  private:
    Clock::time_point wallStart_;
    std::clock_t cpuStart_ = 0;
    std::vector<double> wall_, cpu_;
};

// rows -> figure name -> 99th percentile in milliseconds.
std::map<int, std::map<std::string, double>>& Figures() {
    static std::map<int, std::map<std::string, double>> figures;
    return figures;
}

// A painted dialog holding a list of rows items.
struct Page {
    explicit Page(int rows)
        : controller(platform::FromUtf8(Skin().string()) + L"/", nullptr, nullptr),
          loop(backend, clock),
          dialog(loop) {
        if (!controller.LoadWindow(controller.DocumentPath(L"Page"), &dialog, nullptr)) {
            return;
        }
        for (CLayerWnd* child : dialog.Children()) {
            if (auto* l = dynamic_cast<CxSkinListCtrl2*>(child)) {
                list = l;
            }
        }
        if (!list || !dialog.Open()) {
            list = nullptr;
            return;
        }
        for (int i = 0; i < rows; ++i) {
            list->AddItem(true);
        }
        dialog.ShowDialog(true);
        dialog.PaintWindow();
    }

    CCmlController controller;
    platform::HeadlessBackend backend;
    platform::FakeClock clock{1000};
    platform::UiLoop loop;
    CxSkinDialog dialog;
    CxSkinListCtrl2* list = nullptr;
};

void BM_WheelStep(benchmark::State& state) {
    platform::SetDebugSink(nullptr);
    const int rows = static_cast<int>(state.range(0));
    Page page(rows);
    if (!page.list) {
        state.SkipWithError("the list did not build");
        return;
    }
    // Start in the middle, then wheel down and up in turns of ten notches.
    page.list->ScrollTo(page.list->GetMaxScrollPos() / 2);
    page.dialog.PaintWindow();
    Samples samples;
    int step = 0;
    for (auto _ : state) {
        const int delta =
            (step++ / 10) % 2 == 0 ? -platform::msg::kWheelDelta : platform::msg::kWheelDelta;
        samples.Start();
        page.list->MouseWheel(0, delta, 100, 100);
        page.dialog.PaintDirty();
        samples.Stop();
    }
    state.counters["p50_ms"] = samples.Wall(0.5);
    state.counters["p99_ms"] = samples.Wall(0.99);
    state.counters["cpu_p99_ms"] = samples.Cpu(0.99);
    Figures()[rows]["wheel step + repaint, wall"] = samples.Wall(0.99);
    Figures()[rows]["wheel step + repaint, cpu"] = samples.Cpu(0.99);
}
BENCHMARK(BM_WheelStep)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(400);

void BM_AddRow(benchmark::State& state) {
    platform::SetDebugSink(nullptr);
    const int rows = static_cast<int>(state.range(0));
    Page page(rows);
    if (!page.list) {
        state.SkipWithError("the list did not build");
        return;
    }
    page.list->ScrollTo(page.list->GetMaxScrollPos() / 2);
    page.dialog.PaintWindow();
    Samples adds, painted;
    for (auto _ : state) {
        painted.Start();
        adds.Start();
        const int k = page.list->AddItem(true);
        adds.Stop();
        page.dialog.PaintDirty();
        painted.Stop();
        // Back to the same count, outside the measurement.
        state.PauseTiming();
        page.list->DeleteItem(k);
        page.dialog.PaintDirty();
        state.ResumeTiming();
    }
    state.counters["p50_ms"] = adds.Wall(0.5);
    state.counters["p99_ms"] = adds.Wall(0.99);
    state.counters["cpu_p99_ms"] = adds.Cpu(0.99);
    Figures()[rows]["add row, wall"] = adds.Wall(0.99);
    Figures()[rows]["add row, cpu"] = adds.Cpu(0.99);
    Figures()[rows]["add row + repaint, wall"] = painted.Wall(0.99);
    Figures()[rows]["add row + repaint, cpu"] = painted.Cpu(0.99);
}
BENCHMARK(BM_AddRow)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(400);

void PrintTable() {
    if (Figures().empty()) {
        return;
    }
    std::printf("\n99th percentile, ms                ");
    for (const auto& [rows, figures] : Figures()) {
        std::printf("%10d rows", rows);
    }
    std::printf("\n");
    for (const auto& [name, ignored] : Figures().begin()->second) {
        std::printf("%-34s", name.c_str());
        for (const auto& [rows, figures] : Figures()) {
            const auto at = figures.find(name);
            std::printf("%15.3f", at == figures.end() ? -1.0 : at->second);
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    return 0;
}
