// vokari-cli pitch, run as a program on generated voices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "support/TestSupport.h"

namespace {

using testing_support::Child;

struct PitchRun {
    int code;
    std::string out;
    std::string err;
};

// Prepends the program path and the pitch subcommand; -1000 marks a child with no exit status.
PitchRun Pitch(std::vector<std::string> args) {
    args.insert(args.begin(), {std::string(VOKARI_BIN_DIR) + "/vokari-cli", "pitch"});
    Child child(args);
    const std::optional<int> code = child.Wait();
    return {code.value_or(-1000), child.Out(), child.Err()};
}

// A harmonic voice (six harmonics) at 44100 Hz mono, so that the decoder
// resamples it: 0.5 s of silence, 440 Hz, at 2.0 s a 80 ms glide up 7
// semitones, and from 3.8 s noise.
void WriteVoice(const std::string& path, double seconds) {
    const int rate = 44100;
    const int n = static_cast<int>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size is 36 header bytes plus the data; the 16-byte format chunk gives PCM, one
    // channel, byte rate rate * 2, block align 2 and 16 bits.
    u32(36 + 2 * n);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(2 * n);
    double phase = 0;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Semitone offset: 0 before 2.0 s, a linear ramp to 7 over the next 80 ms, then 7.
        const double semis = t < 2.0 ? 0.0 : (t < 2.08 ? 7.0 * (t - 2.0) / 0.08 : 7.0);
        double v = 0;
        for (int m = 1; m <= 6; ++m) {
            v += std::sin(2 * M_PI * m * phase) / m;
        }
        if (t < 0.5) {
            v = 0;
        } else if (t >= 3.8) {
            v = noise(gen);
        }
        // The phase keeps advancing through silence and noise and wraps into [0, 1). Harmonics of
        // amplitude 1/m sum to at most about 2.45, so 5000 * v stays within int16.
        phase += 440.0 * std::pow(2.0, semis / 12.0) / rate;
        phase -= std::floor(phase);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(5000 * v)));
    }
}

class PitchCommand : public ::testing::Test {
  protected:
    testing_support::TempDir temp_;
    // Built after temp_, since members are initialised in declaration order.
    const std::string dir_ = temp_.Path().string();
};

}  // namespace

TEST_F(PitchCommand, TracksAVoiceFileHopByHop) {
    const std::string wav = dir_ + "/voice.wav";
    WriteVoice(wav, 4.5);
    const PitchRun r = Pitch({wav});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::istringstream lines(r.out);
    std::string line;
    int hops = 0;
    int at440 = 0;
    int at659 = 0;
    int silenceSung = 0;
    int noiseSung = 0;
    bool upEvent = false;
    std::string section = "hops";
    // Hop lines come first, then sections headed "# events" and "# loudness"; other "#" lines are
    // skipped, and each data line starts with a time and a code.
    while (std::getline(lines, line)) {
        if (line.starts_with("# events")) {
            section = "events";
        } else if (line.starts_with("# loudness")) {
            section = "loudness";
        } else if (!line.starts_with("#")) {
            std::istringstream f(line);
            int time = 0;
            int code = 0;
            f >> time >> code;
            if (section == "hops") {
                // Hop times must be consecutive multiples of 16 ms from 0.
                EXPECT_EQ(time, 16 * hops);
                ++hops;
                // -128 means no pitch. The test expects code 0 at 440 Hz and 28 after the
                // 7-semitone rise, four codes per semitone.
                silenceSung += (time < 450 && code != -128) ? 1 : 0;
                at440 += (time > 700 && time < 1900 && code == 0) ? 1 : 0;
                at659 += (time > 2300 && time < 3700 && code == 28) ? 1 : 0;
                noiseSung += (time > 3900 && code != -128) ? 1 : 0;
            } else if (section == "events") {
                upEvent = upEvent || code == 1;
            }
        }
    }
    EXPECT_EQ(hops, 282);  // 4.5 s of 16 ms hops, the last block padded
    EXPECT_EQ(silenceSung, 0) << "silence gives -128";
    // The windows are exclusive: 704 to 1888 ms holds 75 hops, so five may miss; 2304 to 3696 ms
    // holds 88, so six may miss.
    EXPECT_GE(at440, 70);  // nearly all of 0.7-1.9 s
    EXPECT_GE(at659, 82);
    EXPECT_EQ(noiseSung, 0) << "noise gives -128";
    EXPECT_TRUE(upEvent) << r.out.substr(r.out.find("# events"));

    const PitchRun j = Pitch({wav, "--json"});
    ASSERT_EQ(j.code, 0);
    EXPECT_TRUE(j.out.starts_with("{\"hops\":["));
    // JSON hops print hz with two decimals, or null where the code is -128; "type":1 matches the
    // event code 1 sought in the text form.
    EXPECT_NE(j.out.find("{\"time\":992,\"code\":0,\"hz\":440.00,"), std::string::npos);
    EXPECT_NE(j.out.find("{\"time\":96,\"code\":-128,\"hz\":null,"), std::string::npos);
    EXPECT_NE(j.out.find("\"loudness\":{\"mean\":"), std::string::npos);
    EXPECT_NE(j.out.find("\"type\":1"), std::string::npos);
}

TEST_F(PitchCommand, MissingOrUndecodableFilesExitWithThree) {
    const std::string text = dir_ + "/notes.txt";
    std::ofstream(text) << "not audio at all\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{dir_ + "/missing.wav"}, 3, "does not exist"},
        {{text}, 3, "notes.txt"},
        {{dir_}, 3, "does not exist"},
        {{}, 2, "usage"},
        {{text, "--fast"}, 2, "unexpected"},
    };
    // Usage errors exit 2 and file errors 3, a folder path being reported as not existing; stdout
    // must stay empty.
    for (const Case& c : cases) {
        const PitchRun r = Pitch(c.args);
        EXPECT_EQ(r.code, c.code) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}
