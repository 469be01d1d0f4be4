// Building a 300-element page document, with type styles, keyed styles and
// pictures, into a headless skinned dialog, beside the markup reader alone
// on the same file. BM_BuildVersusReader reports the 99th percentile of a
// build and the ratio of the median build to the median read, measured in
// one loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/debug/DebugLog.h"
#include "platform/draw/Surface.h"
#include "platform/text/Utf.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UiLoop.h"
#include "ui/cml/CCmlController.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/markup/CXmlDocument.h"

namespace {

namespace fs = std::filesystem;
// Each element of the generated page becomes one child of the dialog, so this count sets both the
// page size and the child-count check in the benchmark loop.
constexpr int kElements = 300;

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Builds count setters for the one property, with values 1 to count; for example,
// Setters("FontSize", 2) gives two setters with values "1" and "2".
std::string Setters(const char* prefix, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += std::string("<Setter Property=\"") + prefix + "\" Value=\"" + std::to_string(i + 1) +
             "\"/>";
    }
    return s;
}

// The skin folder: dictionaries, three pictures, and the page.
const fs::path& Skin() {
    // A function-local static writes the folder and all its files once, on the first call. Every
    // later call in the process returns the same path without rewriting anything.
    static const fs::path folder = [] {
        const fs::path dir = fs::temp_directory_path() / "vokari-cml-bench";
        fs::create_directories(dir);
        Write(dir / "DesignDictResource.cml",
              "<ResourceDictionary.MergedDictionaries><R Source=\"Control.cml\"/>"
              "<R Source=\"Button.cml\"/><R Source=\"TextBlock.cml\"/><R Source=\"Image.cml\"/>"
              "</ResourceDictionary.MergedDictionaries>");
        Write(dir / "Control.cml",
              "<Control><Setter Property=\"FontFamily\" Value=\"Arial\"/>" +
                  Setters("FontSize", 4) +
                  "<Setter Property=\"Foreground\" Value=\"#FFD3D3D3\"/></Control>");
        Write(dir / "Button.cml",
              "<Button.Styles><Setter Property=\"Image.Normal\" Value=\"n.png\"/>"
              "<Setter Property=\"Image.MouseOver\" Value=\"o.png\"/>"
              "<Setter Property=\"Cursor\" Value=\"Hand\"/>"
              "<Style Key=\"Tab\"><Setter Property=\"Width\" Value=\"80\"/>"
              "<Setter Property=\"Height\" Value=\"24\"/>"
              "<Setter Property=\"Image.Selected\" Value=\"s.png\"/>"
              "<Setter Property=\"Foreground.Selected\" Value=\"White\"/></Style>"
              "</Button.Styles>");
        Write(dir / "TextBlock.cml",
              "<TextBlock><Setter Property=\"Text.HorizontalAlignment\" Value=\"Left\"/>"
              "<Style Key=\"Title\"><Setter Property=\"FontWeight\" Value=\"Bold\"/>"
              "<Setter Property=\"FontSize\" Value=\"16\"/></Style></TextBlock>");
        Write(dir / "Image.cml", "<Image><Setter Property=\"Stretch\" Value=\"Uniform\"/></Image>");
        // Each picture is an 80 by 24 solid fill. The keyed button style, the image elements and
        // the check boxes refer to these file names.
        for (const char* name : {"n.png", "o.png", "s.png"}) {
            platform::Surface picture(80, 24);
            picture.Fill(0xFF336699);
            picture.SavePng(platform::FromUtf8((dir / name).string()));
        }
        std::string page = "<Window Name=\"Page\" Width=\"800\" Height=\"600\">\n";
        // Elements cycle through five kinds by i % 5, so 300 elements give 60 of each. Top is i *
        // 2 mod 560; for example, i = 290 gives 580 % 560 = 20, so every top stays below 560
        // inside the 600-high window.
        for (int i = 0; i < kElements; ++i) {
            const std::string n = std::to_string(i), top = std::to_string(i * 2 % 560);
            switch (i % 5) {
                case 0:
                    page += "<Button Name=\"Btn" + n + "\" Style=\"Tab\" Left=\"10\" Top=\"" + top +
                            "\" Text=\"ml_Download\"/>\n";
                    break;
                case 1:
                    page += "<TextBlock Name=\"Txt" + n + "\" Style=\"Title\" Left=\"100\" Top=\"" +
                            top + "\" Width=\"300\" Height=\"20\" Text=\"Song " + n + "\"/>\n";
                    break;
                case 2:
                    page += "<Image Name=\"Img" + n + "\" Source=\"n.png\" Left=\"400\" Top=\"" +
                            top + "\" Width=\"40\" Height=\"20\"/>\n";
                    break;
                case 3:
                    page += "<CheckBox Name=\"Chk" + n + "\" Left=\"450\" Top=\"" + top +
                            "\" Width=\"20\" Height=\"20\" Image.Check.Normal=\"s.png\"/>\n";
                    break;
                default:
                    page += "<Shape Name=\"Shp" + n + "\" Type=\"Ellipse\" Fill=\"Solid\" " +
                            "Solid.Color=\"Teal\" Left=\"500\" Top=\"" + top +
                            "\" Width=\"10\" Height=\"10\"/>\n";
                    break;
            }
        }
        Write(dir / "Page.cml", page + "</Window>\n");
        return dir;
    }();
    return folder;
}

