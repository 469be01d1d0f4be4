// vokari-cli sing: the karaoke window itself, on the real display and the
// default sound device, as the program opens it from a song page or from
// My KTV. Options drive it like a singer would (play, key, dragging the
// progress bar, closing) so that scripts and gui tests can use it.
#include <iostream>
#include <memory>
#include <string>

#include "cli/ArgumentReader.h"
#include "cli/Cli.h"
#include "cli/Subcommand.h"
#include "evaluation/EngineFunctions.h"
#include "evaluation/Melody.h"
#include "karaoke/HistoryService.h"
#include "karaoke/KaraokeController.h"
#include "karaoke/KaraokeSystem.h"
#include "karaoke/context/KaraokeContext.h"
#include "karaoke/window/CKaraokePlayerDlg.h"
#include "karaoke/window/KaraokeWindowRunner.h"
#include "platform/clock/Clock.h"
#include "platform/folders/Folders.h"
#include "platform/gtk/WindowIcon.h"
#include "platform/text/Utf.h"
#include "platform/ui/UiBackends.h"
#include "platform/ui/UiMessages.h"

namespace {

const char* const kUsage =
    "usage: vokari-cli sing (--music SONG.mp3 --lyric SONG.lrc [--song-id ID] | --replay RECORD)\n"
    "           [--data DIR] [--layout large|small] [--lang Enu|Chs|Cht]\n"
    "           [--play] [--key-up N] [--drag-to MS] [--screenshot FILE.png --screenshot-at MS]\n"
    "           [--close-at MS] [--close-when-done]\n"
    "Opens the karaoke window for a song (or a kept performance) on the display and the\n"
    "default sound device. --play presses play once the song is ready (after --key-up\n"
    "presses of the key button); --drag-to drags a replay's progress bar there once it\n"
    "plays; --screenshot saves the window when the song reaches --screenshot-at; the\n"
    "window closes at --close-at or, with --close-when-done, when the results show\n"
    "(a replay: when it ends). Prints one line per event.\n";

// Filled once by RunSing and read by the script through a reference, so it has to outlive the
// SingerScript.
struct SingOptions {
    int keyUps = 0;
    bool play = false;
    // -1 means no drag; otherwise this is the target position in ms set on the progress bar.
    long dragTo = -1;
    std::string screenshot;
    long screenshotAt = 0;
    // -1 turns off the time-based close; 0 would close on the first tick after the window is
    // ready.
    long closeAt = -1;
    bool closeWhenDone = false;
    bool replay = false;
};

// Acts for the singer: a hidden window whose timer looks at the karaoke
// window every 16 ms.
class SingerScript final : public platform::WindowHandler {
  public:
    // Creates a 1x1 tooltip-kind window only to own timer 1, which fires every 16 ms; destroying
    // the window in the destructor ends the ticks.
    SingerScript(platform::UiLoop& loop, const SingOptions& o, std::ostream& out)
        : loop_(loop), o_(o), out_(out) {
        platform::WindowDesc desc;
        desc.kind = platform::WindowKind::ToolTip;
        desc.rect = {0, 0, 1, 1};
        window_ = loop_.CreateWindow(desc, this);
        loop_.SetTimer(window_, 1, 16);
    }
    ~SingerScript() override { loop_.DestroyWindow(window_); }

    // Only timer messages do anything; every message returns 0.
    std::intptr_t OnMessage(const platform::Message& m) override {
        if (m.id == platform::msg::kTimer) {
            Tick();
        }
        return 0;
    }
    bool Finished() const { return finished_; }
    double Total() const { return total_; }

  private:
    void Post(platform::WindowId w, std::uint32_t id, std::uintptr_t wParam,
              std::intptr_t lParam = 0) {
        loop_.Post(w, id, wParam, lParam);
    }

    void Tick() {
        // The karaoke window may not exist yet or may still be loading, so each tick returns early
        // until its main window reports Ready.
        CKaraokeMainWndManager* manager = CKaraokeMainWndManager::PeekInstance();
        auto* dialog =
            manager != nullptr ? dynamic_cast<CKaraokePlayerDlg*>(manager->GetDialog()) : nullptr;
        if (dialog == nullptr || dialog->MainWnd() == nullptr || !dialog->MainWnd()->Ready()) {
            return;
        }
        CKaraokeMainWnd& main = *dialog->MainWnd();
        const platform::WindowId w = dialog->Window();
        const int position = main.Area()->Position();
        if (!ready_) {
            ready_ = true;
            // Printed once, giving the progress bar's maximum in ms.
            out_ << "ready " << main.ProgressSlider()->Maximum() << " ms" << std::endl;
        }
        if (o_.play && !played_) {
            // Key-up commands are posted in the same tick as play and ahead of it, so they reach
            // the window's queue first; the whole sequence is sent only once.
            for (int i = 0; i < o_.keyUps; ++i) {
                Post(w, platform::msg::kCommand, CKaraokeMainWnd::kCmdKeyUp);
            }
            Post(w, platform::msg::kCommand, CKaraokeMainWnd::kCmdPlay);
            played_ = true;
        }
        if (main.Playing() && !playingSeen_) {
            playingSeen_ = true;
            // Reports the key shown when playback is first seen.
            out_ << "playing key " << platform::ToUtf8(main.KeyValue()->GetText()) << std::endl;
        }
        // A line is printed whenever the position crosses a 5000 ms boundary, e.g. 4990 then 5010
        // gives 0 and 1; a backward jump across a boundary prints too.
        if (position / 5000 != lastReport_ / 5000) {
            out_ << "at " << position << " ms" << std::endl;
        }
        lastReport_ = position;
        Drag(main, w, position);
        Screenshot(*dialog, position);
        Close(main, w, position);
    }

