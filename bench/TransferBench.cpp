// Transfer engine throughput from nginx on loopback, side by side with
// curl in the same run, and the resume of a half-downloaded file.
//
//   bench_TransferBench [--benchmark_filter=...]
//   VOKARI_BENCH_MB=200 (file size in MiB)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "catalogue/DownloadMTR.h"
#include "platform/net/Connectivity.h"
#include "platform/net/Socket.h"
#include "platform/process/ChildProcess.h"
#include "platform/text/Utf.h"

namespace fs = std::filesystem;

namespace {

// Builds a scratch folder under the system temp directory, writes a pseudo-random file of the
// chosen size and a config, then starts nginx on a free loopback port. ok is true only when
// /usr/sbin/nginx is executable, started, and the port accepts within 15000 ms.
struct Nginx {
    fs::path dir;
    std::uint16_t port = 0;
    std::int64_t size = 0;
    platform::ChildProcess process;
    bool ok = false;

    Nginx() {
        const char* mb = std::getenv("VOKARI_BENCH_MB");
        // The value is MiB shifted into bytes: unset gives 200 << 20 = 209715200 bytes. A
        // non-numeric value makes atoi return 0, so the file is empty.
        size = static_cast<std::int64_t>(mb != nullptr ? std::atoi(mb) : 200) << 20;
        dir = fs::temp_directory_path() /
              ("vokari-bench-" + std::to_string(platform::CurrentProcessId()));
        // Cleared first so a folder left with the same process id starts empty.
        fs::remove_all(dir);
        fs::create_directories(dir / "www");
        fs::create_directories(dir / "tmp");
        fs::create_directories(dir / "out");
        {
            std::ofstream f(dir / "www/big.bin", std::ios::binary);
            std::string block(1 << 20, '\0');
            // Each byte is the top 8 bits of a 32-bit linear congruential step, so the content is
            // the same on every run but is not a run of zeros.
            std::uint32_t x = 1;
            for (char& c : block) {
                x = x * 1664525u + 1013904223u;
                c = static_cast<char>(x >> 24);
            }
            // The same 1 MiB block is written size >> 20 times, for example 200 times for the
            // default.
            for (std::int64_t i = 0; i < size >> 20; ++i) {
                f.write(block.data(), static_cast<std::streamsize>(block.size()));
            }
        }
        // Listening and closing at once makes the system pick a free port, which nginx is then
        // told to bind.
        platform::TcpListener probe;
        probe.Listen();
        port = probe.Port();
        probe.Close();
        const std::string d = dir.string();
        std::ofstream conf(dir / "nginx.conf");
        conf << "daemon off;\nmaster_process off;\npid " << d << "/nginx.pid;\nerror_log " << d
             << "/error.log;\nevents { worker_connections 64; }\nhttp {\n  access_log off;\n"
             << "  client_body_temp_path " << d << "/tmp/b;\n  proxy_temp_path " << d
             << "/tmp/p;\n  fastcgi_temp_path " << d << "/tmp/f;\n  uwsgi_temp_path " << d
             << "/tmp/u;\n  scgi_temp_path " << d << "/tmp/s;\n  sendfile on;\n"
             << "  server { listen 127.0.0.1:" << port << "; root " << d << "/www; }\n}\n";
        conf.close();
        // The && chain stops at the first failure, so nginx is not started when the binary is
        // missing, and the port is not waited on when the start fails.
        ok = platform::IsExecutable("/usr/sbin/nginx") &&
             process.Start({"/usr/sbin/nginx", "-p", d, "-c", d + "/nginx.conf"},
                           d + "/server.log") &&
             platform::WaitForPort("127.0.0.1", port, 15000);
    }
    // remove_all takes an error_code here, so a failed removal reports through ec and does not
    // throw.
    ~Nginx() {
        process.Stop();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/big.bin"; }
};

// A function-local static starts nginx on the first benchmark that asks and shares it with the
// other. It is torn down at program exit.
Nginx& Server() {
    static Nginx nginx;
    return nginx;
}

// Passed to every engine run so the engine always sees the network as up.
platform::FixedConnectivity gOnline(true);

int Engine(const std::string& url, const fs::path& folder, const std::wstring& name) {
    CDownloadMTR mtr;
    DownloadOptions options;
    options.connectivity = &gOnline;
    mtr.SetOptions(options);
    mtr.SetUrl(platform::FromUtf8(url));
    // The folder is given with a trailing slash, and the file name is set apart.
    mtr.SetFolder(platform::FromUtf8(folder.string() + "/"));
    mtr.SetFileName(name);
    return mtr.Run();
}

bool Curl(const std::string& url, const fs::path& out) {
    platform::ChildProcess curl;
    // Succeeds only when curl starts and exits with status 0.
    return curl.Start({"curl", "-s", "-o", out.string(), url}) && curl.Wait(-1) == 0;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_EngineAgainstCurl(benchmark::State& state) {
    Nginx& s = Server();
    if (!s.ok || !platform::IsExecutable("/usr/bin/curl")) {
        state.SkipWithError("nginx or curl is missing");
        return;
    }
    double engineSeconds = 0, curlSeconds = 0;
    for (auto _ : state) {
        // Both outputs are removed on every pass, so each iteration downloads into a folder
        // without them.
        fs::remove(s.dir / "out/engine.bin");
        fs::remove(s.dir / "out/curl.bin");
        auto t0 = std::chrono::steady_clock::now();
        if (Engine(s.Url(), s.dir / "out", L"engine.bin") != kDownloadOk) {
            state.SkipWithError("the engine failed");
            return;
        }
        auto t1 = std::chrono::steady_clock::now();
        if (!Curl(s.Url(), s.dir / "out/curl.bin")) {
            state.SkipWithError("curl failed");
            return;
        }
        auto t2 = std::chrono::steady_clock::now();
        engineSeconds += Seconds(t1 - t0);
        curlSeconds += Seconds(t2 - t1);
    }
    // Total MiB over all iterations: 200 MiB × 3 = 600, so 2 s of engine time gives 300 MiB/s.
    const double mb =
        static_cast<double>(s.size) / (1 << 20) * static_cast<double>(state.iterations());
    state.counters["engine_MiBps"] = mb / engineSeconds;
    state.counters["curl_MiBps"] = mb / curlSeconds;
    state.counters["engine_to_curl"] = curlSeconds / engineSeconds;  // goal: at least 0.8
}
BENCHMARK(BM_EngineAgainstCurl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ResumeHalf(benchmark::State& state) {
    Nginx& s = Server();
    if (!s.ok) {
        state.SkipWithError("nginx is missing");
        return;
    }
    const fs::path source = s.dir / "www/big.bin";
    for (auto _ : state) {
        // Timing is paused so that copying the file and writing the trailer are not counted.
        state.PauseTiming();
        // A temporary file with the first half and its trailer.
        const fs::path temp = s.dir / "out/resume.bin.DownloadTemp";
        fs::remove(s.dir / "out/resume.bin");
        fs::copy_file(source, temp, fs::copy_options::overwrite_existing);
        const std::int64_t half = s.size / 2;
        std::fstream f(temp, std::ios::binary | std::ios::in | std::ios::out);
        // The trailer goes right after the full content, as four 32-bit little-endian values. The
        // cast keeps only the low 32 bits of each value.
        f.seekp(s.size);
        auto put = [&](std::int64_t v) {
            const auto u = static_cast<std::uint32_t>(v);
            const char b[4] = {static_cast<char>(u), static_cast<char>(u >> 8),
                               static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
            f.write(b, 4);
        };
        // For the default size these are 0, 209715200, 104857600 and 1.
        put(0);
        put(s.size);
        put(half);
        put(1);
        f.close();
        state.ResumeTiming();
        if (Engine(s.Url(), s.dir / "out", L"resume.bin") != kDownloadOk) {
            state.SkipWithError("the resume failed");
            return;
        }
    }
    // Only half the file counts per iteration, the part after the recorded half.
    state.SetBytesProcessed(state.iterations() * (s.size / 2));
}
BENCHMARK(BM_ResumeHalf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
