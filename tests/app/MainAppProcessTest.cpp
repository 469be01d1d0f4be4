// The application object across real processes: the built Vokari program
// and a host process running the same application object over recording
// stand-ins (its main window waits for other instances).
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <filesystem>

#include "app/DriverFolder.h"
#include "support/TestSupport.h"

namespace {

using fs_path = std::filesystem::path;
using testing_support::Child;
using testing_support::Exists;
using testing_support::FakeOpener;
using testing_support::TempDir;

const std::string kVokari = std::string(VOKARI_BIN_DIR) + "/Vokari";
const std::string kHost = APP_INSTANCE_HOST_PATH;

// Under this a run did not wait for the installer delay; not a speed goal.
constexpr double kWithoutWaitingMs = 1900;

class MainAppProcessTest : public ::testing::Test {
  protected:
    std::vector<std::string> Env() const {
        return {"XDG_DATA_HOME=" + data_.Path().string(),
                "XDG_RUNTIME_DIR=" + runtime_.Path().string(),
                "XDG_CONFIG_HOME=" + config_.Path().string(), "TZ=CST-8", "LC_ALL=en_US.UTF-8",
                // Windows on the headless backend: these tests need no display.
                "VOKARI_UI_BACKEND=headless"};
    }
    // The environment of a desktop session without a usable display.
    std::vector<std::string> EnvWithDisplay(const std::string& display) const {
        std::vector<std::string> env = Env();
        env.back() = "VOKARI_UI_BACKEND=";
        env.push_back("DISPLAY=" + display);
        return env;
    }

    // Asks a running program to end the way a desktop user would from a
    // terminal ("Vokari /q"), again until it has its main window up to
    // hear it; false when it does not end.
    bool EndWithQuietRun(Child& running) {
        // Once the running one holds the instance lock, a quiet run only
        // notifies it.
        if (!testing_support::WaitFor(
                [&] { return Exists(runtime_.File("vokari/Vokari.sock")); })) {
            return false;
        }
        return testing_support::WaitFor([&] {
            Child quiet({kVokari, "/q"}, Env());
            quiet.Wait();
            return running.Wait(200).has_value();
        });
    }
    std::string DataFolder() const { return data_.Path().string() + "/Vokari/"; }
    std::string SettingsFile() const { return DataFolder() + "setting.ini"; }

    std::unique_ptr<Child> StartHost(std::vector<std::string> args = {}) {
        args.insert(args.begin(), {kHost, program_.Path()});
        auto host = std::make_unique<Child>(args, Env());
        EXPECT_TRUE(host->WaitForOutput("RunMainWindow")) << host->Out() << host->Err();
        return host;
    }

    // The program and its language files in a folder without Driver/.
    std::string CopyWithoutDriver() {
        const std::filesystem::path bin(VOKARI_BIN_DIR);
        std::filesystem::copy_file(bin / "Vokari", bare_.File("Vokari"));
        std::filesystem::copy(bin / "lang", bare_.File("lang"),
                              std::filesystem::copy_options::recursive);
        return bare_.File("Vokari");
    }

