// The karaoke window for real: on a virtual X server, playing and recording
// through ALSA's default device, which is a private PulseAudio server with
// a null sink as the speakers and the monitor of a second null sink, into
// which the singer's recording is played, as the microphone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "content/HlfContainer.h"
#include "platform/clock/Clock.h"
#include "support/GuiEnvironment.h"
#include "support/WatchedProcess.h"

namespace {

using testing_support::Kill;
using testing_support::ReadFile;

namespace fs = std::filesystem;

const fs::path kBin = VOKARI_BIN_DIR;
const fs::path kSong = kBin / "demo" / "morning-walk";

fs::path WorkDir() {
    static const fs::path dir = [] {
        auto d = fs::path(VOKARI_BINARY_DIR) / "tmp" /
                 ("KaraokeWindowGui-" + std::to_string(std::random_device{}()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Xvfb and PulseAudio for the whole program, ended with it.
auto* const kGui =
    static_cast<testing_support::GuiEnvironment*>(::testing::AddGlobalTestEnvironment(
        new testing_support::GuiEnvironment(WorkDir(), {.screen = "1920x1080x24", .sound = true})));

// Runs vokari-cli with the arguments; each output line goes to onLine.
int RunCli(const std::string& arguments, const std::function<void(const std::string&)>& onLine) {
    const std::string command = "timeout 180 '" + (kBin / "vokari-cli").string() + "' " +
                                arguments + " 2>>'" + (WorkDir() / "cli.log").string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        onLine(line);
    }
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Number(const std::string& text, const std::string& key) {
    const std::regex pattern(key + R"(\D*(-?[0-9.]+))");
    std::smatch m;
    return std::regex_search(text, m, pattern) ? std::stod(m[1].str()) : -1;
}

TEST(KaraokeWindowGuiTest, LivePerformanceWithKeyUpIsKeptAndScoredAndItsReplaySeeks) {
    const fs::path data = WorkDir() / "data";
    std::string done, record;
    fs::path singer;
    const int code =
        RunCli("sing --music '" + (kSong / "music.mp3").string() + "' --lyric '" +
                   (kSong / "lyric.hlf").string() + "' --data '" + data.string() +
                   "' --layout small --play --key-up 2 --close-when-done",
               [&](const std::string& line) {
                   if (line.rfind("playing", 0) == 0 && singer.empty()) {
                       singer = kGui->Sound()->PlayIntoMicrophone(kSong / "singer-good.wav");
                   } else if (line.rfind("done", 0) == 0) {
                       done = line;
                   } else if (line.rfind("record ", 0) == 0) {
                       record = line.substr(7);
                   }
               });
    if (!singer.empty()) {
        Kill(singer);
    }
    ASSERT_EQ(code, 0) << ReadFile(WorkDir() / "cli.log").substr(0, 4000);
    ASSERT_NE(done.find("kept 1"), std::string::npos) << done;
    ASSERT_EQ(record, (data / "KTV" / "0000000001").string() + "/");

    // The performance was kept: its mixed recording opens.
    const fs::path mixed = WorkDir() / "Mixed.wav";
    ASSERT_EQ(hlf::DecipherFile((fs::path(record) / "Mixed.hlf").string(), mixed.string()),
              hlf::Status::Ok);
    EXPECT_GT(fs::file_size(mixed), 48000u * 4 * 25) << "25 s of stereo 48 kHz at least";

    // The score matches the window-less performance of the same voice. The
    // real-time path starts the singer only once the window reports playing
    // (through paplay and the sound server's buffers, a few hundred ms
    // late) on the capture clock of the device, which costs pitch score:
    // 20 points either way.
    std::string cli;
    ASSERT_EQ(RunCli("perform --music '" + (kSong / "music.mp3").string() + "' --lyric '" +
                         (kSong / "lyric.hlf").string() + "' --voice '" +
                         (kSong / "singer-good.wav").string() + "' --out '" +
                         (WorkDir() / "perform").string() + "' --key 2",
                     [&](const std::string& line) { cli += line; }),
              0);
    const double windowTotal = Number(done, "total");
    const double cliTotal = Number(cli, "\"total\"");
    EXPECT_NEAR(windowTotal, cliTotal, 20.0) << done << " / " << cli;
    RecordProperty("window_total", std::to_string(windowTotal));
    RecordProperty("cli_total", std::to_string(cliTotal));

    // Its replay, dragged to 15 s, plays from 14.4 s (the mixer seeks in
    // steps of 100 blocks of 16 ms).
    double seeked = -1, after = -1;
    ASSERT_EQ(RunCli("sing --replay 1 --data '" + data.string() +
                         "' --layout small --drag-to 15000 --close-at 17000",
                     [&](const std::string& line) {
                         if (line.rfind("seeked", 0) == 0) {
                             seeked = Number(line, "seeked");
                             after = Number(line, "after");
                         }
                     }),
              0);
    ASSERT_GE(after, 0) << "the replay never moved to the dragged position";
    // Where it plays from: the position seen, less what played since the drag.
    EXPECT_GE(seeked, 14400 - 16);
    EXPECT_LE(seeked, 14400 + after + 50) << "seen " << after << " ms after the drag";
}

}  // namespace
