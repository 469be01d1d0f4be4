// vokari-cli import: folders of songs in, verdicts and exit codes out, the
// songs in the list of downloaded songs, and an imported song sung.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "catalogue/CatalogueJson.h"
#include "cli/CliRun.h"
#include "platform/media/MediaEncoder.h"
#include "platform/text/Utf.h"
#include "songimport/CommunitySongReader.h"
#include "support/ByteFiles.h"
#include "support/SongFolders.h"
#include "support/TempDir.h"

namespace {

using cli_test::RunCli;
using namespace songimport_test;
using testing_support::TempDir;

// Folder of sample songs, taken from the SONGIMPORT_SONGS macro. PlaceSong copies from it by file
// name.
const fs::path kSongs = SONGIMPORT_SONGS;

// Reads the whole file as binary. A file that cannot be opened yields an empty string, not an
// error.
std::string Read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // Keyed by full path, so comparing two snapshots checks that the same files exist with the
    // same bytes.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) {
            files[e.path().string()] = Read(e.path());
        }
    }
    return files;
}

std::vector<CSongItem> ListedSongs(const fs::path& data) {
    std::vector<CSongItem> songs;
    // The list of downloaded songs is read from download/downloaditem.jsn under the data folder. A
    // failed parse is recorded as a test failure, but whatever was parsed is still returned.
    EXPECT_TRUE(catalogue::ParseDownloadList(Read(data / "download" / "downloaditem.jsn"), songs));
    return songs;
}

// Five songs are placed, three that import and two that must not, together with a readme.txt that
// is not a song.
TEST(ImportCommand, ImportsOnceSaysWhyNotAndChangesNothingTheSecondTime) {
    TempDir sources;
    TempDir home;
    for (const char* name :
         {"normal.txt", "duet.txt", "cp1252.txt", "missing-audio.txt", "broken-line.txt"}) {
        PlaceSong(kSongs, sources.Path() / "library", name);
    }
    // A text file that is not a song must not show up in the output at all.
    testing_support::WriteText(sources.Path() / "library" / "readme.txt", "not a song\n");
    const fs::path data = home.Path() / "Vokari";
    const std::string library = (sources.Path() / "library").string();

    const auto first = RunCli({"import", library, "--data", data.string()});
    // Any song that is not imported makes the exit code 1, even though the other three succeed.
    EXPECT_EQ(first.code, 1) << "two songs are not imported";
    EXPECT_NE(first.out.find("normal.txt: imported (Test Choir - Paper Boats, local-"),
              std::string::npos)
        << first.out;
    EXPECT_NE(first.out.find("missing-audio.txt: not imported: no audio"), std::string::npos);
    EXPECT_NE(first.out.find("broken-line.txt: not imported: bad timing line 7"),
              std::string::npos);
    EXPECT_NE(first.out.find("3 imported, 0 already there, 2 not imported"), std::string::npos)
        << first.out;
    EXPECT_EQ(first.out.find("readme.txt"), std::string::npos);
    // Standard output is a pipe here, so no carriage-return progress bar may be printed.
    EXPECT_EQ(first.out.find('\r'), std::string::npos) << "no progress bar off a terminal";
    ASSERT_EQ(ListedSongs(data).size(), 3u);

    // The data folder is snapshotted before the second run, so the run can be checked to change
    // nothing.
    const auto before = Snapshot(data);
    const auto second = RunCli({"import", library, "--data", data.string()});
    // Repeating the import still exits 1, because the same two songs still fail. The three already
    // there count as neither failures nor new imports.
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.out.find("normal.txt: already there"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("0 imported, 3 already there, 2 not imported"), std::string::npos);
    EXPECT_EQ(Snapshot(data), before) << "a second import changes nothing";

    // Only songs that import (or are there): success.
    const auto good = RunCli({"import", (sources.Path() / "library" / "normal").string(),
                              (sources.Path() / "library" / "duet" / "duet.txt").string(), "--data",
                              data.string()});
    // A song's folder and a song's text file are given directly. Both are already imported, and
    // "already there" alone still exits 0.
    EXPECT_EQ(good.code, 0) << good.out;

    // The program's own list of downloaded songs shows, searches and
    // deletes them.
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + home.Path().string()};
    // No --data here: with XDG_DATA_HOME set to home, the default data folder is home/Vokari, the
    // same folder the imports used.
    const auto listed = RunCli({"downloads"}, env);
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_NE(listed.out.find("Paper Boats"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("Two Voices"), std::string::npos) << listed.out;
    // The search keeps only the song whose text matches "Voices".
    const auto found = RunCli({"downloads", "--search", "Voices"}, env);
    EXPECT_NE(found.out.find("Two Voices"), std::string::npos) << found.out;
    EXPECT_EQ(found.out.find("Paper Boats"), std::string::npos) << found.out;
}

TEST(ImportCommand, UsageAndMissingPaths) {
    TempDir home;
    const std::string data = (home.Path() / "Vokari").string();
    // These are usage errors: no path, --data without a value, and an unknown option. All exit 2.
    EXPECT_EQ(RunCli({"import"}).code, 2);
    EXPECT_EQ(RunCli({"import", "--data", data}).code, 2);
    EXPECT_EQ(RunCli({"import", "x", "--data"}).code, 2);
    EXPECT_EQ(RunCli({"import", "x", "--fast"}).code, 2);
    // A path that does not exist is a per-song verdict with exit 1, not a usage error.
    const auto missing = RunCli({"import", (home.Path() / "nowhere").string(), "--data", data});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.out.find("not imported: not found"), std::string::npos) << missing.out;
    // A list that cannot be read is never overwritten.
    fs::create_directories(home.Path() / "Vokari" / "download");
    // The list is made unreadable on purpose. The import must then fail with 1 and leave the file
    // exactly as it was.
    testing_support::WriteText(home.Path() / "Vokari" / "download" / "downloaditem.jsn", "{oops");
    const fs::path song = PlaceSong(kSongs, home.Path() / "src", "normal.txt");
    EXPECT_EQ(RunCli({"import", song.string(), "--data", data}).code, 1);
    EXPECT_EQ(Read(home.Path() / "Vokari" / "download" / "downloaditem.jsn"), "{oops");
}