    TempDir data_;
    TempDir runtime_;
    TempDir config_;  // the sound-card layer's registry and state files
    TempDir bare_;
    DriverFolder program_;
};

TEST_F(MainAppProcessTest, QuietRunWithoutAnInstanceEndsAtOnce) {
    Child vokari({kVokari, "/q"}, Env());
    ASSERT_EQ(vokari.Wait(), 0) << vokari.Err();
    EXPECT_LT(vokari.ElapsedMs(), kWithoutWaitingMs);
    EXPECT_TRUE(std::filesystem::is_directory(DataFolder()));
    EXPECT_FALSE(Exists(SettingsFile()));
    EXPECT_EQ(vokari.Out(), "");
}

TEST_F(MainAppProcessTest, PlainStartRunsTheMainWindowAndWritesTheSettingsAtTheEnd) {
    // With its language files and the sound-card layer beside it, the
    // program passes the dictionary and the driver steps, resets the
    // catalogue cache of a first run and runs its main window until a quiet
    // run ends it; the settings it created are written then.
    Child vokari({kVokari}, Env());
    ASSERT_TRUE(EndWithQuietRun(vokari)) << vokari.Err();
    ASSERT_EQ(vokari.Wait(), 0);
    EXPECT_EQ(vokari.Err().find("Failed to find language resource!"), std::string::npos)
        << vokari.Err();
    EXPECT_EQ(vokari.Err().find("sound card driver"), std::string::npos) << vokari.Err();
    EXPECT_EQ(vokari.Err().find("main window is not part"), std::string::npos) << vokari.Err();
    const std::string settings = testing_support::ReadBytes(SettingsFile());
    EXPECT_NE(settings.find("[Setting]\r\nMultiLanguage=en-US\r\nSkin=Vokari\r\n"),
              std::string::npos)
        << settings;
    EXPECT_NE(settings.find("LastWebSyncTime="), std::string::npos);
    EXPECT_EQ(settings.find("LastWebSyncTime=1970-0-1 8:0:0\r\n"), std::string::npos)
        << "the cache reset of a first run records its time";
}

TEST_F(MainAppProcessTest, WithoutADisplayTheProgramSaysSoInOneLineAndEndsWithOne) {
    struct Case {
        const char* display;
        const char* says;
    };
    const Case cases[] = {
        {"", "Vokari: no display to open the window on (DISPLAY is not set).\n"},
        {":4093", "Vokari: cannot open the display \":4093\".\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        Child vokari({kVokari}, EnvWithDisplay(c.display));
        ASSERT_EQ(vokari.Wait(), 1);
        EXPECT_EQ(vokari.Err(), c.says);
        EXPECT_EQ(vokari.Out(), "");
        EXPECT_FALSE(Exists(SettingsFile())) << "it ends before the settings";
    }
}

TEST_F(MainAppProcessTest, WithoutADisplayASecondStartStillHandsOverItsFlags) {
    auto first = StartHost();
    Child second({kVokari}, EnvWithDisplay(""));
    ASSERT_EQ(second.Wait(), 0) << second.Err();
    EXPECT_EQ(second.Err(), "");
    EXPECT_TRUE(first->WaitForOutput("activated 0\n"));
    Child quiet({kVokari, "/q"}, Env());
    ASSERT_EQ(quiet.Wait(), 0);
    ASSERT_EQ(first->Wait(), 0);
}

TEST_F(MainAppProcessTest, WithoutTheDriverTheProgramEndsAtTheDriverStep) {
    const std::string copy = CopyWithoutDriver();
    Child vokari({copy}, Env());
    ASSERT_EQ(vokari.Wait(), 0);
    EXPECT_NE(vokari.Err().find("The sound card driver is not installed. Please install the "
                                "driver first. (Vokari cannot start."),
              std::string::npos)
        << vokari.Err();
    const std::string settings = testing_support::ReadBytes(SettingsFile());
    EXPECT_NE(settings.find("LastWebSyncTime=1970-0-1 8:0:0\r\n"), std::string::npos)
        << "the driver step comes before the cache reset";
}

TEST_F(MainAppProcessTest, TerminationSignalEndsAStartUpMessageBoxAndTheProgram) {
    const fs_path skin = fs_path(VOKARI_BIN_DIR) / "Skin";
    if (!Exists((skin / "Vokari/DialogMessageBox.cml").string())) {
        GTEST_SKIP() << "the skin has no message box document yet";
    }
    // The driver message as a skinned box (on the headless backend, where
    // nobody answers it) until the signal comes.
    const std::string copy = CopyWithoutDriver();
    std::filesystem::copy(skin, bare_.File("Skin"), std::filesystem::copy_options::recursive);
    Child vokari({copy}, Env());
    ASSERT_TRUE(
        testing_support::WaitFor([&] { return Exists(runtime_.File("vokari/Vokari.sock")); }));
    EXPECT_FALSE(vokari.Wait(1000).has_value()) << "the message box waits for an answer";
    vokari.Kill(SIGTERM);
    ASSERT_EQ(vokari.Wait(30000), 0) << vokari.Err();
    EXPECT_TRUE(Exists(SettingsFile()));
}

TEST_F(MainAppProcessTest, DictionaryStepUsesTheConfiguredCultureElseEnglish) {
    struct Case {
        const char* culture;
        const char* installDriver;
    };
    const Case cases[] = {
        {"zh-CN", "未安装声卡驱动程序，请先安装驱动程序。"},
        {"zh-TW", "未安裝音效卡驅動程式，請先安裝驅動程式。"},
        {"fr-FR", "The sound card driver is not installed. Please install the driver first."},
    };
    const std::string copy = CopyWithoutDriver();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.culture);
        std::filesystem::create_directories(DataFolder());
        testing_support::WriteBytes(
            SettingsFile(), std::string("[Setting]\r\nMultiLanguage=") + c.culture + "\r\n");
        Child vokari({copy}, Env());
        ASSERT_EQ(vokari.Wait(), 0);
        EXPECT_NE(vokari.Err().find(c.installDriver), std::string::npos) << vokari.Err();
        EXPECT_EQ(vokari.Err().find("Failed to find language resource!"), std::string::npos);
    }
}

