// The self-update as a user sees it: this build installed into a temporary
// prefix with `cmake --install`, started on a virtual X server against the
// demo catalogue service offering a higher version. The offer comes up a
// few seconds after the main window, names the version and its changes;
// accepting it shows the download's bar filling in the waiting dialog, and
// the new version then runs from the same prefix with the user's data
// untouched. A package whose hash does not match is reported in the window
// and installs nothing. Every process started ends with the test.
//
// With VOKARI_SCREENS_DIR set, the offer, the progress and the About page
// of the new version are saved there as PNG pictures (docs/screens keeps
// them).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "support/ByteFiles.h"
#include "support/GuiEnvironment.h"
#include "support/ProgramWindow.h"
#include "support/TestSupport.h"
#include "support/XwdScreenshot.h"
#include "update/InstalledProgram.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Child;
using testing_support::WindowGeometry;

fs::path WorkDir() {
    static const fs::path dir = testing_support::GuiWorkDir("SelfUpdateGui");
    return dir;
}

const auto* const kGui =
    ::testing::AddGlobalTestEnvironment(new testing_support::GuiEnvironment(WorkDir(), {}));

// Window sizes and places from the skin: the main window, the offer
// ("DialogVersionUpdate") with its "update now" button, the message box,
// the waiting dialog with its progress bar (DialogWaiting/pb_no.png), and
// the About tab of the catalogue browser.
constexpr int kMainWidth = 1024, kMainHeight = 680;
constexpr int kOfferWidth = 480, kOfferHeight = 380;
constexpr int kYesX = 200 + 60, kYesY = 316 + 18;
constexpr int kBoxWidth = 440, kBoxHeight = 240;
constexpr int kWaitingWidth = 360, kWaitingHeight = 90;
constexpr int kBarWidth = 300, kBarHeight = 14, kBarRaise = 6;
constexpr int kAboutTabX = 648 + 30, kAboutTabY = 56 + 8 + 20;
// The offer's title and its list of changes, in the dialog.
constexpr int kTitleTop = 56, kTitleBottom = 96, kListTop = 104, kListBottom = 280;
constexpr int kContentLeft = 24, kContentRight = 456;

constexpr int kLongMs = 300000;

class SelfUpdateGui : public update_test::InstalledProgram {
  protected:
    std::vector<std::string> GuiEnv() const {
        auto env = Env(std::getenv("DISPLAY"));
        env.push_back("GDK_BACKEND=x11");
        env.push_back("VOKARI_UI_BACKEND=");
        return env;
    }
    std::unique_ptr<Child> StartProgram() {
        return std::make_unique<Child>(
            std::vector<std::string>{(Prefix() / "bin" / "Vokari").string()}, GuiEnv());
    }
    static void SaveScreen(const WindowGeometry& w, const std::string& name) {
        const char* dir = std::getenv("VOKARI_SCREENS_DIR");
        if (dir && *dir) {
            EXPECT_TRUE(testing_support::SaveWindowPng(WorkDir(), w, fs::path(dir) / name));
        }
    }
    static testing_support::XwdScreenshot Shot(const WindowGeometry& w) {
        testing_support::XwdScreenshot shot;
        EXPECT_TRUE(shot.Take(WorkDir(), w.id));
        return shot;
    }
    // Pixels of the rectangle that differ clearly from its first pixel: the
    // ink of text drawn on a plain ground.
    static int Ink(const testing_support::XwdScreenshot& shot, int left, int top, int right,
                   int bottom) {
        const std::uint32_t ground = shot.Argb(left, top) & 0xFFFFFF;
        int ink = 0;
        for (int y = top; y < bottom && y < shot.Height(); ++y) {
            for (int x = left; x < right && x < shot.Width(); ++x) {
                if (Distance(shot.Argb(x, y) & 0xFFFFFF, ground) > 96) {
                    ++ink;
                }
            }
        }
        return ink;
    }
    static int Distance(std::uint32_t a, std::uint32_t b) {
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            d += std::abs(static_cast<int>((a >> shift) & 0xFF) -
                          static_cast<int>((b >> shift) & 0xFF));
        }
        return d;
    }
    // The filled length of the waiting dialog's bar: the columns from its
    // left end that differ from its right end (the empty groove).
    static int BarFill(const testing_support::XwdScreenshot& shot) {
        const int left = (kWaitingWidth - kBarWidth) / 2;
        const int y = kWaitingHeight * 2 / 3 - kBarRaise + kBarHeight / 2;
        const std::uint32_t empty = shot.Argb(left + kBarWidth - 3, y) & 0xFFFFFF;
        // Contiguous from the left: the percentage drawn over the bar's
        // middle does not count.
        int x = left + 2;
        while (x < left + kBarWidth - 2 && Distance(shot.Argb(x, y) & 0xFFFFFF, empty) > 60) {
            ++x;
        }
        return x - (left + 2);
    }
    // The user's files are all there as they were (the window adds the
    // catalogue's icons beside them).
    void ExpectKept(const std::map<std::string, std::string>& before) const {
        const auto after = UserData();
        for (const auto& [name, bytes] : before) {
            const auto found = after.find(name);
            EXPECT_TRUE(found != after.end() && found->second == bytes)
                << name << " is not as the user left it";
        }
    }
    static void End(Child& program) {
        if (!program.Wait(0)) {
            program.Kill(SIGTERM);
            if (!program.Wait(30000)) {
                program.Kill(SIGKILL);
                program.Wait(30000);
            }
        }
    }
    // The program's main window and, measured from it, the offer.
    struct Offer {
        WindowGeometry main, dialog;
        double seconds = 0;
    };
    std::optional<Offer> WaitForOffer(Child& program) {
        Offer offer;
        const auto main =
            testing_support::WaitForWindowOf(program.Pid(), kMainWidth, kMainHeight, kLongMs);
        if (!main) {
            ADD_FAILURE() << "no main window\n" << program.Err();
            return std::nullopt;
        }
        const auto opened = std::chrono::steady_clock::now();
        const auto dialog =
            testing_support::WaitForWindowOf(program.Pid(), kOfferWidth, kOfferHeight, 60000);
        if (!dialog) {
            program.Wait(0);
            ADD_FAILURE() << "no offer\n" << program.Err();
            return std::nullopt;
        }
        offer.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
        offer.main = *main;
        offer.dialog = *dialog;
        std::printf("the offer appeared %.2f s after the main window\n", offer.seconds);
        return offer;
    }
};

