/*
 * Opens the karaoke window for the performance the karaoke context describes. RunKaraokeWindow
 * loads the lyric into a document that lives for the whole program, fills a KaraokeWindowConfig,
 * picks an area view and runs the dialog modally. While the dialog runs, it is registered with the
 * main window manager. AddKaraokeWindowSeams stores the loop for screen-size queries and puts the
 * run and shut-down steps into the subsystem's seams. InstallKaraokeWindow does the same on the
 * current seams.
 */
#include "karaoke/window/KaraokeWindowRunner.h"

#include <memory>

#include "karaoke/CLyric.h"
#include "karaoke/HistoryService.h"
#include "karaoke/KaraokeController.h"
#include "karaoke/KaraokeSystem.h"
#include "karaoke/LyricLoader.h"
#include "karaoke/context/KaraokeContext.h"
#include "karaoke/window/CKaraokeLanguage.h"
#include "karaoke/window/CKaraokeNotifyBox.h"
#include "karaoke/window/CKaraokePlayerDlg.h"
#include "karaoke/window/CKaraokeWnd.h"
#include "karaoke/window/CResultAreaAdapter.h"
#include "karaoke/window/IKaraokeWindowController.h"
#include "karaoke/window/VolumeController.h"

namespace {

// The lyric document of the program's life, shared by every window.
std::unique_ptr<CLyric> g_lyric;
// Set by AddKaraokeWindowSeams; until then, LoopScreenSize answers false.
platform::UiLoop* g_loop = nullptr;

// Writes width and height whenever a loop is set, but returns false if either is zero or negative.
bool LoopScreenSize(int& width, int& height) {
    if (g_loop == nullptr) {
        return false;
    }
    const platform::Size size = g_loop->ScreenSize();
    width = size.width;
    height = size.height;
    return width > 0 && height > 0;
}

}  // namespace

int RunKaraokeWindow(platform::UiLoop& loop, const KaraokeWindowOptions& options) {
    CKaraokeContext* context = GetKaraokeContext();
    KaraokeController* controller = GetKaraokeController();
    // Without a context or a controller, no window opens and the result is 0.
    if (context == nullptr || controller == nullptr) {
        return 0;
    }
    // Created on first use and reused by later windows; the shut-down step resets it.
    if (!g_lyric) {
        g_lyric = std::make_unique<CLyric>();
    }
    // An invalid lyric still opens the window; only lyricValid tells it so.
    const LyricLoadResult lyric = LoadLyricFile(*g_lyric, context->GetLyricPath());
    context->SetMusicTitle(lyric.musicTitle);

    // The adapter lives on this stack frame, and config keeps its address, so it must outlive
    // window.Run.
    KaraokeControllerAdapter adapter(*controller);
    const platform::Size screen = loop.ScreenSize();
    CKaraokePlayerDlg* dialog = nullptr;

    KaraokeWindowConfig config;
    config.controller = &adapter;
    config.volume = GetVolumeController();
    config.language = &GetKaraokeLanguage();
    config.languageCode = options.languageCode.value_or(
        CKaraokeLanguage::CodeForLocale(CKaraokeLanguage::SystemLocale()));
    config.lyric = g_lyric.get();
    config.lyricValid = lyric.valid;
    config.replay = context->IsReplay();
    config.largeLayout =
        options.largeLayout.value_or(CKaraokeContext::IsLargeScreen(screen.width, screen.height));
    config.programFolder = context->GetProgramFolder();
    config.blockDurationMs = context->GetBlockDuration();
    config.watchSleep = true;
    config.recordFolder = [context] { return context->GetRecordFolder(); };
    config.keepPerformance = [context] { return !KeepPerformance(*context).empty(); };
    // dialog is captured by reference. Before the window is built it is null, and the notify box
    // gets owner 0.
    config.notify = [&loop, &dialog](const std::wstring& text) {
        CKaraokeNotifyBox::Show(loop, dialog != nullptr ? dialog->Window() : 0, text);
    };

    // If no area view is supplied, the evaluation's result area is used.
    std::unique_ptr<IKaraokeAreaView> view = MakeKaraokeAreaView();
    if (!view) {
        view = std::make_unique<CResultAreaAdapter>();
    }
    CKaraokePlayerDlg window(loop, config, std::move(view));
    dialog = &window;
    CKaraokeMainWndManager* manager = CKaraokeMainWndManager::GetInstance();
    if (manager != nullptr) {
        manager->SetDialog(&window);
    }
    const int result = window.Run();
    // The manager is cleared only if it still points at this window, so a dialog registered in the
    // meantime stays.
    if (manager != nullptr && manager->GetDialog() == &window) {
        manager->SetDialog(nullptr);
    }
    return result;
}

void AddKaraokeWindowSeams(KaraokeSystemSeams& seams, platform::UiLoop& loop,
                           KaraokeWindowOptions options) {
    g_loop = &loop;
    SetScreenSizeQuery(&LoopScreenSize);
    // options is copied into the step, but loop is held by reference, so loop must outlive the
    // subsystem.
    seams.runKaraokeWindow = [&loop, options] { return RunKaraokeWindow(loop, options); };
    seams.deleteWindowTexts = [] { DeleteKaraokeLanguage(); };
    seams.deleteVolumeAndPlayerSettings = [] {
        DeleteVolumeController();
        DeletePlayerSettings();
        g_lyric.reset();
    };
}

void InstallKaraokeWindow(platform::UiLoop& loop, KaraokeWindowOptions options) {
    // Reads the current seams first so that steps already set are kept, then writes them back.
    KaraokeSystemSeams seams = GetKaraokeSystemSeams();
    AddKaraokeWindowSeams(seams, loop, std::move(options));
    SetKaraokeSystemSeams(std::move(seams));
}
