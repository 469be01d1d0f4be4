// Sealing and unsealing a four-minute performance (two 46 MB recordings,
// about 92 MB) with the container code, side by side with the openssl
// command on the same bytes in the same run. The counter "vs_openssl" is
// openssl's time over ours: at least 0.8 is the goal.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "content/HlfContainer.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPerformanceBytes = 2 * 240 * 192000;  // two WAVs, 4 minutes each

struct Files {
    fs::path dir;
    fs::path plain, sealed, back, body, sslOut;
    Files() {
        dir = fs::temp_directory_path() / ("hlf-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        plain = dir / "Mixed.wav";
        sealed = dir / "Mixed.hlf";
        back = dir / "Mixed.back";
        body = dir / "body.bin";
        sslOut = dir / "ssl.out";
        std::vector<char> data(kPerformanceBytes);
        std::uint32_t x = 12345;
        for (auto& c : data) {
            x = x * 1664525u + 1013904223u;
            c = static_cast<char>(x >> 24);
        }
        std::ofstream(plain, std::ios::binary)
            .write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    ~Files() { fs::remove_all(dir); }
};

Files& Shared() {
    static Files files;
    return files;
}

// Any 16-byte key does for the comparison; openssl takes it in hex.
const char* kHexKey = "30313233343536373839414243444546";

double Seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void RunOpenssl(const std::string& args) {
    const std::string cmd =
        "openssl enc -aes-128-cbc " + args + " -K " + kHexKey + " -iv " + kHexKey;
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "openssl failed: %s\n", cmd.c_str());
}

void BM_Seal(benchmark::State& state) {
    Files& f = Shared();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double t =
            Seconds([&] { hlf::EncipherFile(f.plain.string(), f.sealed.string(), 3); });
        state.SetIterationTime(t);
        ours += t;
        theirs += Seconds(
            [&] { RunOpenssl("-e -in " + f.plain.string() + " -out " + f.sslOut.string()); });
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPerformanceBytes));
    state.counters["vs_openssl"] = theirs / ours;
}

void BM_Unseal(benchmark::State& state) {
    Files& f = Shared();
    hlf::EncipherFile(f.plain.string(), f.sealed.string(), 3);
    // openssl deciphers the same cipher text without our header.
    {
        std::ifstream in(f.sealed, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(hlf::kHeaderSize));
        std::ofstream(f.body, std::ios::binary) << in.rdbuf();
    }
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double t = Seconds([&] { hlf::DecipherFile(f.sealed.string(), f.back.string()); });
        state.SetIterationTime(t);
        ours += t;
        // A different key: the padding check fails, but the work is the same.
        theirs += Seconds(
            [&] { RunOpenssl("-d -nopad -in " + f.body.string() + " -out " + f.sslOut.string()); });
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPerformanceBytes));
    state.counters["vs_openssl"] = theirs / ours;
}

BENCHMARK(BM_Seal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Unseal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
