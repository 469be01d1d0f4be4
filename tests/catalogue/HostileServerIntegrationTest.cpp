// vokari-cli's fetch and catalogue against broken or hostile scripted
// servers on loopback, and with data folders whose names hold characters
// that Linux allows: the exit code, how long a run takes and exactly which
// files remain. The deadlines themselves are shown with small figures in
// TransferSafetyTest; here the program runs with its real defaults.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "ScriptedServer.h"
#include "TransferFixture.h"
#include "platform/process/ChildProcess.h"
#include "platform/text/Utf.h"

using namespace testnet;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// VOKARI_BIN_DIR is set at compile time and names the folder that holds the built program.
const std::string kCli = std::string(VOKARI_BIN_DIR) + "/vokari-cli";

// exitCode stays -1 when the process could not be started. took covers start, wait and exit.
// output is the whole log text.
struct CliRun {
    int exitCode = -1;
    std::chrono::milliseconds took{0};
    std::string output;
};

// Runs vokari-cli with XDG_DATA_HOME set to `data` (when given); its
// output goes to a log outside the folders under test.
CliRun Cli(const std::vector<std::string>& args, const TempFolder& logs,
           const std::string& data = "") {
    // Starting through /usr/bin/env puts XDG_DATA_HOME into the child's environment only, so the
    // test process is left unchanged.
    std::vector<std::string> argv = {"/usr/bin/env"};
    if (!data.empty()) {
        argv.push_back("XDG_DATA_HOME=" + data);
    }
    argv.push_back(kCli);
    argv.insert(argv.end(), args.begin(), args.end());
    // One counter shared by every call gives each run its own log file, so a run never reads an
    // earlier run's output.
    static int runs = 0;
    const std::string log = logs.File("cli" + std::to_string(runs++) + ".log");
    CliRun run;
    platform::ChildProcess cli;
    const auto start = Clock::now();
    if (cli.Start(argv, log)) {
        run.exitCode = cli.Wait(120000);
    }
    // took is measured even when Start fails, and then it covers only the failed start.
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    run.output = ReadFile(log);
    return run;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count too. In
    // "aaa", "aa" counts twice.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// A data folder whose catalogue.ini points every server at `server`.
void PointAt(const fs::path& data, const ScriptedHttpServer& server) {
    fs::create_directories(data / "Vokari");
    // Catalogue, file and music requests all go to the same base address, so one scripted server
    // sees every request of a run.
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    WriteFile((data / "Vokari/catalogue.ini").string(),
              "[Servers]\nCatalogue=" + base + "\nFile=" + base + "\nMusic=" + base + "\n");
}

std::string Songs(const std::string& entries) {
    // A catalogue answer with "o" set to "0", empty "b" and "c", and the given entries as "a".
    return R"({"o":"0","b":"","c":"","a":[)" + entries + "]}";
}

}  // namespace