    void Drag(CKaraokeMainWnd& main, platform::WindowId w, int position) {
        KaraokeController* controller = GetKaraokeController();
        // A pending seek counts as done once the player's position lies more than 2000 ms from
        // where the drag began, e.g. 12000 before and 40000 now; a target within 2000 ms of that
        // start produces no seeked line.
        if (seekPending_ && controller != nullptr) {
            // The player's own position, once the seek has taken it elsewhere.
            const std::int64_t now = controller->GetPosition();
            if (now > preSeek_ + 2000 || now < preSeek_ - 2000) {
                seekPending_ = false;
                out_ << "seeked " << now << " ms after " << platform::MonotonicMs() - seekAt_
                     << " ms" << std::endl;
            }
        }
        // The drag waits until playback runs and the song is at least 1000 ms in, and happens at
        // most once.
        if (o_.dragTo < 0 || dragged_ || !main.Playing() || position < 1000) {
            return;
        }
        CMySlider* bar = main.ProgressSlider();
        // The bar's address travels as a message parameter: in lParam for the press, in wParam for
        // change and release.
        const auto slider = reinterpret_cast<std::uintptr_t>(bar);
        // A drag spans several ticks: the press is posted once, then later ticks wait until the
        // window reports the bar as dragged before moving it.
        if (!main.ProgressDragged()) {
            // First the press; the bar stops following the song once the
            // window has taken it.
            if (!pressPosted_) {
                Post(w, CMySlider::kPressed, 0, static_cast<std::intptr_t>(slider));
                pressPosted_ = true;
            }
            return;
        }
        // Only then is the bar set and the change and release posted; the seek is then tracked
        // from this moment and this position.
        bar->SetPos(static_cast<int>(o_.dragTo));
        Post(w, CMySlider::kChanged, slider);
        Post(w, CMySlider::kReleased, slider);
        dragged_ = true;
        seekPending_ = true;
        seekAt_ = platform::MonotonicMs();
        preSeek_ = position;
    }

    void Screenshot(CKaraokePlayerDlg& dialog, int position) {
        if (o_.screenshot.empty() || shot_ || !dialog.MainWnd()->Playing() ||
            position < o_.screenshotAt) {
            return;
        }
        // The window is painted first so the back buffer holds the current frame before it is
        // saved.
        dialog.PaintWindow();
        shot_ = dialog.BackBuffer().SavePng(platform::FromUtf8(o_.screenshot));
        out_ << (shot_ ? "screenshot " : "screenshot failed ") << o_.screenshot << " at "
             << position << " ms" << std::endl;
        // Set even when saving failed, so only one attempt is made.
        shot_ = true;
    }

    void Close(CKaraokeMainWnd& main, platform::WindowId w, int position) {
        // A replay is done when it has finished and stopped playing; a sung song is done once the
        // back button shows with the results.
        const bool done =
            o_.replay ? main.Finished() && !main.Playing() : main.BackButton()->IsVisible();
        if (closing_) {
            return;
        }
        if ((o_.closeAt >= 0 && position >= o_.closeAt) || (o_.closeWhenDone && done)) {
            // Keeps whether the song was done at the moment of closing; a close forced by
            // --close-at before that leaves it false.
            finished_ = done;
            total_ = main.Results().total;
            out_ << (done ? "done" : "closed") << " kept " << (main.ResultsKept() ? 1 : 0)
                 << " total " << total_ << std::endl;
            Post(w, platform::msg::kCommand, CKaraokeMainWnd::kCmdClose);
            // Stops the close command from being posted again while the window shuts.
            closing_ = true;
        }
    }