// Takes the samples by value, so sorting leaves the caller's vector unchanged. The index p * size
// is clamped to the last element; for example, p = 0.5 over 300 samples picks index 150.
double Percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(p * samples.size()))];
}

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_BuildVersusReader(benchmark::State& state) {
    platform::SetDebugSink(nullptr);
    const std::wstring skin = platform::FromUtf8(Skin().string()) + L"/";
    CCmlController controller(skin, nullptr, nullptr);
    // The page path is resolved once, outside the loop, so the reader and the build both work on
    // the same file and neither timing includes the lookup.
    const std::wstring path = controller.DocumentPath(L"Page");
    platform::HeadlessBackend backend;
    platform::FakeClock clock(1000);
    platform::UiLoop loop(backend, clock);
    std::vector<double> builds, reads;
    // Each iteration first times the plain read in its own scope, so that document is destroyed
    // before the build starts. It then times the build, so both samples of a pair see the same
    // machine load.
    for (auto _ : state) {
        {
            const Clock::time_point start = Clock::now();
            CXmlDocument document;
            benchmark::DoNotOptimize(document.LoadFromFile(path));
            reads.push_back(MillisecondsSince(start));
        }
        // The dialog is constructed before the clock starts and destroyed after the sample is
        // pushed, so only LoadWindow falls inside the build time.
        CxSkinDialog dialog(loop);
        const Clock::time_point start = Clock::now();
        // A failed load, or any child count other than kElements, stops the benchmark with an
        // error instead of recording the time of a partial page.
        if (!controller.LoadWindow(path, &dialog, nullptr) ||
            dialog.Children().size() != static_cast<std::size_t>(kElements)) {
            state.SkipWithError("the page did not build");
            return;
        }
        builds.push_back(MillisecondsSince(start));
    }
    // Each vector holds one sample per iteration. The ratio divides the two medians; for example,
    // a 12 ms build over a 3 ms read gives 4.
    state.counters["build_p50_ms"] = Percentile(builds, 0.5);
    state.counters["build_p99_ms"] = Percentile(builds, 0.99);
    state.counters["reader_p50_ms"] = Percentile(reads, 0.5);
    state.counters["build_over_reader"] = Percentile(builds, 0.5) / Percentile(reads, 0.5);
}
// The fixed iteration count keeps every percentile computed over exactly 300 samples.
BENCHMARK(BM_BuildVersusReader)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
