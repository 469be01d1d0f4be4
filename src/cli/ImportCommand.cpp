// vokari-cli import PATH... [--data DIR]: imports songs the singer owns (the
// community karaoke text format, or an audio file with a lyric file of the
// program's own form) into the song folder and the list of downloaded songs.
#include <csignal>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/Subcommand.h"
#include "platform/console/Console.h"
#include "platform/folders/Folders.h"
#include "platform/text/Utf.h"
#include "songimport/DownloadListShelf.h"
#include "songimport/SongFinder.h"
#include "songimport/SongImporter.h"

namespace {

const char kUsage[] =
    "usage: vokari-cli import PATH... [--data DIR]\n"
    "\n"
    "Imports songs into the song folder and the list of downloaded songs, so\n"
    "that they can be sung like downloaded ones. Each PATH is a song file or a\n"
    "folder, walked with its sub-folders. A song is a community karaoke text\n"
    "(\".txt\" with #TITLE, #ARTIST, #MP3 or #AUDIO, #BPM, #GAP ... and one line\n"
    "per note) with its audio file beside it, or a lyric file with note\n"
    "annotations (\".lrc\", or \".hlf\" enciphered) with an audio file beside it.\n"
    "Every song gets one line: imported, already there, or why not. Importing\n"
    "the same songs again changes nothing.\n"
    "\n"
    "  --data DIR   the data folder whose \"song/\" and \"download/\" receive the\n"
    "               songs (default: the program's own, $XDG_DATA_HOME/Vokari/)\n"
    "\n"
    "exit codes: 0 every song imported or already there, 1 some were not,\n"
    "2 usage\n";

// Written by the SIGINT handler and read between songs; a volatile sig_atomic_t is the type a
// signal handler may write.
volatile std::sig_atomic_t gInterrupted = 0;

// Only records the interrupt. The loop in Run notices it before the next song, so the song being
// imported finishes.
void OnInterrupt(int) {
    gInterrupted = 1;
}

int Usage(std::ostream& err, const std::string& problem) {
    err << "vokari-cli import: " << problem << "\n" << kUsage;
    return cli::kExitUsage;
}

// Appends '/' unless it is already there, so names like "song/" can be concatenated: "/data"
// becomes "/data/". An empty folder stays empty.
std::wstring AsFolder(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'/') {
        folder += L'/';
    }
    return folder;
}

// One line per song; on a terminal a progress bar under them as well.
class Report {
  public:
    // The bar is used only when standard output is a terminal. It is drawn at 0 at once, so it
    // shows before the first song finishes.
    Report(std::ostream& out, std::size_t total)
        : out_(out), total_(total), bar_(platform::IsTerminal(platform::ConsoleStream::Output)) {
        DrawBar(0);
    }

    // Each song line replaces the bar: the bar is erased, the line written, and the bar redrawn
    // below it with done songs counted. An imported song shows "artist - title", or just the title
    // when there is no artist, plus its song id.
    void Song(std::size_t done, const std::wstring& path, const songimport::ImportResult& r) {
        ClearBar();
        out_ << platform::ToUtf8(path) << ": ";
        if (r.verdict == songimport::ImportVerdict::Imported) {
            out_ << "imported ("
                 << platform::ToUtf8(r.artist.empty() ? r.title : r.artist + L" - " + r.title)
                 << ", " << platform::ToUtf8(r.songId) << ")";
            if (r.replacedCharacters > 0) {
                out_ << "; " << r.replacedCharacters
                     << " characters of the words cannot be kept and show as '?'";
            }
        } else if (r.Succeeded()) {
            out_ << r.Text();
        } else {
            out_ << "not imported: " << r.Text();
        }
        out_ << "\n";
        DrawBar(done);
    }
    // "\r" returns to the line start and ESC [K erases to the line end, so the next output
    // overwrites the bar. Nothing is written when there is no bar.
    void ClearBar() {
        if (bar_) {
            out_ << "\r\033[K";
        }
    }

  private:
    void DrawBar(std::size_t done) {
        if (!bar_) {
            return;
        }
        constexpr std::size_t kWidth = 30;
        // With no songs the bar is shown full. Example: 7 of 20 done gives 7*30/20 = 10 '#' and 20
        // '.'.
        const std::size_t filled = total_ == 0 ? kWidth : done * kWidth / total_;
        out_ << "[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done
             << "/" << total_ << std::flush;
    }