    platform::UiLoop& loop_;
    const SingOptions& o_;
    std::ostream& out_;
    platform::WindowId window_ = 0;
    bool ready_ = false, played_ = false, playingSeen_ = false, dragged_ = false;
    bool pressPosted_ = false, seekPending_ = false, shot_ = false, closing_ = false,
         finished_ = false;
    double total_ = 0;
    int lastReport_ = 0;
    std::uint64_t seekAt_ = 0;
    std::int64_t preSeek_ = 0;
};

// An empty or absent option gives the fallback; text std::stol cannot parse makes it throw, and
// RunSing turns that into a usage error.
long Number(const cli::ArgumentReader& r, const char* name, long fallback) {
    const std::string text = r.Get(name);
    return text.empty() ? fallback : std::stol(text);
}

// Melody loading and clearing go to the shared GetMelody object, messages go to stderr, and the
// history and karaoke window seams come from their own helpers.
KaraokeSystemSeams SingSeams(platform::UiLoop& loop, KaraokeWindowOptions options) {
    KaraokeSystemSeams seams;
    AddHistorySeams(seams);
    seams.loadMelody = [](const std::wstring& lyricPath) { GetMelody().Load(lyricPath); };
    seams.deleteMelody = [] { GetMelody().Clear(); };
    seams.showMessage = [](const std::wstring& message) {
        std::cerr << platform::ToUtf8(message) << std::endl;
    };
    AddKaraokeWindowSeams(seams, loop, std::move(options));
    return seams;
}

int RunSing(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const cli::ArgumentReader r(
        args,
        {"--music", "--lyric", "--song-id", "--replay", "--data", "--layout", "--lang", "--key-up",
         "--drag-to", "--screenshot", "--screenshot-at", "--close-at"},
        {"--play", "--close-when-done"});
    const bool replay = r.Has("--replay");
    // Exactly one mode is accepted: --replay without --music or --lyric, or both --music and
    // --lyric without --replay; e.g. --music alone fails the last test, and --replay with --lyric
    // fails the equality.
    if (!r.Ok() || replay == (r.Has("--music") || r.Has("--lyric")) ||
        (!replay && !(r.Has("--music") && r.Has("--lyric")))) {
        // The reader's error, if there is one, comes before the usage text.
        err << (r.Ok() ? "" : r.Error() + "\n") << kUsage;
        return cli::kExitUsage;
    }
    SingOptions o;
    KaraokeWindowOptions window;
    try {
        o.keyUps = static_cast<int>(Number(r, "--key-up", 0));
        o.dragTo = Number(r, "--drag-to", -1);
        o.screenshotAt = Number(r, "--screenshot-at", 0);
        o.closeAt = Number(r, "--close-at", -1);
    } catch (const std::exception&) {
        err << "a number option is not a number\n" << kUsage;
        return cli::kExitUsage;
    }
    o.play = r.Flag("--play");
    o.closeWhenDone = r.Flag("--close-when-done");
    o.screenshot = r.Get("--screenshot");
    o.replay = replay;
    if (r.Has("--layout")) {
        // Any value other than large selects the small layout; without the option the window's
        // default stands.
        window.largeLayout = r.Get("--layout") == "large";
    }
    if (r.Has("--lang")) {
        window.languageCode = platform::FromUtf8(r.Get("--lang"));
    }
    std::wstring data = platform::FromUtf8(r.Get("--data"));
    // Without --data the Vokari subfolder of the common data folder is used; AsFolder then makes
    // sure the path ends in '/' so KTV/ can be appended.
    if (data.empty()) {
        data = platform::CommonDataFolder() + L"Vokari/";
    }
    data = AsFolder(data);

    auto backend = platform::OpenUiBackend();
    if (backend->Kind() == platform::UiBackendKind::Gtk) {
        // The karaoke window shows the program's icon, as in the program.
        platform::SetDefaultWindowIcon(platform::ProgramFolder() + L"icons");
    }
    platform::MonotonicClock clock;
    platform::UiLoop loop(*backend, clock);
    // Seams are installed before startup, which is given the KTV subfolder of the data folder.
    SetKaraokeSystemSeams(SingSeams(loop, window));
    KaraokeSystemStartup(data + L"KTV/");
    int code = cli::kExitOk;
    {
        SingerScript script(loop, o, out);
        if (replay) {
            StartPlayback(std::stoi(r.Get("--replay")));
        } else {
            // Without --song-id the song is identified as local-sing.
            StartKaraoke({platform::FromUtf8(r.Get("--song-id", "local-sing")),
                          platform::FromUtf8(r.Get("--music")),
                          platform::FromUtf8(r.Get("--lyric"))});
        }
        // Finished is read as soon as the start call returns; with --close-when-done the exit code
        // is a failure unless the window closed because the song was done.
        if (o.closeWhenDone && !script.Finished()) {
            code = cli::kExitFailure;
        }
    }
    // The record folder is printed only for a sung song, after the window is gone and before
    // shutdown.
    if (CKaraokeContext* context = GetKaraokeContext(); context != nullptr && !replay) {
        out << "record " << platform::ToUtf8(context->GetRecordFolder()) << std::endl;
    }
    KaraokeSystemShutdown();
    return code;
}

const bool registered = cli::RegisterSubcommand(
    {"sing", "the karaoke window for a song or a kept performance, on the display", kUsage,
     &RunSing});

}  // namespace
