// The setup program of an update package (a shell script) on fixture
// folders: it waits for the program to end, swaps the program folder, says
// what it did and starts the program again; where it may not write, or
// where the named folder is not a program folder, it changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/ByteFiles.h"
#include "support/TestSupport.h"
#include "support/WatchedProcess.h"

namespace fs = std::filesystem;
using testing_support::Child;

namespace {

// The script runs straight from the source tree; SetUp copies it next to each fixture package
// under the name the program gives its setup program.
const fs::path kScript = fs::path(VOKARI_SOURCE_DIR) / "src/update/setup/vokari-setup.sh";

// Each test gets its own tree: an installed program folder at prefix/lib/vokari (0.38, plus
// old-only, a file only the old version has) and an unpacked package at data/Version/Vokari (0.40,
// with a Driver library), with the script beside the package.
class SetupScriptTest : public ::testing::Test {
  protected:
    // Folders come first, then the files in them, then the script, so every write lands in a
    // folder that exists.
    void SetUp() override {
        // A folder others may enter, for the run as another user.
        root_ = fs::temp_directory_path() /
                ("vokari-setup-test-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id and test name may have left when its
        // TearDown did not run.
        fs::remove_all(root_);
        fs::create_directories(Program());
        fs::create_directories(Version() / "Vokari" / "Driver");
        // Set after creation, because create_directories applies the process umask.
        fs::permissions(root_, fs::perms::all);
        // The old and the new program write different words to root_/ran, so Ran() tells which one
        // the script started.
        MakeProgram(Program() / "Vokari", "old");
        testing_support::WriteText(Program() / "VERSION", "0.38\n");
        testing_support::WriteText(Program() / "old-only", "x");
        MakeProgram(Version() / "Vokari" / "Vokari", "new");
        testing_support::WriteText(Version() / "Vokari" / "VERSION", "0.40\n");
        testing_support::WriteText(Version() / "Vokari" / "Driver" / "libMendra.so", "lib");
        fs::copy_file(kScript, Setup());
        // Mode 0755: the script stays runnable by the other user in the unwritable-folder test,
        // while only the owner may change it.
        fs::permissions(Setup(), fs::perms::owner_all | fs::perms::group_exec |
                                     fs::perms::group_read | fs::perms::others_exec |
                                     fs::perms::others_read);
    }
    void TearDown() override { fs::remove_all(root_); }
    // A "program" that records which one ran.
    void MakeProgram(const fs::path& path, const std::string& name) {
        testing_support::WriteText(
            path, "#!/bin/sh\necho " + name + " >'" + (root_ / "ran").string() + "'\n");
        // Runnable by any user, so the restart also works when the script runs under another
        // identity.
        fs::permissions(path, fs::perms::all);
    }
    // These paths build on root_, so they are valid only after SetUp has set it.
    fs::path Program() const { return root_ / "prefix" / "lib" / "vokari"; }
    fs::path Version() const { return root_ / "data" / "Version"; }
    fs::path Setup() const { return Version() / "Norvane_Karaoke_Setup.exe"; }
    std::string Result() const {
        return testing_support::ReadFile(Version() / "InstallResult.txt");
    }
    std::string Ran() const { return testing_support::ReadFile(root_ / "ran"); }
    // Writes the handover file the script reads: "folder=<path>\npid=<pid>\n". The refusal tests
    // pass pid 0, since no process needs waiting for.
    void Target(const std::string& folder, int pid) {
        testing_support::WriteText(Version() / "InstallTarget.txt",
                                   "folder=" + folder + "\npid=" + std::to_string(pid) + "\n");
    }

    // Set in SetUp, removed with everything under it in TearDown.
    fs::path root_;
};

TEST_F(SetupScriptTest, WaitsForTheProgramThenUpdatesTheFolderAndRestartsIt) {
    // A sleeping process plays the running program the script must wait for.
    Child program({"/bin/sleep", "60"});
    Target(Program().string() + "/", program.Pid());
    Child setup({Setup().string()});
    // During this half second the script must neither end nor touch the folder.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(setup.Wait(0)) << "it must wait for the program";
    EXPECT_EQ(testing_support::ReadFile(Program() / "VERSION"), "0.38\n");
    program.Kill(SIGTERM);
    // Waiting reaps the sleep, so its process id is really gone while the setup program watches
    // it.
    program.Wait();
    ASSERT_EQ(setup.Wait(30000), 0) << setup.Err();
    EXPECT_EQ(testing_support::ReadFile(Program() / "VERSION"), "0.40\n");
    EXPECT_EQ(testing_support::ReadFile(Program() / "Driver" / "libMendra.so"), "lib");
    EXPECT_EQ(testing_support::ReadFile(Program() / "old-only"), "x")
        << "files the package does not carry stay";
    // The script starts the new program, which may write its mark only after the script has ended,
    // so the test polls for up to 10 s.
    EXPECT_TRUE(testing_support::WaitFor([&] { return Ran() == "new\n"; }, 10000));
    const std::string result = Result();
    // rfind at 0 checks that the report begins with this text; the restarted process id follows
    // "restarted ".
    EXPECT_EQ(result.rfind("installed 0.40 into " + Program().string() + "/\nrestarted ", 0), 0u)
        << result;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Program().parent_path())) {
        left.push_back(e.path().filename().string());
    }
    // Only "vokari" is left in prefix/lib: no temporary or backup folder stays beside the swapped
    // one.
    EXPECT_EQ(left, std::vector<std::string>{"vokari"});
}

// Folders the setup program must not replace: it says why and leaves them.
struct RefusedCase {
    // Also the case's test name, through the generator at the instantiation.
    const char* what;
    const char* folder;  // relative to the test folder; "" for none given
    // Text expected in the report after "not installed: ".
    const char* reason;
};