    std::ostream& out_;
    std::size_t total_;
    bool bar_;
};

int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::vector<std::wstring> paths;
    std::wstring dataFolder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                return Usage(err, "--data needs a folder");
            }
            // Records keep whole paths: the list refuses relative ones.
            std::error_code ec;
            // lexically_normal drops "." and ".." parts. If absolute fails it yields an empty
            // path, which leaves dataFolder empty, so the default folder below applies.
            const auto folder = std::filesystem::absolute(args[++i], ec).lexically_normal();
            dataFolder = AsFolder(platform::FromUtf8(folder.string()));
        } else if (args[i].starts_with("-")) {
            return Usage(err, "unknown option '" + args[i] + "'");
        } else {
            paths.push_back(platform::FromUtf8(args[i]));
        }
    }
    if (paths.empty()) {
        return Usage(err, "needs at least one PATH");
    }
    // Without --data, the default is the common data folder plus "Vokari/". An empty common folder
    // is an error rather than a fall-back to a relative path.
    if (dataFolder.empty()) {
        const std::wstring common = platform::CommonDataFolder();
        if (common.empty()) {
            err << "vokari-cli import: no data folder (set HOME or XDG_DATA_HOME, or give "
                   "--data)\n";
            return cli::kExitFailure;
        }
        dataFolder = AsFolder(common) + L"Vokari/";
    }
    // The list is opened before any song is searched for, so an unreadable list stops the command
    // with nothing changed.
    songimport::DownloadListShelf shelf(dataFolder);
    if (!shelf.Usable()) {
        err << "vokari-cli import: the list of downloaded songs in '"
            << platform::ToUtf8(dataFolder) << "download/' cannot be read; nothing imported\n";
        return cli::kExitFailure;
    }
    std::vector<std::wstring> songs;
    // Songs from every PATH are gathered first so that the bar knows the total; a PATH that yields
    // nothing adds nothing.
    for (const std::wstring& p : paths) {
        const auto found = songimport::SongFinder::Find(p);
        songs.insert(songs.end(), found.begin(), found.end());
    }
    songimport::SongImporter importer(dataFolder + L"song/", shelf);
    // The handler is installed only around the import loop and reset to the default afterwards, so
    // Ctrl-C at any other time ends the process as usual.
    std::signal(SIGINT, OnInterrupt);
    Report report(out, songs.size());
    int imported = 0;
    int there = 0;
    int failed = 0;
    // After an interrupt, the song in progress finishes and the loop ends. Songs not reached are
    // counted as left over below.
    for (std::size_t i = 0; i < songs.size() && !gInterrupted; ++i) {
        const songimport::ImportResult r = importer.Import(songs[i]);
        imported += r.verdict == songimport::ImportVerdict::Imported ? 1 : 0;
        there += r.verdict == songimport::ImportVerdict::AlreadyThere ? 1 : 0;
        failed += r.Succeeded() ? 0 : 1;
        report.Song(i + 1, songs[i], r);
    }
    std::signal(SIGINT, SIG_DFL);
    report.ClearBar();
    // The list is written once after the loop, even after an interruption, so songs imported so
    // far stay listed. A write failure replaces the summary with an error.
    if (!shelf.Flush()) {
        err << "vokari-cli import: the list of downloaded songs cannot be written in '"
            << platform::ToUtf8(dataFolder) << "download/'\n";
        return cli::kExitFailure;
    }
    // Songs never attempted. Example: 10 found, and the loop stops after 4 with 3 imported and 1
    // not imported: 10 - 3 - 0 - 1 = 6 left.
    const int skipped = static_cast<int>(songs.size()) - imported - there - failed;
    out << imported << " imported, " << there << " already there, " << failed << " not imported";
    if (skipped > 0) {
        out << ", " << skipped << " left after an interruption";
    }
    out << "\n";
    // Exit 0 needs at least one song found, none failed and none left over, so finding no songs at
    // all is a failure.
    return failed == 0 && skipped == 0 && !songs.empty() ? cli::kExitOk : cli::kExitFailure;
}

const bool registered = cli::RegisterSubcommand(
    {"import", "import song folders (community karaoke texts, or audio with a lyric file)", kUsage,
     &Run});

}  // namespace
