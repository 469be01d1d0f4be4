// The Newest page of the real skin, from a catalogue answer already in the
// cache folder to the painted page of 10 rows with their icons: the loader
// reads and parses the cached answer through the real catalogue client, the
// page builds its rows from the item template with the markup controller
// and sets their texts and icons, and the headless window paints what
// changed. Reports the 99th percentile, wall and processor time (the goal
// is 100 ms wall).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "../tools/catalogue-service/DemoCatalogue.h"
#include "catalogue/CatalogueNames.h"
#include "catalogue/DownloadManager.h"
#include "pages/CBaseHandler.h"
#include "pages/CRegisteredHandlers.h"
#include "pages/CSongHandler.h"
#include "pages/CSongPageServices.h"
#include "pages/HandlerRegistration.h"
#include "pages/IHandlerEnvironment.h"
#include "platform/clock/Clock.h"
#include "platform/debug/DebugLog.h"
#include "platform/draw/Surface.h"
#include "platform/folders/Folders.h"
#include "platform/text/Utf.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UiLoop.h"
#include "ui/cml/CCmlController.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/CxSkinListCtrl2.h"
#include "ui/controls/CxSkinObject.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Rows per page. It is used in the query, the cache file name and the list's ItemCountPerPage, and
// it is checked against the shown rows after the run. kModel is passed through as is.
constexpr int kRows = 10;
constexpr int kModel = 5;

std::wstring SkinFolder() {
    // The bench runs from the Release tree's bench/, beside its bin/.
    return platform::ProgramFolder() + L"../bin/Skin/Vokari/";
}

// Takes a copy and sorts it. The index is p * size truncated and clamped to size - 1; for example,
// 200 samples at p = 0.99 give index 198, and at p = 0.5 give index 100.
double Percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(p * samples.size()))];
}

// The program around the page: pages built by the markup controller, the
// waiting dialog's job run on this thread at once, posted work run after.
class BenchEnvironment : public IHandlerEnvironment {
  public:
    // Keeps a reference, so the controller must outlive this object; Page declares controller
    // before environment.
    explicit BenchEnvironment(CCmlController& controller) : controller_(controller) {}
    IxSkinObject* LoadPage(const std::wstring& name, IxSkinObject& parent,
                           const platform::Rect& rect) override {
        return controller_.LoadContent(controller_.DocumentPath(name), parent, rect);
    }
    // Texts come back as their keys, and taken texts are empty, so no string table is needed.
    std::wstring LookUpText(const std::wstring& key) override { return key; }
    std::wstring TakeText(const std::wstring&) override { return {}; }
    int ShowMessageBox(CLayerDialog*, int, const std::wstring&, const std::optional<std::wstring>&,
                       int, int, int) override {
        // Answers every message box with 2 at once, without showing anything.
        return 2;
    }
    int RunWithWaitingDialog(const CWaitingWorker::Job& job, void* context, const std::wstring&,
                             bool, const platform::Rect&) override {
        // Runs the job on this thread through a worker bound to loop. loop must be set before the
        // first call, which Page's constructor does.
        CWaitingWorker worker(*loop, job, context, false);
        worker.Run();
        return worker.Result();
    }
    IHandler* MainHandler() override { return nullptr; }
    // Tasks are only queued here, in order.
    void PostTask(std::function<void()> task) override { posted.push_back(std::move(task)); }
    bool Exiting() override { return false; }

    platform::UiLoop* loop = nullptr;
    std::deque<std::function<void()>> posted;

  private:
    CCmlController& controller_;
};

class BenchServices : public ISongPageServices {
  public:
    IDownloadManager* Manager() override { return manager; }
    bool CacheEnabled() override { return true; }
    void StartKaraoke(const KaraokeSongInfo&) override {}
    void StartPlayback(int) override {}
    // The :: selects the free function; unqualified, the name would call this member itself.
    std::wstring SkinFolder() override { return ::SkinFolder(); }
    IDownloadManager* manager = nullptr;
};

