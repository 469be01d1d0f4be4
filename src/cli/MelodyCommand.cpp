// vokari-cli melody FILE [--key K]: the reference melody of a lyric file as
// the evaluation sees it, as JSON.
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/ArgumentReader.h"
#include "cli/Cli.h"
#include "cli/Subcommand.h"
#include "evaluation/Melody.h"
#include "evaluation/NoteScorer.h"
#include "platform/text/Number.h"
#include "platform/text/Utf.h"

namespace {

// Command-specific exit codes next to the shared ones: 3 for an unreadable file, 4 for a file
// without notes, as the usage text lists.
constexpr int kExitUnreadable = 3;
constexpr int kExitNoMelody = 4;

const char kUsage[] =
    "usage: vokari-cli melody FILE [--key K]\n"
    "\n"
    "Prints the reference melody carried by the note annotations of a lyric\n"
    "file (plain code page 936 text or an enciphered container) as JSON: the\n"
    "entries (start ms, pitch code in quarter tones from 440 Hz, -128 for a\n"
    "rest, end ms), the phrases the note scorer uses, and the song's duration\n"
    "as the melody sees it (the time of the closing rest).\n"
    "\n"
    "  --key K   transpose by K semitones (-12 to 12) as the key change does\n"
    "\n"
    "exit codes: 0 done, 2 usage, 3 the file cannot be read, 4 no melody\n";

int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    // Only --key, with its value, and one plain FILE are accepted; anything else is a usage error.
    const cli::ArgumentReader options(args, {"--key"}, {}, 1);
    if (!options.Ok()) {
        err << "vokari-cli melody: " << options.Error() << "\n" << kUsage;
        return cli::kExitUsage;
    }
    if (options.Positionals().empty()) {
        err << kUsage;
        return cli::kExitUsage;
    }
    const std::string file = options.Positionals().front();
    int key = 0;
    if (options.Has("--key")) {
        const auto value = platform::ParseInt64(options.Get("--key"));
        // The bounds come from CMelody::kMaxKey, while the message states them as -12 to 12.
        if (!value || *value < -CMelody::kMaxKey || *value > CMelody::kMaxKey) {
            err << "vokari-cli melody: --key needs a whole number of semitones from -12 to 12\n";
            return cli::kExitUsage;
        }
        key = static_cast<int>(*value);
    }
    CMelody melody;
    // The key is given before loading; the output reads the entries through ShiftedEntries.
    melody.SetKey(key);
    const bool loaded = melody.Load(platform::FromUtf8(file));
    // The read status is checked before Load's result, so a read failure gives exit 3 rather than
    // 4.
    if (melody.LastReadResult() != hlf::Status::Ok) {
        err << "vokari-cli melody: cannot read '" << file
            << "': " << hlf::StatusText(melody.LastReadResult()) << "\n";
        return kExitUnreadable;
    }
    if (!loaded || !melody.HasNotes()) {
        err << "vokari-cli melody: '" << file
            << "' carries no reference melody (no note annotations)\n";
        return kExitNoMelody;
    }
    const std::vector<MelodyEntry>& entries = melody.ShiftedEntries();
    const int count = melody.Count();
    // The scorer is built here only to read its phrases. scores is the per-entry buffer it is
    // handed, with -1 in every slot.
    std::vector<float> scores(count, -1.0f);
    const CNoteScorer scorer(entries.data(), count, 16.0f, 300.0f, scores.data());

    // duration is the time of the last entry, which the usage text calls the closing rest.
    out << "{\"key\":" << key << ",\"duration\":" << evaluation::MelodyTime(entries.back())
        << ",\n \"entries\":[";
    for (int j = 0; j < count; ++j) {
        // Each entry ends where the next one starts, and the last ends at its own start. Example:
        // starts 1000, 1500, 2200 give ends 1500, 2200, 2200.
        const int end = j + 1 < count ? evaluation::MelodyTime(entries[j + 1])
                                      : evaluation::MelodyTime(entries[j]);
        // The JSON is written by hand, with a comma before every entry but the first.
        out << (j ? ",\n  " : "\n  ") << "{\"start\":" << evaluation::MelodyTime(entries[j])
            << ",\"pitch\":" << evaluation::MelodyPitch(entries[j]) << ",\"end\":" << end << "}";
    }
    out << "],\n \"phrases\":[";
    const auto& phrases = scorer.Phrases();
    // Each phrase gives its first entry's index and its entry count, with start and end times
    // taken from the scorer by phrase index.
    for (size_t p = 0; p < phrases.size(); ++p) {
        out << (p ? ",\n  " : "\n  ") << "{\"first\":" << phrases[p].firstEntry
            << ",\"count\":" << phrases[p].entryCount
            << ",\"start\":" << scorer.PhraseStart(static_cast<int>(p))
            << ",\"end\":" << scorer.PhraseEnd(static_cast<int>(p)) << "}";
    }
    out << "]}\n";
    return cli::kExitOk;
}

const bool registered = cli::RegisterSubcommand(
    {"melody", "print the reference melody of a lyric file as JSON", kUsage, &Run});

}  // namespace
