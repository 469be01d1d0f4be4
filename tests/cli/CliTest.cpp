// Runs the built vokari-cli.
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

using testing_support::Child;

// Full path of the program under test, built from the VOKARI_BIN_DIR macro, so the tests run the
// built binary rather than one found on the search path.
const std::string kCli = std::string(VOKARI_BIN_DIR) + "/vokari-cli";

// Exit status and both output streams of one run, compared whole or searched by the tests below.
struct CliRun {
    int code;
    std::string out;
    std::string err;
};

// The program path is put in front as the first argument. When Wait gives no exit code, the result
// carries -1000, which no expectation here accepts.
CliRun RunCli(std::vector<std::string> args) {
    args.insert(args.begin(), kCli);
    Child child(args);
    const std::optional<int> code = child.Wait();
    return {code.value_or(-1000), child.Out(), child.Err()};
}

// Both help spellings must print the usage to stdout, exit 0 and leave stderr empty.
TEST(Cli, HelpAndVersionSucceedOnStdout) {
    for (const char* help : {"--help", "-h"}) {
        const CliRun r = RunCli({help});
        EXPECT_EQ(r.code, 0) << help;
        EXPECT_NE(r.out.find("usage: vokari-cli"), std::string::npos) << help;
        EXPECT_NE(r.out.find("--version"), std::string::npos) << help;
        EXPECT_EQ(r.err, "") << help;
    }
    const CliRun v = RunCli({"--version"});
    EXPECT_EQ(v.code, 0);
    EXPECT_EQ(v.out, "vokari-cli " VOKARI_TEST_VERSION "\n");
    EXPECT_EQ(v.err, "");
}

TEST(Cli, BadCommandLinesGiveUsageAndExitCodeTwo) {
    // The cases are no arguments, an unknown option, an unknown command, and --version or --help
    // followed by something more. Each must exit 2 with the usage on stderr and nothing on stdout.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"--bogus"}, {"no-such-command"}, {"--version", "extra"}, {"--help", "extra"}};
    for (const auto& args : cases) {
        const CliRun r = RunCli(args);
        const std::string shown = args.empty() ? "(none)" : args.front();
        EXPECT_EQ(r.code, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_NE(r.err.find("usage"), std::string::npos) << shown;
    }
    // The message must also name the offending word, both for an option and for a command.
    EXPECT_NE(RunCli({"--bogus"}).err.find("unknown option '--bogus'"), std::string::npos);
    EXPECT_NE(RunCli({"frobnicate"}).err.find("unknown command 'frobnicate'"), std::string::npos);
}

}  // namespace