struct Page {
    // Initialisation follows declaration order. base is ready before manager uses Fresh(base),
    // handlers is built before the controller takes its address, and the controller is built
    // before environment takes a reference to it.
    Page()
        : base(fs::temp_directory_path() / "vokari-songpages-bench"),
          manager(platform::FromUtf8(Fresh(base).string()) + L"/", 2, 1, {}),
          controller(SkinFolder(), nullptr, &handlers),
          loop(backend, clock),
          dialog(loop),
          environment(controller) {
        // Handlers are registered, the cached answer is written, and the services and environment
        // are installed before the page is loaded from the skin.
        pages::RegisterHandlers();
        WriteCachedAnswer();
        services.manager = &manager;
        CSongPageServices::Install(&services);
        environment.loop = &loop;
        CBaseHandler::SetEnvironment(&environment);
        dialog.SetDialogSize(1024, 680);
        dialog.Create();
        // On any failure below, handler stays null and the benchmark skips with an error.
        if (!dialog.Open()) {
            return;
        }
        auto* root = dynamic_cast<CxSkinObject*>(LoadNewest());
        if (!root) {
            return;
        }
        // Null if the page's handler is not a CSongHandler.
        handler = dynamic_cast<CSongHandler*>(CBaseHandler::HandlerOfPage(root->Element()));
        if (auto* list = dynamic_cast<CxSkinListCtrl2*>(
                CBaseHandler::FindElementIn(*root->Element(), CSongHandler::kListName))) {
            // Asks the list for kRows rows per page.
            list->SetProperty(L"ItemCountPerPage", std::to_wstring(kRows));
        }
        dialog.ShowDialog(true);
        dialog.PaintWindow();
    }
    // Clears the globals first, so they never point at members being destroyed. The error_code
    // form of remove_all reports failure without throwing from the destructor.
    ~Page() {
        CBaseHandler::SetEnvironment(nullptr);
        CSongPageServices::Install(nullptr);
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    // Deletes any folder left by an earlier run and creates the list subfolder. It returns the
    // same path, so it can be used in the initialiser list.
    static const fs::path& Fresh(const fs::path& dir) {
        fs::remove_all(dir);
        fs::create_directories(dir / "Vokari" / "list");
        return dir;
    }
    IxSkinObject* LoadNewest() {
        return controller.LoadContent(controller.DocumentPath(L"Newest"), dialog,
                                      platform::Rect{24, 120, 1000, 656});
    }
    // The demo catalogue's answer for the first page, in the cache folder,
    // and an icon on disk for every song of it.
    void WriteCachedAnswer() {
        // Writes the demo catalogue's answer under the name the cache looks for. It then reads
        // that answer back through the manager to learn each song's icon location and writes a 96
        // x 96 PNG there, so reloading finds every icon on disk. Songs without an icon location
        // are skipped.
        demo::DemoCatalogue catalogue("", 40);
        const demo::Answer answer =
            catalogue.Handle(platform::ToUtf8(catalogue::SongListQuery(1, kRows, kModel)), "");
        std::ofstream(fs::path(platform::ToUtf8(manager.ListFolder())) /
                          platform::ToUtf8(catalogue::SongListCacheName(1, kRows, kModel)),
                      std::ios::binary)
            << answer.body;
        std::wstring name = catalogue::SongListCacheName(1, kRows, kModel);
        std::vector<CSongItem> songs;
        bool last = false;
        manager.RequestSongList(name, 1, kRows, kModel, songs, last, false);
        for (const CSongItem& song : songs) {
            if (song.iconLocation.empty()) {
                continue;
            }
            const fs::path icon = platform::ToUtf8(song.iconLocation);
            fs::create_directories(icon.parent_path());
            platform::Surface picture(96, 96);
            picture.Fill(0xFFC04040);
            picture.SavePng(song.iconLocation);
        }
    }

    fs::path base;
    CDownloaderManager manager;
    CRegisteredHandlers handlers;
    CCmlController controller;
    platform::HeadlessBackend backend;
    platform::FakeClock clock{1000};
    platform::UiLoop loop;
    CxSkinDialog dialog;
    BenchEnvironment environment;
    BenchServices services;
    CSongHandler* handler = nullptr;
};

void BM_CachedAnswerToPaintedPage(benchmark::State& state) {
    platform::SetDebugSink(nullptr);
    Page page;
    if (!page.handler) {
        state.SkipWithError("the Newest page did not build from the skin");
        return;
    }
    std::vector<double> wall, cpu;
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto wallStart = Clock::now();
        const std::clock_t cpuStart = std::clock();
        // Both the reload (reading and parsing the cached answer, then building the rows) and the
        // paint of what changed fall inside the timing.
        page.handler->Reload();
        page.dialog.PaintDirty();
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - wallStart).count());
        cpu.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        // Keeps the row count from the last iteration. If it is not kRows, the run is skipped with
        // an error and no counters are set.
        rows = page.handler->Rows().size();
    }
    if (rows != kRows) {
        state.SkipWithError("the page did not show 10 rows");
        return;
    }
    state.counters["p50_ms"] = Percentile(wall, 0.5);
    state.counters["p99_ms"] = Percentile(wall, 0.99);
    state.counters["cpu_p99_ms"] = Percentile(cpu, 0.99);
    std::printf(
        "cached answer to painted page of %d rows: p50 %.2f ms, p99 %.2f ms wall, "
        "p99 %.2f ms processor (goal: 100 ms)\n",
        kRows, Percentile(wall, 0.5), Percentile(wall, 0.99), Percentile(cpu, 0.99));
}
// With 200 samples, p99 is sorted index 198, the second-highest paint.
BENCHMARK(BM_CachedAnswerToPaintedPage)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
