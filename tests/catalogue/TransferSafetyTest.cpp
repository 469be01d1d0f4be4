// Hostile and broken servers against one transfer: what is left on disk,
// how long a run can last and how much it can take in. The deadlines and
// the size limit are set small here so that the bounds show in a fraction
// of a second; the real defaults are 30 s and 16 MiB.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "ScriptedServer.h"
#include "TransferFixture.h"
#include "catalogue/DownloadMTR.h"

using namespace testnet;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::int64_t kLimit = 64 * 1024;

struct Bounded : testing::Test {
    platform::FixedConnectivity online{true};
    TempFolder dir;
    EventLog log;

    // Receive time-out well above the deadlines: a run that ends early was
    // ended by a deadline, not by a silent socket.
    DownloadOptions Options() {
        DownloadOptions o = TestOptions(online, 2000);
        o.probeDeadlineMs = 400;
        o.headerDeadlineMs = 300;
        o.bodyWindowMs = 300;
        o.bodyMinBytes = 1024;
        o.maxFileBytes = kLimit;
        return o;
    }

    int Fetch(const std::wstring& url, const std::wstring& name) {
        CDownloadMTR mtr(&log, 0);
        mtr.SetOptions(Options());
        mtr.SetUrl(url);
        mtr.SetFolder(dir.Folder());
        mtr.SetFileName(name);
        return mtr.Run();
    }

    // The most the temporary file ever held, from the progress reports.
    std::int64_t LargestProgress() const {
        std::int64_t most = 0;
        for (const auto& e : log.Events()) {
            if (e.code == kEventProgress) {
                most = std::max(most, e.value);
            }
        }
        return most;
    }
};

std::string Head206(std::size_t first, std::size_t length, std::size_t total) {
    return "HTTP/1.1 206 Partial Content\r\nContent-Length: " + std::to_string(length) +
           "\r\nContent-Range: bytes " + std::to_string(first) + "-" +
           std::to_string(first + length - 1) + "/" + std::to_string(total) + "\r\n\r\n";
}

}  // namespace

TEST_F(Bounded, DataSafetyLeavesAResumableFileOrNothing) {
    const std::string body = TestBytes(60000, 31);
    std::string leftover(24000, 'L');
    leftover += std::string(36000, '\0') + Trailer(0, 60000, 24000);
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<Reply(const std::string&)> reply;
        const wchar_t* path;  // after the server's address
        const wchar_t* name;
        int result;
        std::size_t requests;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"a leftover temporary file beside the complete file",
         [&] {
             WriteFile(dir.File("f.bin"), body);
             WriteFile(dir.File("f.bin.DownloadTemp"), leftover);
         },
         [&](const std::string& req) { return Reply{RangeReply(req, body)}; },
         L"/f.bin",
         L"",
         kDownloadOk,
         1,
         {"f.bin"}},
        {"an address that names no file",
         [] {},
         [&](const std::string& req) { return Reply{RangeReply(req, body)}; },
         L"/songs/",
         L"",
         kDownloadFileError,
         0,
         {}},
        {"a chunk size that is not a number",
         [] {},
         [](const std::string&) {
             return Reply{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"};
         },
         L"/c.bin",
         L"",
         kDownloadFailed,
         4,
         {}},
        {"a body cut short without ranges",
         [] {},
         [&](const std::string&) {
             return Reply{"HTTP/1.0 200 OK\r\nContent-Length: 60000\r\n\r\n" + body.substr(0, 5000),
                          false, true};
         },
         L"/n.bin",
         L"",
         kDownloadFailed,
         4,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        c.setUp();
        ScriptedHttpServer server([&](const std::string& req, int) { return c.reply(req); });
        EXPECT_EQ(Fetch(server.Url("") + c.path, c.name), c.result);
        EXPECT_EQ(server.Requests().size(), c.requests);
        EXPECT_EQ(FilesUnder(dir.Path()), c.files);
        if (c.files == std::vector<std::string>{"f.bin"}) {
            EXPECT_EQ(ReadFile(dir.File("f.bin")), body);  // left exactly as it was
        }
    }
}

TEST_F(Bounded, DeadlinesAndTheSizeLimitEndEveryRun) {
    const std::string body = TestBytes(50000, 33);
    const std::string endless = "1000\r\n" + std::string(4096, 'j') + "\r\n";
    struct Case {
        const char* what;
        std::function<Reply(const std::string&, int)> reply;
        int result;
        std::chrono::milliseconds bound;  // the run ends well within this
        std::size_t maxRequests;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        // One byte every 20 ms: the 64 KiB header cap would take 20 minutes.
        {"a header fed a byte at a time",
         [](const std::string&, int) {
             return Reply{"", false, false, "HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'a')};
         },
         kDownloadFailed,
         std::chrono::milliseconds(1500),
         2,
         {}},
        // Three probes, each waiting the 2 s receive time-out, would take 6 s.
        {"a server that accepts and never answers",
         [](const std::string&, int) {
             return Reply{"", true};
         },
         kDownloadFailed,
         std::chrono::milliseconds(1500),
         2,
         {}},
        // The data answer's body trickles: each attempt gives up after one
        // window and what arrived stays resumable.
        {"a body fed a byte at a time",
         [&](const std::string& req, int connection) {
             if (connection == 0) {
                 return Reply{RangeReply(req, body)};
             }
             return Reply{Head206(0, body.size(), body.size()), false, false, body};
         },
         kDownloadFailed,
         std::chrono::milliseconds(3000),
         4,
         {"t.bin.DownloadTemp"}},
        {"an answer announced larger than accepted",
         [](const std::string&, int) {
             return Reply{Head206(0, 300 << 20, 300 << 20), true};
         },
         kDownloadRefused,
         std::chrono::milliseconds(1500),
         1,
         {}},
        {"an answer that grows past the limit",
         [&](const std::string&, int) {
             Reply r{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"};
             r.repeat = endless;
             r.repeatBytes = std::size_t{300} << 20;
             return r;
         },
         kDownloadRefused,
         std::chrono::milliseconds(3000),
         2,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        ScriptedHttpServer server(c.reply);
        const auto start = Clock::now();
        EXPECT_EQ(Fetch(server.Url("/t.bin"), L""), c.result);
        EXPECT_LT(Clock::now() - start, c.bound);
        EXPECT_GE(server.Requests().size(), 1u);
        EXPECT_LE(server.Requests().size(), c.maxRequests);
        EXPECT_EQ(FilesUnder(dir.Path()), c.files);
        if (!c.files.empty()) {
            // What came stays, with its trailer, for a later run.
            EXPECT_EQ(SizeOf(dir.File("t.bin.DownloadTemp")),
                      static_cast<std::int64_t>(body.size()) + 16);
        }
        // Nothing past the limit was ever written.
        EXPECT_LE(LargestProgress(), kLimit);
    }
}

TEST_F(Bounded, AStopEndsATrickleAtOnce) {
    ScriptedHttpServer server([](const std::string&, int) {
        return Reply{"", false, false, "HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'a')};
    });
    CDownloadMTR mtr(&log, 0);
    DownloadOptions o = Options();
    o.probeDeadlineMs = o.headerDeadlineMs = 60000;
    mtr.SetOptions(o);
    mtr.SetUrl(server.Url("/s.bin"));
    mtr.SetFolder(dir.Folder());
    std::thread stopper([&] {
        while (server.Requests().empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        mtr.Stop();
    });
    const auto start = Clock::now();
    EXPECT_EQ(mtr.Run(), kDownloadStopped);
    stopper.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(FilesUnder(dir.Path()).empty());
}
