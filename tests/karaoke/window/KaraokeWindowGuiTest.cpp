// The karaoke window for real: on a virtual X server, playing and recording
// through ALSA's default device, which is a private PulseAudio server with
// a null sink as the speakers and the monitor of a second null sink, into
// which the singer's recording is played, as the microphone.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "support/KeyShiftMeasure.h"
#include "support/MonoAudio.h"
#include "support/WatchedProcess.h"

namespace {

using testing_support::KeyShiftMeasure;
using testing_support::Kill;
using testing_support::MonoAudio;
using testing_support::ReadFile;

namespace fs = std::filesystem;

const fs::path kBin = VOKARI_BIN_DIR;
const fs::path kSong = kBin / "demo" / "morning-walk";

// How far the window's total may lie from the window-less one. The test's
// sound server runs at the engine's 48 kHz, so the microphone hears the
// singer's samples unchanged, and the window-less performance gets the voice
// delayed to the sample as late as the window heard it: both evaluate the
// same samples on the same 16 ms frames, and the totals agree but for their
// printing (six significant digits against four decimals): on an idle
// machine both gave 22.7789. On a loaded one the real-time path can lose a
// 16 ms period (the sound server's capture overruns, or the capture thread
// skips a block when the render side has fallen a whole queue behind),
// which moves the rest of the voice 16 ms against the melody: at +2 that
// costs about 2 points (seen: 20.7541 under two busy loops). One such
// period is allowed; more is a fault.
constexpr double kScoreTolerance = 3.0;

fs::path WorkDir() {
    static const fs::path dir = testing_support::GuiWorkDir("KaraokeWindowGui");
    return dir;
}

// Xvfb and PulseAudio for the whole program, ended with it.
auto* const kGui =
    static_cast<testing_support::GuiEnvironment*>(::testing::AddGlobalTestEnvironment(
        new testing_support::GuiEnvironment(WorkDir(), {.screen = "1920x1080x24", .sound = true})));

// Runs vokari-cli with the arguments; each output line goes to onLine.
int RunCli(const std::string& arguments, const std::function<void(const std::string&)>& onLine) {
    const std::string command = "timeout 600 '" + (kBin / "vokari-cli").string() + "' " +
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

// The end of a log, where the failure is.
std::string Tail(const std::string& log) {
    return log.size() > 4000 ? log.substr(log.size() - 4000) : log;
}

double Number(const std::string& text, const std::string& key) {
    const std::regex pattern(key + R"(\D*(-?[0-9.]+))");
    std::smatch m;
    return std::regex_search(text, m, pattern) ? std::stod(m[1].str()) : -1;
}

// A member of a kept performance, deciphered into the work folder.
fs::path Deciphered(const std::string& record, const std::string& member) {
    const fs::path plain = WorkDir() / (member + ".wav");
    const hlf::Status status =
        hlf::DecipherFile((fs::path(record) / (member + ".hlf")).string(), plain.string());
    return status == hlf::Status::Ok ? plain : fs::path();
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
    ASSERT_EQ(code, 0) << Tail(ReadFile(WorkDir() / "cli.log"));
    ASSERT_NE(done.find("kept 1"), std::string::npos) << done;
    ASSERT_EQ(record, (data / "KTV" / "0000000001").string() + "/");

    const MonoAudio music = MonoAudio::Decode(kSong / "music.mp3");
    const MonoAudio voice = MonoAudio::Decode(kSong / "singer-good.wav");
    const MonoAudio mixed = MonoAudio::Decode(Deciphered(record, "Mixed"));
    const MonoAudio heard = MonoAudio::Decode(Deciphered(record, "Vocal"));
    ASSERT_FALSE(music.Empty());
    ASSERT_FALSE(voice.Empty());
    ASSERT_FALSE(mixed.Empty()) << "Mixed.wav";
    ASSERT_FALSE(heard.Empty()) << "Vocal.wav";
    ASSERT_EQ(mixed.Rate(), music.Rate());
    ASSERT_EQ(heard.Rate(), voice.Rate());
    EXPECT_GT(mixed.Seconds(), 25.0);

    // The music in "Mixed.wav" is two semitones up. The singer stays in the
    // song's key, so only the stretches where the microphone ("Vocal.wav")
    // was quiet count, kept clear of the voice before it by 0.5 s and by
    // however much longer the microphone ran than the mix (the mix takes the
    // recorded voice from its queue, and drops from it when it falls
    // behind, so its voice comes from later in the microphone's recording),
    // and 2 s after it (the tails of echo and reverb).
    const double behind = std::max(0.0, heard.Seconds() - mixed.Seconds());
    const std::vector<KeyShiftMeasure::Stretch> quiet =
        KeyShiftMeasure::QuietStretches(heard.Samples(), heard.Rate(), 0.002f, 0.5 + behind, 2.0);
    const KeyShiftMeasure::Result key =
        KeyShiftMeasure(music.Rate()).Measure(music.Samples(), mixed.Samples(), quiet);
    EXPECT_GE(key.frames, 8) << "enough of the intro and the outro without the singer";
    EXPECT_NEAR(key.semitones, 2.0, 0.15)
        << "correlation " << key.correlation << ", next best " << key.runnerUp;
    RecordProperty("key_semitones", std::to_string(key.semitones));

    // The score equals that of the window-less performance of the same voice
    // placed where the window heard it: the window's singer starts once the
    // window reports playing, so where the voice lies in the window's
    // capture ("Vocal.wav") depends on paplay, the sound server and the
    // machine's load. It is measured to the sample and the window-less
    // voice delayed (or cut) by as much.
    const double late = heard.OffsetOf(voice, 5.0);
    const fs::path delayed = WorkDir() / "singer-delayed.wav";
    ASSERT_TRUE(voice.Delayed(late).WriteWav(delayed));
    std::string cli;
    ASSERT_EQ(RunCli("perform --music '" + (kSong / "music.mp3").string() + "' --lyric '" +
                         (kSong / "lyric.hlf").string() + "' --voice '" + delayed.string() +
                         "' --out '" + (WorkDir() / "perform").string() + "' --key 2",
                     [&](const std::string& line) { cli += line; }),
              0);
    const MonoAudio performed = MonoAudio::Decode(WorkDir() / "perform" / "Vocal.wav");
    ASSERT_FALSE(performed.Empty());
    EXPECT_NEAR(performed.OffsetOf(voice, 5.0), late, 0.002)
        << "both scores heard the voice equally late";
    const double windowTotal = Number(done, "total");
    const double cliTotal = Number(cli, "\"total\"");
    EXPECT_NEAR(windowTotal, cliTotal, kScoreTolerance) << done << " / " << cli;
    RecordProperty("voice_late_ms", std::to_string(late * 1000));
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