TEST_F(SelfUpdateGui, AnAcceptedOfferInstallsAndRunsTheNewVersion) {
    const fs::path program = Install();
    ASSERT_FALSE(program.empty());
    auto service = StartService("");
    PutUserData();
    const auto before = UserData();

    auto vokari = StartProgram();
    const auto offer = WaitForOffer(*vokari);
    ASSERT_TRUE(offer);
    EXPECT_GE(offer->seconds, 2.0) << "the offer waits for the window's timer";
    EXPECT_LE(offer->seconds, 10.0);

    // The version and both lines of changes: in the log, and as ink in the
    // dialog's title and list.
    ASSERT_TRUE(testing_support::WaitFor(
        [&] {
            vokari->Wait(0);
            return vokari->Err().find("Update offer:") != std::string::npos;
        },
        30000));
    EXPECT_NE(
        vokari->Err().find("Update offer: New version V 0.40 | Faster start | New demo songs\n"),
        std::string::npos)
        << vokari->Err();
    testing_support::WaitFor([] { return false; }, 500);  // painted
    const auto offered = Shot(offer->dialog);
    EXPECT_GT(Ink(offered, kContentLeft, kTitleTop, kContentRight, kTitleBottom), 100);
    EXPECT_GT(Ink(offered, kContentLeft + 8, kListTop + 8, kContentRight - 8, kListBottom - 8),
              100);
    SaveScreen(offer->dialog, "update-offer.png");

    // Accepted: the waiting dialog's bar fills as the package arrives.
    testing_support::ClickAt(offer->dialog, kYesX, kYesY);
    const auto waiting =
        testing_support::WaitForWindowOf(vokari->Pid(), kWaitingWidth, kWaitingHeight, 60000);
    ASSERT_TRUE(waiting) << vokari->Err();
    int first = -1, later = -1;
    bool saved = false;
    testing_support::WaitFor(
        [&] {
            testing_support::XwdScreenshot shot;
            if (!shot.Take(WorkDir(), waiting->id)) {
                return true;  // the dialog has gone
            }
            const int fill = BarFill(shot);
            if (first < 0 && fill > 0) {
                first = fill;
            } else if (first >= 0 && fill > first) {
                later = fill;
                if (!saved) {
                    SaveScreen(*waiting, "update-progress.png");
                    saved = true;
                }
                return true;
            }
            return false;
        },
        kLongMs);
    std::printf("the bar was filled %d and then %d of %d pixels\n", first, later, kBarWidth);
    EXPECT_GT(first, 0) << "the bar showed the download under way";
    EXPECT_GT(later, first) << "the bar filled further";

    // The package is verified, unpacked and handed to its setup program;
    // the program ends, the setup installs and starts the new version.
    ASSERT_TRUE(vokari->Wait(kLongMs)) << "the program did not end for its setup";
    const fs::path result = VersionFolder() / "InstallResult.txt";
    ASSERT_TRUE(testing_support::WaitFor(
        [&] { return testing_support::ReadFile(result).find("restarted ") != std::string::npos; },
        kLongMs))
        << testing_support::ReadFile(result);
    const std::string report = testing_support::ReadFile(result);
    EXPECT_NE(report.find("installed 0.40 into " + program.string() + "/"), std::string::npos)
        << report;
    EXPECT_EQ(testing_support::ReadFile(program / "VERSION"), "0.40\n");
    const pid_t restarted = std::stoi(report.substr(report.find("restarted ") + 10));

    // The new version's window, its About page naming it.
    const auto main = testing_support::WaitForWindowOf(restarted, kMainWidth, kMainHeight, kLongMs);
    ASSERT_TRUE(main) << "the new version opened no window";
    testing_support::WaitFor([&] { return testing_support::WindowsOf(restarted).size() == 1; },
                             60000);
    testing_support::ClickAt(*main, kAboutTabX, kAboutTabY);
    testing_support::WaitFor([] { return false; }, 1500);
    SaveScreen(*main, "update-about-after-install.png");
    Child check({(Prefix() / "bin" / "vokari-cli").string(), "update", "--check"}, Env());
    ASSERT_EQ(check.Wait(120000), 0) << check.Err();
    EXPECT_EQ(check.Out(), "program 0.40\nserver 0.40\nnewer no\n");
    kill(restarted, SIGTERM);
    if (!testing_support::WaitFor([&] { return kill(restarted, 0) != 0; }, 60000)) {
        kill(restarted, SIGKILL);
    }
    ExpectKept(before);
}

