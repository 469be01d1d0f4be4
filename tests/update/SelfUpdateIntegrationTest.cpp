// The whole self-update road on loopback: the program installed into a
// temporary prefix with `cmake --install`, the demo catalogue service
// offering a package made from this build with a higher version, the
// installed vokari-cli accepting it, the setup program replacing the
// program folder and starting the program again; and the failures.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "support/ByteFiles.h"
#include "support/TestSupport.h"
#include "support/WatchedProcess.h"
#include "update/InstalledProgram.h"

namespace fs = std::filesystem;
using testing_support::Child;

namespace {

const fs::path kBin = VOKARI_BIN_DIR;

using SelfUpdateTest = update_test::InstalledProgram;

TEST_F(SelfUpdateTest, AnAcceptedUpdateReplacesTheInstalledProgramAndRestartsIt) {
    const fs::path program = Install();
    ASSERT_FALSE(program.empty());
    ASSERT_EQ(testing_support::ReadFile(program / "VERSION"), "0.38\n");
    auto service = StartService("");
    PutUserData();
    const auto before = UserData();

    Child cli({(Prefix() / "bin" / "vokari-cli").string(), "update", "--yes"}, Env());
    const auto code = cli.Wait(300000);
    ASSERT_EQ(code, 0) << cli.Out() << cli.Err();
    EXPECT_NE(cli.Out().find("New version V 0.40"), std::string::npos) << cli.Out();
    EXPECT_NE(cli.Out().find("  Faster start\n  New demo songs\n"), std::string::npos);
    EXPECT_NE(cli.Out().find("Downloading the new version"), std::string::npos);
    EXPECT_NE(cli.Out().find("50%"), std::string::npos) << "the progress rises";
    EXPECT_NE(cli.Out().find("setup started"), std::string::npos);

    // The setup program waits for vokari-cli, installs, starts the program.
    const fs::path result = VersionFolder() / "InstallResult.txt";
    ASSERT_TRUE(testing_support::WaitFor(
        [&] { return testing_support::ReadFile(result).find("restarted ") != std::string::npos; },
        180000))
        << testing_support::ReadFile(result);
    const std::string report = testing_support::ReadFile(result);
    EXPECT_NE(report.find("installed 0.40 into " + program.string() + "/"), std::string::npos)
        << report;
    const pid_t restarted = std::stoi(report.substr(report.find("restarted ") + 10));
    // The restarted program runs its start-up (no display here) and ends.
    if (!testing_support::WaitFor([&] { return kill(restarted, 0) != 0; }, 60000)) {
        kill(restarted, SIGKILL);
        ADD_FAILURE() << "the restarted program did not end";
    }

    // B now runs from the same prefix: its folder says 0.40 and its
    // programs are this build's.
    EXPECT_EQ(testing_support::ReadFile(program / "VERSION"), "0.40\n");
    EXPECT_EQ(fs::file_size(program / "Vokari"), fs::file_size(kBin / "Vokari"));
    EXPECT_TRUE(fs::exists(program / "Driver" / "libMendra.so"));
    EXPECT_TRUE(fs::exists(program / "vokari-demo-catalogue")) << "a tool the package lacks stays";
    Child check({(Prefix() / "bin" / "vokari-cli").string(), "update", "--check"}, Env());
    ASSERT_EQ(check.Wait(60000), 0) << check.Err();
    EXPECT_EQ(check.Out(), "program 0.40\nserver 0.40\nnewer no\n");
    EXPECT_EQ(UserData(), before) << "the user's data folder is not touched";
    for (const auto& e : fs::directory_iterator(program.parent_path())) {
        EXPECT_EQ(e.path().filename().string().rfind(".vokari-", 0), std::string::npos)
            << "left behind: " << e.path();
    }
}

TEST_F(SelfUpdateTest, AWrongHashInstallsNothing) {
    const fs::path program = Install();
    ASSERT_FALSE(program.empty());
    auto service = StartService("wronghash");
    PutUserData();
    const auto before = UserData();

    Child cli({(Prefix() / "bin" / "vokari-cli").string(), "update", "--yes"}, Env());
    ASSERT_EQ(cli.Wait(300000), 1) << cli.Out() << cli.Err();
    EXPECT_NE(cli.Err().find("The downloaded file is damaged. Please download it again."),
              std::string::npos)
        << cli.Err();
    EXPECT_NE(cli.Out().find("download failed with result 6"), std::string::npos) << cli.Out();
    EXPECT_TRUE(fs::is_empty(VersionFolder())) << "the package is deleted, nothing unpacked";
    EXPECT_EQ(testing_support::ReadFile(program / "VERSION"), "0.38\n");
    EXPECT_EQ(testing_support::ReadFile(DataFolder() / "setting.ini").find("LastDownloadVersion=0"),
              std::string::npos);
    EXPECT_EQ(UserData(), before);
}

// A version answer kept from an earlier run never hides the version the
// service offers now.
TEST_F(SelfUpdateTest, AKeptVersionAnswerDoesNotHideTheNewest) {
    auto service = StartService("");
    fs::create_directories(DataFolder() / "list");
    testing_support::WriteText(DataFolder() / "list" / "checkversion.jsn",
                               R"({"current_version":"0.38","content":"","app_url":"",)"
                               R"("force":0,"file_hash":""})");
    Child check({(kBin / "vokari-cli").string(), "update", "--check"}, Env());
    ASSERT_EQ(check.Wait(60000), 0) << check.Err();
    EXPECT_EQ(check.Out(), "program 0.38\nserver 0.40\nnewer yes\n");
}

// A service that refuses or never answers offers nothing and leaves
// nothing behind; a silent one is given up on after the transfer's
// time-outs, not after the version request's 200 s.
class FailingServiceTest : public SelfUpdateTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(FailingServiceTest, OffersNothing) {
    auto service = StartService(GetParam());
    Child cli({(kBin / "vokari-cli").string(), "update", "--yes"}, Env());
    ASSERT_EQ(cli.Wait(150000), 1) << cli.Out() << cli.Err();
    EXPECT_NE(cli.Out().find("no version answer"), std::string::npos) << cli.Out();
    EXPECT_TRUE(fs::is_empty(VersionFolder()));
}

INSTANTIATE_TEST_SUITE_P(Modes, FailingServiceTest, ::testing::Values("refuse", "stall"));

}  // namespace