TEST_F(MainAppProcessTest, ProgramWithoutLanguageFilesEndsAtTheDictionaryStep) {
    // The same program in a folder of its own, without "lang/".
    TempDir bare;
    const std::string copy = bare.File("Vokari");
    std::filesystem::copy_file(kVokari, copy);
    Child vokari({copy}, Env());
    ASSERT_EQ(vokari.Wait(), 0);
    EXPECT_NE(vokari.Err().find("Failed to find language resource!"), std::string::npos)
        << vokari.Err();
    EXPECT_EQ(vokari.Err().find("sound card driver"), std::string::npos);
    EXPECT_TRUE(Exists(SettingsFile()));
}

TEST_F(MainAppProcessTest, InstallerIsOpenedAfterTwoSeconds) {
    FakeOpener opener;
    const std::string installer = data_.File("setup dir/Setup.run");
    std::vector<std::string> env = Env();
    env.push_back("PATH=" + opener.Folder());
    Child vokari({kVokari, "/q", "/i", installer}, env);
    ASSERT_EQ(vokari.Wait(), 0);
    EXPECT_GE(vokari.ElapsedMs(), 1990);
    ASSERT_TRUE(testing_support::WaitFor([&] { return !opener.Opened().empty(); }));
    EXPECT_EQ(opener.Opened(), installer + "\n");
    EXPECT_FALSE(Exists(SettingsFile()));
}

TEST_F(MainAppProcessTest, SecondInstanceNotifiesTheFirstAndQuietRunEndsIt) {
    auto first = StartHost();
    ASSERT_TRUE(first->Started());

    // A second start hands its flags over and ends without touching the
    // settings (the first instance writes them only when it ends).
    Child second({kVokari, "/h"}, Env());
    ASSERT_EQ(second.Wait(), 0);
    EXPECT_TRUE(first->WaitForOutput("activated 0\n"));
    EXPECT_FALSE(Exists(SettingsFile()));

    Child quiet({kVokari, "/q"}, Env());
    ASSERT_EQ(quiet.Wait(), 0);
    EXPECT_TRUE(first->WaitForOutput("activated 8\nexit command\n"));
    ASSERT_EQ(first->Wait(), 0) << first->Err();
    EXPECT_NE(first->Out().find("KaraokeSystemShutdown\n"), std::string::npos);
    EXPECT_TRUE(Exists(SettingsFile()));
}

TEST_F(MainAppProcessTest, CrashedInstanceDoesNotBlockTheNextStart) {
    {
        auto crashed = StartHost();
        crashed->Kill(SIGKILL);
        EXPECT_EQ(crashed->Wait(), -SIGKILL);
    }
    EXPECT_TRUE(Exists(runtime_.File("vokari/Vokari.sock")));  // left behind

    auto next = StartHost();
    EXPECT_NE(next->Out().find("RunMainWindow"), std::string::npos);
    Child quiet({kVokari, "/q"}, Env());
    ASSERT_EQ(quiet.Wait(), 0);
    ASSERT_EQ(next->Wait(), 0);
    EXPECT_NE(next->Out().find("exit command"), std::string::npos);
}

}  // namespace