class RefusedFolderTest : public SetupScriptTest,
                          public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFolderTest, ChangesNothing) {
    // An empty folder field leaves "folder=" with nothing after it; the other cases name a path
    // with no trailing slash.
    const std::string folder =
        *GetParam().folder == '\0' ? "" : (root_ / GetParam().folder).string();
    Target(folder, 0);
    Child setup({Setup().string()});
    // Exit code 1 marks every refusal in these tests.
    EXPECT_EQ(setup.Wait(30000), 1);
    EXPECT_EQ(Result().rfind("not installed: ", 0), 0u) << Result();
    EXPECT_NE(Result().find(GetParam().reason), std::string::npos) << Result();
    EXPECT_EQ(testing_support::ReadFile(Program() / "VERSION"), "0.38\n");
    // The old version and the file only the old folder has show that nothing was swapped.
    EXPECT_TRUE(fs::exists(Program() / "old-only"));
}

// Case names come from `what`, so they must hold only letters, digits and underscores to be valid
// test names.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedFolderTest,
                         ::testing::Values(RefusedCase{"none", "", "no program folder was named"},
                                           RefusedCase{"not_a_program_folder", "prefix/lib",
                                                       "does not hold the program"},
                                           RefusedCase{"missing", "prefix/lib/other",
                                                       "does not hold the program"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(SetupScriptTest, APackageWithoutAProgramFolderChangesNothing) {
    // Only the script and the target file remain in Version: the package holds no program folder.
    fs::remove_all(Version() / "Vokari");
    Target(Program().string() + "/", 0);
    Child setup({Setup().string()});
    EXPECT_EQ(setup.Wait(30000), 1);
    EXPECT_NE(Result().find("not installed: the package holds no program folder"),
              std::string::npos);
    EXPECT_EQ(testing_support::ReadFile(Program() / "VERSION"), "0.38\n");
    // Even when it refuses, the script starts the old program again.
    EXPECT_TRUE(testing_support::WaitFor([&] { return Ran() == "old\n"; }, 10000))
        << "the program comes back";
}

// A folder the Debian package installed belongs to the package manager,
// even for root, who could write it: a stand-in dpkg-query says which
// package owns the program.
TEST_F(SetupScriptTest, AFolderASystemPackageOwnsIsLeftAsItWas) {
    const fs::path tools = root_ / "tools";
    fs::create_directories(tools);
    // This dpkg-query answers only "-S <program>/Vokari", printing "vokari: <path>" with exit 0;
    // any other query exits 1.
    testing_support::WriteText(tools / "dpkg-query",
                               "#!/bin/sh\n[ \"$1\" = -S ] && [ \"$2\" = '" +
                                   (Program() / "Vokari").string() +
                                   "' ] && echo \"vokari: $2\" && exit 0\nexit 1\n");
    fs::permissions(tools / "dpkg-query", fs::perms::all);
    Target(Program().string() + "/", 0);
    // tools comes first on PATH, so the script finds this dpkg-query before any on the system.
    Child setup({Setup().string()},
                {"PATH=" + tools.string() + ":" + std::string(std::getenv("PATH"))});
    EXPECT_EQ(setup.Wait(30000), 1) << setup.Err();
    EXPECT_NE(Result().find("not installed: " + Program().string() +
                            "/ belongs to the package vokari; update it with the system's "
                            "package manager"),
              std::string::npos)
        << Result();
    EXPECT_EQ(testing_support::ReadFile(Program() / "VERSION"), "0.38\n");
    EXPECT_TRUE(fs::exists(Program() / "old-only"));
    EXPECT_TRUE(testing_support::WaitFor([&] { return Ran() == "old\n"; }, 10000))
        << "the program comes back";
}

// Run as a user who may not write the program's prefix (root may write
// anywhere, so the test takes another user's identity for the run).
TEST_F(SetupScriptTest, AFolderTheUserMayNotWriteIsLeftAsItWas) {
    // Only root can take another user's identity, and setpriv is the tool used for it.
    if (getuid() != 0 || !fs::exists("/usr/bin/setpriv")) {
        GTEST_SKIP() << "needs root and setpriv to run as another user";
    }
    Target(Program().string() + "/", 0);
    // The package and data folders stay open to all, so the other user can still write
    // InstallResult.txt.
    fs::permissions(Version(), fs::perms::all);  // for the result file
    fs::permissions(root_ / "data", fs::perms::all);
    // prefix and prefix/lib become 0755: the other user may enter and read them but not create or
    // rename entries in them.
    fs::permissions(root_ / "prefix", fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
    fs::permissions(Program().parent_path(), fs::perms::owner_all | fs::perms::group_read |
                                                 fs::perms::group_exec | fs::perms::others_read |
                                                 fs::perms::others_exec);
    fs::permissions(root_, fs::perms::all);
    // The script runs with a changed real and effective uid and gid and no supplementary groups,
    // so group rights on the folders cannot grant it write access.
    Child setup(
        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", Setup().string()});
    EXPECT_EQ(setup.Wait(30000), 1) << setup.Err();
    EXPECT_NE(Result().find("not installed: " + Program().string() + "/ is not writable"),
              std::string::npos)
        << Result();
    EXPECT_EQ(testing_support::ReadFile(Program() / "VERSION"), "0.38\n");
    EXPECT_TRUE(fs::exists(Program() / "old-only"));
    EXPECT_TRUE(testing_support::WaitFor([&] { return Ran() == "old\n"; }, 10000))
        << "the program comes back";
}

}  // namespace