// Each case checks the whole outcome of one fetch: the exit code, the time taken, the number of
// requests the server saw and the exact list of files left in the folder.
TEST(HostileServer, FetchNeverCorruptsAFileAndLeavesNothingUseless) {
    TempFolder logs;
    const std::string body = TestBytes(100000, 41);
    struct Case {
        const char* what;
        std::function<void(const TempFolder&)> setUp;
        std::function<Reply(const std::string&)> reply;
        std::string path;    // after the server's address
        std::string target;  // inside the folder
        int exitCode;
        std::size_t requests;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"an interrupted run's temporary file beside the complete file",
         [&](const TempFolder& dir) {
             WriteFile(dir.File("f.bin"), body);
             // The temporary file is built like a partial download of the 100000-byte body: the
             // first 30000 bytes, zeros up to 100000, then a Trailer. The complete file beside it
             // must win, using one request and leaving only f.bin.
             WriteFile(
                 dir.File("f.bin.DownloadTemp"),
                 body.substr(0, 30000) + std::string(70000, '\0') + Trailer(0, 100000, 30000));
         },
         [&](const std::string& req) { return Reply{RangeReply(req, body)}; },
         "/f.bin",
         "f.bin",
         0,
         1,
         {"f.bin"}},
        {"an address ending in a slash, saved into a folder",
         [](const TempFolder&) {},
         [&](const std::string& req) { return Reply{RangeReply(req, body)}; },
         "/songs/",
         "",
         5,
         0,
         {}},
        {"a chunk size that is not a number",
         [](const TempFolder&) {},
         [](const std::string&) {
             return Reply{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"};
         },
         "/c.bin",
         "c.bin",
         2,
         4,
         {}},
    };
    // Each case gets a fresh folder and server, so no files or requests carry over from one case
    // to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        c.setUp(dir);
        ScriptedHttpServer server([&](const std::string& req, int) { return c.reply(req); });
        const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + c.path;
        // An empty target makes the destination the folder itself, ending in "/". The slash case
        // expects exit 5 before any request is sent.
        const CliRun run = Cli({"fetch", url, dir.Path().string() + "/" + c.target}, logs);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        // 20 seconds is the most any case may take with the program's real defaults.
        EXPECT_LT(run.took, std::chrono::seconds(20));
        EXPECT_EQ(server.Requests().size(), c.requests);
        EXPECT_EQ(FilesUnder(dir.Path()), c.files);
        // Only the first case expects files, and its file is f.bin, which must still match body
        // byte for byte.
        if (!c.files.empty()) {
            EXPECT_EQ(ReadFile(dir.File("f.bin")), body);  // untouched
        }
    }
}

TEST(HostileServer, DataFoldersKeepTheCharactersLinuxAllows) {
    TempFolder logs;
    const std::string answer = Songs(R"({"a1":"12300","a3":"Song"})");
    const std::string body = TestBytes(5000, 42);
    ScriptedHttpServer server([&](const std::string& req, int) {
        // rfind with position 0 is a prefix test: request lines starting with "GET /api/" get the
        // catalogue answer, and every other request gets the 5000-byte body.
        return Reply{RangeReply(req, req.rfind("GET /api/", 0) == 0 ? answer : body)};
    });
    // These folder names hold : * ? < > | and ", which Linux allows, so nothing may be replaced in
    // them.
    for (const char* folder : {"da:ta*", "q?u<o>t|e\"s"}) {
        SCOPED_TRACE(folder);
        TempFolder root;
        const fs::path data = root.Path() / folder;
        PointAt(data, server);
        // The data folder is passed with a trailing "/". The catalogue run must print exactly one
        // record with id 12300.
        const CliRun listed = Cli({"catalogue", "new"}, logs, data.string() + "/");
        EXPECT_EQ(listed.exitCode, 0) << listed.output;
        EXPECT_EQ(Count(listed.output, "\"id\" : \"12300\""), 1u) << listed.output;
        // This run sets no XDG_DATA_HOME and writes into the same folder. The address itself holds
        // a ":".
        const CliRun fetched =
            Cli({"fetch", "http://127.0.0.1:" + std::to_string(server.Port()) + "/x:y.bin",
                 (data / "f.bin").string()},
                logs);
        EXPECT_EQ(fetched.exitCode, 0) << fetched.output;
        EXPECT_LT(listed.took + fetched.took, std::chrono::seconds(30));
        // Everything inside the folder as named, nothing beside it.
        EXPECT_EQ(
            FilesUnder(root.Path()),
            (std::vector<std::string>{std::string(folder) + "/Vokari/catalogue.ini",
                                      std::string(folder) + "/Vokari/list/songlist_5_1_10.jsn",
                                      std::string(folder) + "/f.bin"}));
        // The list file and f.bin must appear under the folder spelled exactly as given, and f.bin
        // must hold the body.
        EXPECT_EQ(ReadFile((data / "f.bin").string()), body);
    }
}