TEST_F(SelfUpdateGui, AWrongHashIsShownAndInstallsNothing) {
    const fs::path program = Install();
    ASSERT_FALSE(program.empty());
    auto service = StartService("wronghash");
    PutUserData();
    const auto before = UserData();

    auto vokari = StartProgram();
    const auto offer = WaitForOffer(*vokari);
    ASSERT_TRUE(offer);
    testing_support::ClickAt(offer->dialog, kYesX, kYesY);

    // The message box stays up with the hash message.
    const auto box =
        testing_support::WaitForWindowOf(vokari->Pid(), kBoxWidth, kBoxHeight, kLongMs);
    ASSERT_TRUE(box) << "no message box\n" << vokari->Err();
    testing_support::WaitFor([] { return false; }, 1500);
    EXPECT_TRUE(
        testing_support::WaitForWindowOf(vokari->Pid(), kBoxWidth, kBoxHeight, 1000).has_value())
        << "the message box closed by itself";
    vokari->Wait(0);
    EXPECT_NE(vokari->Err().find(
                  "Failure 6 shown: The downloaded file is damaged. Please download it again.\n"),
              std::string::npos)
        << vokari->Err();
    const auto shot = Shot(*box);
    EXPECT_GT(Ink(shot, 24, 60, 416, 172), 100) << "the box holds a message";
    SaveScreen(*box, "update-hash-error.png");

    EXPECT_TRUE(fs::is_empty(VersionFolder())) << "the package is deleted, nothing unpacked";
    EXPECT_EQ(testing_support::ReadFile(program / "VERSION"), "0.38\n");
    ExpectKept(before);
    End(*vokari);
    EXPECT_EQ(testing_support::ReadFile(DataFolder() / "setting.ini").find("LastDownloadVersion=0"),
              std::string::npos);
}

// A server that never answers does not hold the window back: the version
// check waits for it in the background (the transfer itself gives up only
// after about 30 s), and nothing is offered.
TEST_F(SelfUpdateGui, ASilentServerDoesNotHoldTheWindowBack) {
    ASSERT_FALSE(Install().empty());
    auto service = StartService("stall");
    const auto started = std::chrono::steady_clock::now();
    auto vokari = StartProgram();
    const auto main =
        testing_support::WaitForWindowOf(vokari->Pid(), kMainWidth, kMainHeight, 120000);
    ASSERT_TRUE(main) << vokari->Err();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("the main window appeared %.2f s after the start\n", seconds);
    EXPECT_LT(seconds, 25.0) << "the start waited for the silent server";
    EXPECT_FALSE(testing_support::WaitForWindowOf(vokari->Pid(), kOfferWidth, kOfferHeight, 8000))
        << "nothing is offered without an answer";
    End(*vokari);
}

}  // namespace