// A sung voice on the notes of the song: six harmonics, each pitched note
// moved by `offsets` semitones in turn (none: on pitch).
bool WriteSinger(const songimport::CommunitySong& song, const fs::path& file, double seconds,
                 const std::vector<double>& offsets) {
    // Frames at 48 kHz: 11 s gives 528000 samples, all of them starting silent.
    const std::size_t frames = static_cast<std::size_t>(seconds * 48000);
    std::vector<float> voice(frames, 0.0f);
    double phase = 0;
    std::size_t index = 0;
    for (const auto& line : song.lines) {
        for (const auto& n : line.notes) {
            // Only notes with a reference pitch are voiced and advance the offset index. Other
            // notes stay silent.
            if (!songimport::HasReferencePitch(n.kind)) {
                continue;
            }
            // Offsets cycle over the pitched notes: with four offsets, the fifth pitched note gets
            // the first offset again.
            const double midi = n.midi + (offsets.empty() ? 0 : offsets[index++ % offsets.size()]);
            // MIDI number to frequency with A4 = 69 = 440 Hz. For example, 81 gives 880 Hz.
            const double hz = 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
            // Milliseconds times 48 is the frame index at 48 kHz. The end is clamped to the
            // buffer, so a note past the end cannot write out of range.
            const std::size_t first = static_cast<std::size_t>(n.startMs) * 48;
            const std::size_t last = std::min(frames, static_cast<std::size_t>(n.endMs) * 48);
            for (std::size_t i = first; i < last; ++i) {
                // The phase runs on across notes and is never reset, so one note joins the next
                // without a jump.
                phase += 2 * 3.14159265358979 * hz / 48000;
                double v = 0;
                for (int m = 1; m <= 6; ++m) {
                    v += std::sin(m * phase) / m;
                }
                // The envelope rises over 20 ms and falls over the last 40 ms of each note. The
                // harmonic sum peaks below about 2.45, so at 0.2 the samples stay under 0.5.
                const double t = static_cast<double>(i - first) / 48000;
                const double left = static_cast<double>(last - i) / 48000;
                voice[i] = static_cast<float>(0.2 * std::min({1.0, t / 0.02, left / 0.04}) * v);
            }
        }
    }
    platform::MediaEncodeOptions mono;
    mono.channels = 1;
    // The file is written as a mono file. The return value reports whether encoding succeeded.
    return platform::Succeeded(platform::EncodeAudioFile(file.string(), mono, voice));
}

// Finds "name": in the JSON and reads the number after it. The offset skips the name, two quotes
// and the colon: for "pitch" that is 8 characters. A missing field records a failure and returns
// -1.
double Field(const std::string& json, const std::string& name) {
    const std::size_t at = json.find("\"" + name + "\":");
    EXPECT_NE(at, std::string::npos) << name << " in " << json;
    return at == std::string::npos ? -1 : std::atof(json.c_str() + at + name.size() + 3);
}

// An imported song is performed twice, once by an in-tune synthetic voice and once by an off-key
// one, and the scores must tell them apart.
TEST(ImportCommand, AnImportedSongIsSungAndScored) {
    TempDir work;
    // The voice files are one second longer than the song, so every note fits inside the buffer.
    constexpr double kSeconds = 11.0;  // the song ends at 10 s
    const fs::path text = PlaceSong(kSongs, work.Path() / "src", "sing.txt", kSeconds);
    const fs::path data = work.Path() / "Vokari";
    const auto imported = RunCli({"import", text.string(), "--data", data.string()});
    ASSERT_EQ(imported.code, 0) << imported.out << imported.err;
    const auto songs = ListedSongs(data);
    ASSERT_EQ(songs.size(), 1u);

    songimport::CommunitySong song;
    ASSERT_TRUE(songimport::CommunitySongReader::ReadBytes(Read(text), song).Ok());
    ASSERT_TRUE(WriteSinger(song, work.Path() / "good.wav", kSeconds, {}));
    // Every pitched note is moved 2.5 to 3.5 semitones, alternating up and down.
    ASSERT_TRUE(WriteSinger(song, work.Path() / "off.wav", kSeconds, {2.5, -3.0, 3.5, -2.5}));
    std::map<std::string, std::string> results;
    for (const char* singer : {"good", "off"}) {
        const fs::path out = work.Path() / (std::string("out-") + singer);
        // The music and lyric paths come from the song's entry in the list of downloaded songs,
        // which checks that the import recorded usable locations.
        const auto sung = RunCli({"perform", "--music", platform::ToUtf8(songs[0].musicLocation),
                                  "--lyric", platform::ToUtf8(songs[0].lyricLocation), "--voice",
                                  (work.Path() / (std::string(singer) + ".wav")).string(), "--out",
                                  out.string()});
        ASSERT_EQ(sung.code, 0) << sung.err;
        results[singer] = sung.out;
    }
    // The in-tune voice must score above 80 on pitch, and its total must beat the off-key total by
    // more than 20.
    EXPECT_GT(Field(results["good"], "pitch"), 80) << results["good"];
    EXPECT_GT(Field(results["good"], "total"), Field(results["off"], "total") + 20)
        << results["good"] << results["off"];
}

}  // namespace