TEST(HostileServer, CatalogueAnswersAreJudgedAndBoundedInSize) {
    TempFolder logs;
    // One chunk of 0x1000 = 4096 spaces, which the server repeats to make the answer grow without
    // end.
    const std::string endless = "1000\r\n" + std::string(4096, ' ') + "\r\n";
    struct Case {
        const char* what;
        std::vector<std::string> command;
        std::function<Reply(const std::string&)> reply;
        int exitCode;
        std::size_t records;  // songs or entries printed
        std::vector<std::string> listFiles;
        std::string printed;  // a text the output holds
    };
    // The first three cases are accepted: a song with an unusable id ("12.5") or a field of the
    // wrong type is dropped, and the rest of the page is kept. An icon without a dot is printed as
    // the path /pic/icon/abc. The list file's name carries the page size (3 or 10).
    const Case cases[] = {
        {"a full page with one id that cannot name a file",
         {"catalogue", "new", "--size", "3"},
         [](const std::string& req) {
             return Reply{RangeReply(req, Songs(R"({"a1":"1"},{"a1":"12.5"},{"a1":"3"})"))};
         },
         0,
         2,
         {"songlist_5_1_3.jsn"},
         ""},
        {"a field of the wrong type in one song",
         {"catalogue", "new"},
         [](const std::string& req) {
             return Reply{RangeReply(req, Songs(R"({"a1":"1","a6":12.5},{"a1":"2"})"))};
         },
         0,
         1,
         {"songlist_5_1_10.jsn"},
         "\"id\" : \"2\""},
        {"an icon value without a dot",
         {"catalogue", "new"},
         [](const std::string& req) {
             return Reply{RangeReply(req, Songs(R"({"a1":"1","a13":"abc"})"))};
         },
         0,
         1,
         {"songlist_5_1_10.jsn"},
         "/pic/icon/abc\""},
        {"categories without the arrays",
         {"catalogue", "types"},
         [](const std::string& req) { return Reply{RangeReply(req, R"({"o":"0","a":[]})")}; },
         3,
         0,
         {},
         ""},
        {"an answer announced at 300 MiB",
         {"catalogue", "new"},
         [](const std::string&) {
             // Only a head is sent, announcing 314572800 bytes (300 MiB), and the flag is set. The
             // client must refuse it without saving anything.
             return Reply{
                 "HTTP/1.1 206 Partial Content\r\nContent-Length: 314572800\r\n"
                 "Content-Range: bytes 0-314572799/314572800\r\n\r\n",
                 true};
         },
         3,
         0,
         {},
         ""},
        {"an answer that grows past 16 MiB",
         {"catalogue", "new"},
         [&](const std::string&) {
             Reply r{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"};
             r.repeat = endless;
             // Up to 300 << 20 bytes (300 MiB) of repeated chunks are offered, far beyond the 16
             // MiB the case's name gives as the limit.
             r.repeatBytes = std::size_t{300} << 20;
             return r;
         },
         3,
         0,
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHttpServer server([&](const std::string& req, int) { return c.reply(req); });
        TempFolder data;
        PointAt(data.Path(), server);
        const CliRun run = Cli(c.command, logs, data.Path().string() + "/");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_LT(run.took, std::chrono::seconds(30));
        // Song records print "id" and category records print "group", so one sum counts either
        // kind of command.
        EXPECT_EQ(Count(run.output, "\"id\" : ") + Count(run.output, "\"group\" : "), c.records)
            << run.output;
        // A list file is kept only for an answer that was accepted. Rejected answers (exit 3)
        // leave the list folder empty.
        EXPECT_EQ(FilesUnder(data.Path() / "Vokari/list"), c.listFiles);
        if (!c.printed.empty()) {
            EXPECT_NE(run.output.find(c.printed), std::string::npos) << run.output;
        }
        // The client stopped taking the endless answer near its limit, far
        // below what was offered.
        EXPECT_LT(server.BytesSent(), std::size_t{64} << 20);
    }
}
