// vokari-cli melody, run as a program.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/TestSupport.h"

namespace {

using testing_support::Child;

// Exit status and both output streams of one melody run.
struct MelodyRun {
    int code;
    std::string out;
    std::string err;
};

// Both the program path and the "melody" subcommand go in front of the caller's arguments. A run
// without an exit code reports -1000.
MelodyRun Melody(std::vector<std::string> args) {
    args.insert(args.begin(), {std::string(VOKARI_BIN_DIR) + "/vokari-cli", "melody"});
    Child child(args);
    const std::optional<int> code = child.Wait();
    return {code.value_or(-1000), child.Out(), child.Err()};
}

class MelodyCommand : public ::testing::Test {
  protected:
    // Writes the text byte for byte, so the \r\n line ends are kept, and returns the full path of
    // the new file.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    testing_support::TempDir temp_;
    // temp_ is declared first, so it is built before this initializer reads its path. Swapping the
    // two members would read an unbuilt folder.
    const std::string dir_ = temp_.Path().string();
};

}  // namespace

// Two timed lines of notes, each ending in an (X) entry, are read into entries, phrases and a
// duration in milliseconds.
TEST_F(MelodyCommand, PrintsEntriesPhrasesAndDuration) {
    const std::string lyric =
        Write("song.lrc",
              "[00:01.00]<00:01.00>la(E4)<00:01.50>la(G4)<00:02.00>la(A4)<00:03.20>(X)\r\n"
              "[00:05.00]<00:05.00>la(C5)<00:05.80>(X)\r\n");
    const MelodyRun r = Melody({lyric});
    ASSERT_EQ(r.code, 0) << r.err;
    // The (X) entry at 3.20 s comes out with pitch -128 and runs to the start of the next line at
    // 5000.
    EXPECT_NE(r.out.find("\"duration\":5900"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"start\":1000,\"pitch\":-20,\"end\":1500}"), std::string::npos);
    EXPECT_NE(r.out.find("{\"start\":3200,\"pitch\":-128,\"end\":5000}"), std::string::npos);
    EXPECT_NE(r.out.find("{\"first\":0,\"count\":3,\"start\":1000,\"end\":5000}"),
              std::string::npos);
    EXPECT_NE(r.out.find("{\"first\":4,\"count\":3,\"start\":5000,\"end\":5900}"),
              std::string::npos);

    // --key 2 moves the first note's pitch from -20 to -12. Its times stay the same.
    const MelodyRun up = Melody({lyric, "--key", "2"});
    ASSERT_EQ(up.code, 0);
    EXPECT_NE(up.out.find("{\"start\":1000,\"pitch\":-12,\"end\":1500}"), std::string::npos)
        << up.out;
}

// Each bad input must give its own exit code and message: 3 when the file cannot be read, 4 when
// there is no reference melody, and 2 for usage. Stdout stays empty in every case.
TEST_F(MelodyCommand, ExitCodesForBadInput) {
    const std::string words = Write("words.lrc", "[00:01.00]only words\r\n");
    const std::string rests = Write("rests.lrc", "<00:01.00>a(X)<00:02.00>b(Y)\r\n");
    const std::string good = Write("good.lrc", "<00:01.00>a(A4)\r\n");
    std::string damaged("\xFF\xFF\x01\x03", 4);
    damaged.append(12, '\0');
    damaged.append(5, 'x');  // not whole cipher blocks
    // A container with a header and a body that is not whole cipher blocks must be reported as
    // unreadable, the same as a missing file.
    const std::string container = Write("bad.hlf", damaged);
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{dir_ + "/missing.lrc"}, 3, "cannot read"},
        {{container}, 3, "cannot read"},
        {{words}, 4, "no reference melody"},
        {{rests}, 4, "no reference melody"},
        {{}, 2, "usage"},
        {{good, "--key", "13"}, 2, "--key"},
        {{good, "--key"}, 2, "--key"},
        {{good, "--key", "x"}, 2, "--key"},
        {{good, good}, 2, "unexpected"},
    };
    for (const Case& c : cases) {
        const MelodyRun r = Melody(c.args);
        EXPECT_EQ(r.code, c.code) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Failures must print nothing to stdout, not even partial output.
        EXPECT_EQ(r.out, "");
    }
}
