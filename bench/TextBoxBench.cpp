// Typing into a text box holding 200 characters (Latin and Chinese): the
// character's edit, the relayout of the text and the repaint and present
// of the box's dirty region, per typed character. Backspace restores the
// length between measurements. Reports the 99th percentile (p99_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/ui/UiBackends.h"
#include "platform/ui/UiLoop.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/CxSkinTextBox.h"

namespace {

// The skinned dialog hands characters to its focused text box itself.
using Host = CxSkinDialog;

class Window {
  public:
    Window()
        : backend_(platform::OpenUiBackend(platform::UiBackendChoice::Headless)),
          loop_(*backend_, clock_),
          dialog_(loop_) {
        dialog_.SetDialogSize(800, 120);
        dialog_.Create();
        box_ = new CxSkinTextBox();
        box_->SetFontSize(16);
        std::wstring text;
        while (text.size() < 200) {
            text += L"Song title 歌曲名称 ";
        }
        text.resize(200);
        box_->Create({20, 40, 620, 72}, &dialog_, 1);
        box_->SetText(text);
        dialog_.Open();
        dialog_.ShowDialog(true);
        box_->Focus();
        box_->SetSel(100, 100);
        while (loop_.RunPending()) {
        }
        dialog_.PaintDirty();
    }
    // A key's character through the window, as the loop delivers it.
    void Type(wchar_t c) { loop_.Send(dialog_.Window(), platform::msg::kChar, c, 1); }
    void Backspace() { box_->KeyDown(platform::vk::kBack, 1, 0); }
    CxSkinDialog& Dialog() { return dialog_; }
    CxSkinTextBox& Box() { return *box_; }

  private:
    std::unique_ptr<platform::UiBackend> backend_;
    platform::FakeClock clock_{1000};
    platform::UiLoop loop_;
    Host dialog_;
    CxSkinTextBox* box_ = nullptr;
};

void BM_TypeCharacterInto200(benchmark::State& state) {
    Window w;
    std::vector<double> ms;
    ms.reserve(200000);
    const wchar_t typed[] = {L'a', L'歌', L'Z', L'唱'};
    std::size_t n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        w.Type(typed[n++ % 4]);
        w.Dialog().PaintDirty();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        state.PauseTiming();
        w.Backspace();
        w.Dialog().PaintDirty();
        state.ResumeTiming();
    }
    if (w.Box().GetText().size() != 200) {
        state.SkipWithError("the text did not keep its length");
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[ms.size() * 99 / 100];
    state.counters["p50_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
}
BENCHMARK(BM_TypeCharacterInto200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
