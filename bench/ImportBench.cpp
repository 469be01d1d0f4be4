// Importing a folder of 200 songs in the community text format, each with
// a short backing track (2 s of 48 kHz stereo WAV, about 380 kB), into a
// fresh data folder. The counter "ms_per_song" is the whole import per song;
// "copy_ms_per_song" is what copying the same audio files alone costs, side
// by side in the same run. Goal: 200 songs in at most 2 s plus the copies.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/media/MediaEncoder.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"
#include "songimport/DownloadListShelf.h"
#include "songimport/SongFinder.h"
#include "songimport/SongImporter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSongs = 200;
constexpr int kNotesPerLine = 8;
constexpr int kLines = 12;

// A song text of its own for each number: title, pitches and words differ.
std::string SongText(int n) {
    std::string text = platform::Format(
        "#TITLE:Bench Song {}\n#ARTIST:Bench Band\n#MP3:backing.wav\n#BPM:240\n#GAP:500\n", n);
    int beat = 0;
    for (int line = 0; line < kLines; ++line) {
        for (int k = 0; k < kNotesPerLine; ++k) {
            text += platform::Format(": {} 3 {} la{} \n", beat, (n + line * 3 + k * 5) % 12, k);
            beat += 4;
        }
        text += platform::Format("- {}\n", beat);
        beat += 4;
    }
    return text + "E\n";
}

struct Library {
    fs::path root = fs::temp_directory_path() / ("import-bench-" + std::to_string(::getpid()));
    fs::path songs = root / "songs";
    Library() {
        fs::create_directories(songs);
        const fs::path backing = root / "backing.wav";
        std::vector<float> samples(2 * 48000 * 2);
        for (std::size_t i = 0; i < samples.size() / 2; ++i) {
            samples[2 * i] = samples[2 * i + 1] = static_cast<float>(0.1 * std::sin(i * 0.01));
        }
        platform::EncodeAudioFile(backing.string(), platform::MediaEncodeOptions{}, samples);
        for (int n = 0; n < kSongs; ++n) {
            const fs::path folder = songs / platform::Format("song-{:03}", n);
            fs::create_directories(folder);
            std::ofstream(folder / "song.txt", std::ios::binary) << SongText(n);
            fs::copy_file(backing, folder / "backing.wav");
        }
    }
    ~Library() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void BM_ImportFolder(benchmark::State& state) {
    Library library;
    double importSeconds = 0;
    double copySeconds = 0;
    int failed = 0;
    for (auto _ : state) {
        const fs::path data = library.root / "data";
        const fs::path copies = library.root / "copies";
        fs::remove_all(data);
        fs::remove_all(copies);
        const std::wstring dataFolder = platform::FromUtf8(data.string()) + L"/";

        const auto start = std::chrono::steady_clock::now();
        songimport::DownloadListShelf shelf(dataFolder);
        songimport::SongImporter importer(dataFolder + L"song/", shelf);
        for (const std::wstring& song :
             songimport::SongFinder::Find(platform::FromUtf8(library.songs.string()))) {
            failed += importer.Import(song).verdict == songimport::ImportVerdict::Imported ? 0 : 1;
        }
        shelf.Flush();
        const auto imported = std::chrono::steady_clock::now();
        fs::create_directories(copies);
        for (int n = 0; n < kSongs; ++n) {
            const std::string name = platform::Format("song-{:03}", n);
            fs::copy_file(library.songs / name / "backing.wav", copies / (name + ".wav"));
        }
        const auto copied = std::chrono::steady_clock::now();
        importSeconds += std::chrono::duration<double>(imported - start).count();
        copySeconds += std::chrono::duration<double>(copied - imported).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms_per_song"] = importSeconds / runs / kSongs * 1000;
    state.counters["copy_ms_per_song"] = copySeconds / runs / kSongs * 1000;
    state.counters["seconds_for_200"] = importSeconds / runs;
    state.counters["failed"] = failed;
}
BENCHMARK(BM_ImportFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
