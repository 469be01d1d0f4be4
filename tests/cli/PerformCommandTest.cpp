// vokari-cli perform: whole performances of the demo songs and of small
// songs made here, through the built program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "evaluation/ScoreFiles.h"
#include "platform/media/MediaEncoder.h"
#include "platform/media/MediaSource.h"
#include "platform/text/Utf.h"
#include "support/TestSupport.h"

namespace {

using testing_support::Child;
namespace fs = std::filesystem;

// Both the program and the demo songs live under the build's binary folder; the demo content is
// made at build time, so the demo test asserts it exists before running anything.
const std::string kCli = std::string(VOKARI_BIN_DIR) + "/vokari-cli";
const fs::path kDemo = fs::path(VOKARI_BIN_DIR) / "demo";

// Exit code and both output streams of one run; code is -1000 when the child yields no exit
// status, a value no expected code in these tests matches.
struct PerformRun {
    int code;
    std::string out;
    std::string err;
};

// Prepends the program path and the perform subcommand, so callers pass only options; it waits for
// the child to end before taking its output.
PerformRun Perform(std::vector<std::string> args) {
    args.insert(args.begin(), {kCli, "perform"});
    Child child(args);
    const std::optional<int> code = child.Wait();
    return {code.value_or(-1000), child.Out(), child.Err()};
}

// Finds "name": and parses the number after it; name.size() + 3 skips both quotes and the colon,
// so for {"total":85.5} it reads 85.5. A missing field records a test failure and returns -1.
double Field(const std::string& json, const std::string& name) {
    const std::size_t at = json.find("\"" + name + "\":");
    EXPECT_NE(at, std::string::npos) << name << " in " << json;
    return at == std::string::npos ? -1 : std::atof(json.c_str() + at + name.size() + 3);
}

using TempFolder = testing_support::TempDir;

// Result of ReadWav; ok stays false unless a data chunk followed a PCM format chunk, and samples
// holds the interleaved 16-bit values of all channels.
struct Wav {
    bool ok = false;
    int rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;
};

// A PCM file whose chunk sizes agree with the file.
Wav ReadWav(const fs::path& path) {
    Wav w;
    std::ifstream f(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    auto u16 = [&](std::size_t at) {
        std::uint16_t v;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    // Rejects files under 12 bytes, without the RIFF and WAVE tags, or whose RIFF size is not the
    // file size minus 8, so a recording whose header was never brought up to date fails here.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0 ||
        u32(4) != bytes.size() - 8) {
        return w;
    }
    bool format = false;
    // Chunks start at offset 12; each has an 8-byte header and a body padded to even length, hence
    // the (size & 1) in the step.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = u32(at + 4);
        if (at + 8 + size > bytes.size()) {
            return w;
        }
        // Only a format chunk with tag 1 and at least 16 bytes sets the fields; a data chunk met
        // before it is skipped, not accepted.
        if (bytes.compare(at, 4, "fmt ") == 0 && size >= 16 && u16(at + 8) == 1) {
            w.channels = u16(at + 10);
            w.rate = static_cast<int>(u32(at + 12));
            w.bits = u16(at + 22);
            format = true;
        } else if (bytes.compare(at, 4, "data") == 0 && format) {
            if (at + 8 + size != bytes.size()) {
                return w;  // the data runs to the end of the file
            }
            // Two bytes per sample, so an odd data size drops its last byte; 960000 bytes give
            // 480000 samples.
            w.samples.resize(size / 2);
            std::memcpy(w.samples.data(), bytes.data() + at + 8, w.samples.size() * 2);
            w.ok = true;
            return w;
        }
        at += 8 + size + (size & 1);
    }
    return w;
}

// Returns -1 when the file cannot be opened, which then fails the ASSERT_GT on the song length.
std::int64_t DurationMs(const fs::path& path) {
    std::shared_ptr<platform::MediaSource> source;
    platform::MediaSource::Open(path.string(), &source);
    return source != nullptr ? source->DurationMs() : -1;
}

// Each demo song folder holds music.mp3; lyric names the lyric file inside the same folder.
std::vector<std::string> Args(const fs::path& song, const std::string& lyric, const fs::path& voice,
                              const fs::path& out) {
    return {"--music", (song / "music.mp3").string(),
            "--lyric", (song / lyric).string(),
            "--voice", voice.string(),
            "--out",   out.string()};
}

TEST(PerformCommand, DemoSingersScoreInOrderAndLeaveWholeRecordings) {
    struct Case {
        const char* song;
        const char* lyric;
    };
    // One song uses an .lrc lyric and one an .hlf lyric; each song is sung by a good singer, an
    // off singer and silence, each run writing to its own folder.
    for (const Case c : {Case{"lantern-river", "lyric.lrc"}, Case{"morning-walk", "lyric.hlf"}}) {
        SCOPED_TRACE(c.song);
        const fs::path song = kDemo / c.song;
        ASSERT_TRUE(fs::exists(song / c.lyric)) << "the demo content is generated at build time";
        TempFolder good;
        TempFolder off;
        TempFolder quiet;
        const PerformRun g = Perform(Args(song, c.lyric, song / "singer-good.wav", good.Path()));
        const PerformRun o = Perform(Args(song, c.lyric, song / "singer-off.wav", off.Path()));
        const PerformRun s = Perform(Args(song, c.lyric, kDemo / "silence.wav", quiet.Path()));
        ASSERT_EQ(g.code, 0) << g.err;
        ASSERT_EQ(o.code, 0) << o.err;
        ASSERT_EQ(s.code, 0) << s.err;
        // The good singer must beat the off one by more than 20 points, and silence must score
        // exactly zero.
        EXPECT_GT(Field(g.out, "total"), Field(o.out, "total") + 20) << g.out << o.out;
        EXPECT_GT(Field(g.out, "pitch"), 90) << g.out;
        EXPECT_GT(Field(g.out, "vibrato"), 0) << "the good singer's vibrato counts";
        EXPECT_EQ(Field(s.out, "total"), 0) << s.out;
        EXPECT_EQ(Field(g.out, "dropped"), 0);

        // The printed total is the one in the score files.
        evaluation::ScoreFileSet set;
        // The folder is given with a trailing slash; the total read from the score files must
        // match the printed one to within 0.001.
        ASSERT_EQ(evaluation::ReadScoreFiles(platform::FromUtf8(good.Path().string() + "/"), set),
                  evaluation::ScoreReadResult::kOk);
        EXPECT_NEAR(set.radar.total, Field(g.out, "total"), 1e-3);

        const std::int64_t songMs = DurationMs(song / "music.mp3");
        ASSERT_GT(songMs, 10000);
        for (const char* name : {"Mixed.wav", "Vocal.wav", "Speakers.wav"}) {
            const Wav w = ReadWav(good.Path() / name);
            ASSERT_TRUE(w.ok) << name;
            EXPECT_EQ(w.rate, 48000) << name;
            EXPECT_EQ(w.channels, 2) << name;
            EXPECT_EQ(w.bits, 16) << name;
            // The recordings run until the controller stops them after the
            // end of the song, a few 16 ms blocks later on a busy machine.
            const double ms = w.samples.size() / 2 / 48.0;
            EXPECT_NEAR(ms, static_cast<double>(songMs), 160.0) << name;
        }
        // The good run's folder must hold nine regular files and no subfolder.
        int files = 0;
        for (const auto& e : fs::directory_iterator(good.Path())) {
            EXPECT_TRUE(e.is_regular_file()) << "no working folder is left: " << e.path();
            ++files;
        }
        EXPECT_EQ(files, 9);
    }
}

// A pure tone as the music, silence as the voice, a one-phrase melody.
struct ToneSong {
    // Writes 6 s of a 440 Hz sine at amplitude 0.3 on both channels, 4800 silent mono samples as
    // the voice, and a lyric of three notes from 1 s to 4 s.
    explicit ToneSong(const fs::path& dir) {
        std::vector<float> music(6 * 48000 * 2);
        for (std::size_t i = 0; i < music.size() / 2; ++i) {
            music[2 * i] = music[2 * i + 1] =
                static_cast<float>(0.3 * std::sin(2 * 3.14159265358979 * 440.0 * i / 48000.0));
        }
        platform::MediaEncodeOptions stereo;
        EXPECT_TRUE(platform::Succeeded(
            platform::EncodeAudioFile((dir / "music.wav").string(), stereo, music)));
        platform::MediaEncodeOptions mono;
        mono.channels = 1;
        EXPECT_TRUE(platform::Succeeded(platform::EncodeAudioFile(
            (dir / "silence.wav").string(), mono, std::vector<float>(4800, 0.0f))));
        // The (A4) and (B4) note marks give this lyric a reference melody; plain.lrc in the
        // bad-input test lacks them and is refused with exit 4.
        std::ofstream(dir / "lyric.lrc", std::ios::binary)
            << "[00:01.00]<00:01.00>la(A4)<00:02.00>la(B4)<00:03.00>la(A4)<00:04.00>(X)\r\n";
    }
};

// Frequency of the left channel over [from, from + seconds) by zero crossings.
double Frequency(const Wav& w, double from, double seconds) {
    // Indices count frames and sample 2 * i is the left channel. Each cycle crosses zero twice, so
    // 440 Hz over 4 s gives about 3520 crossings and 3520 / 2 / 4 = 440. The loop stops at the end
    // of the samples, so a short file reads low.
    const std::size_t first = static_cast<std::size_t>(from * 48000);
    const std::size_t last = static_cast<std::size_t>((from + seconds) * 48000);
    int crossings = 0;
    for (std::size_t i = first + 1; i < last && 2 * i < w.samples.size(); ++i) {
        crossings += (w.samples[2 * (i - 1)] < 0) != (w.samples[2 * i] < 0);
    }
    return crossings / 2.0 / seconds;
}

TEST(PerformCommand, KeyChangeRaisesTheMusicInTheSpeakers) {
    TempFolder dir;
    const ToneSong tone(dir.Path());
    struct Case {
        const char* key;
        double hz;
    };
    // Keys are semitone shifts: +2 expects 440 * 2^(2/12), about 493.9 Hz, and -3 about 370.0 Hz;
    // effects are turned off for these runs.
    for (const Case c : {Case{"0", 440.0}, Case{"2", 440.0 * std::pow(2.0, 2 / 12.0)},
                         Case{"-3", 440.0 * std::pow(2.0, -3 / 12.0)}}) {
        const fs::path out = dir.Path() / (std::string("key") + c.key);
        const PerformRun r = Perform({"--music", (dir.Path() / "music.wav").string(), "--lyric",
                                      (dir.Path() / "lyric.lrc").string(), "--voice",
                                      (dir.Path() / "silence.wav").string(), "--out", out.string(),
                                      "--key", c.key, "--effects", "off"});
        ASSERT_EQ(r.code, 0) << r.err;
        const Wav speakers = ReadWav(out / "Speakers.wav");
        ASSERT_TRUE(speakers.ok);
        // Measured from 1 s to 5 s, within the 6 s of music, with 1% tolerance.
        EXPECT_NEAR(Frequency(speakers, 1.0, 4.0), c.hz, c.hz * 0.01) << "key " << c.key;
    }
}

TEST(PerformCommand, BadInputGivesItsExitCodeAndLeavesNothing) {
    TempFolder dir;
    const ToneSong tone(dir.Path());
    const std::string music = (dir.Path() / "music.wav").string();
    const std::string lyric = (dir.Path() / "lyric.lrc").string();
    const std::string voice = (dir.Path() / "silence.wav").string();
    std::ofstream(dir.Path() / "notes.txt") << "this is not audio\n";
    std::ofstream(dir.Path() / "plain.lrc") << "[00:01.00]<00:01.00>la <00:02.00>la\r\n";
    // The first four bytes match the header HlfContainerTest checks (two 0xFF bytes, version 1,
    // key index 3), then twelve zeros and a 20-byte body that is not a whole number of 16-byte
    // blocks.
    std::ofstream(dir.Path() / "broken.hlf", std::ios::binary)
        << std::string("\xFF\xFF\x01\x03", 4) << std::string(12, '\0') << std::string(20, 'x');
    // a-file is a regular file, so an output folder under it cannot be made; that case expects
    // exit 5.
    std::ofstream(dir.Path() / "a-file") << "x";
    const std::string text = (dir.Path() / "notes.txt").string();
    const std::string missing = (dir.Path() / "missing.wav").string();
    const std::string out = (dir.Path() / "out").string();
    const std::string blocked = (dir.Path() / "a-file" / "out").string();

    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    // Exit 3 for a missing or undecodable input, 4 for a lyric without a melody, 5 for an output
    // folder that cannot be made, 2 for a missing, bad or unknown option; stderr must name the
    // cause.
    const std::vector<Case> cases = {
        {{"--music", missing, "--lyric", lyric, "--voice", voice, "--out", out}, 3, missing},
        {{"--music", music, "--lyric", missing, "--voice", voice, "--out", out}, 3, missing},
        {{"--music", music, "--lyric", lyric, "--voice", missing, "--out", out}, 3, missing},
        {{"--music", text, "--lyric", lyric, "--voice", voice, "--out", out}, 3, text},
        {{"--music", music, "--lyric", lyric, "--voice", text, "--out", out}, 3, text},
        {{"--music", music, "--lyric", (dir.Path() / "broken.hlf").string(), "--voice", voice,
          "--out", out},
         3,
         "broken.hlf"},
        {{"--music", music, "--lyric", (dir.Path() / "plain.lrc").string(), "--voice", voice,
          "--out", out},
         4,
         "no reference melody"},
        {{"--music", music, "--lyric", lyric, "--voice", voice, "--out", blocked}, 5, blocked},
        {{"--music", music, "--lyric", lyric, "--voice", voice}, 2, "--out is required"},
        {{"--music", music, "--lyric", lyric, "--voice", voice, "--out", out, "--key", "5"},
         2,
         "--key"},
        {{"--music", music, "--lyric", lyric, "--voice", voice, "--out", out, "--effects", "x"},
         2,
         "--effects"},
        {{"--music", music, "--lyric", lyric, "--voice", voice, "--out", out, "--bogus", "1"},
         2,
         "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        const PerformRun r = Perform(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // Every case shares one out path; if any run created the folder, it must still be empty.
        if (fs::exists(out)) {
            EXPECT_TRUE(fs::is_empty(out)) << "nothing is left in the output folder";
        }
    }
}

}  // namespace
