// The program's start-up step "a pending update", in the built program: a
// package downloaded earlier that is newer than the program is installed
// after the prompt, its setup program is told where the program lives and
// which process to wait for, and the program ends before its main window.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/ByteFiles.h"
#include "support/TestSupport.h"
#include "support/WatchedProcess.h"
#include "update/ZipBuilder.h"

namespace fs = std::filesystem;
using testing_support::Child;
using testing_support::TempDir;

namespace {

TEST(PendingUpdateStart, ThePackageIsInstalledBeforeTheMainWindow) {
    TempDir data, runtime, config, work;
    const fs::path folder = data.Path() / "Vokari";
    fs::create_directories(folder / "Version");
    testing_support::WriteText(folder / "setting.ini",
                               "[Setting]\r\nMultiLanguage=en-US\r\nLastDownloadVersion=0.40\r\n");
    // No catalogue answers: the downloaded package is the newest known.
    testing_support::WriteText(folder / "catalogue.ini",
                               "[Servers]\nCatalogue=http://127.0.0.1:1\n");
    const fs::path ran = work.Path() / "ran";
    const std::string setup = "#!/bin/sh\ncat \"$(dirname \"$0\")/InstallTarget.txt\" >'" +
                              ran.string() + ".tmp'; mv '" + ran.string() + ".tmp' '" +
                              ran.string() + "'\n";
    testing_support::WriteBytes(
        folder / "Version" / "Norvane_Karaoke_Setup.zip",
        update_test::ZipBytes(work.Path() / "zip",
                              {{"Norvane_Karaoke_Setup.exe", setup, 0100755}}));

    // The program without its skin: the start-up's questions then go to
    // the plain channel, which answers at once, instead of a dialog.
    const fs::path program = work.Path() / "program";
    const fs::path bin(VOKARI_BIN_DIR);
    fs::create_directories(program);
    for (const char* item : {"Vokari", "VERSION", "lang", "Driver"}) {
        fs::copy(bin / item, program / item, fs::copy_options::recursive);
    }
    Child vokari({(program / "Vokari").string()}, {"XDG_DATA_HOME=" + data.Path().string(),
                                                   "XDG_RUNTIME_DIR=" + runtime.Path().string(),
                                                   "XDG_CONFIG_HOME=" + config.Path().string(),
                                                   "VOKARI_UI_BACKEND=headless", "LC_ALL=C.UTF-8"});
    ASSERT_EQ(vokari.Wait(120000), 0) << vokari.Err();
    EXPECT_NE(vokari.Err().find("The new version has been downloaded. Install it now?"),
              std::string::npos)
        << vokari.Err();
    EXPECT_EQ(vokari.Err().find("main window"), std::string::npos)
        << "the program ends before its main window: " << vokari.Err();
    ASSERT_TRUE(testing_support::WaitFor([&] { return fs::exists(ran); }, 30000));
    EXPECT_EQ(testing_support::ReadFile(ran),
              "folder=" + program.string() + "/\npid=" + std::to_string(vokari.Pid()) + "\n");
    EXPECT_NE(testing_support::ReadFile(folder / "setting.ini").find("AutoUpdate=1\r\n"),
              std::string::npos);
}

}  // namespace
