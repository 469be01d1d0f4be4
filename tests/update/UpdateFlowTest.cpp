// The self-update's decisions with windows replaced by recorders: the
// offer (forced or asked), the main window's timer, the start-up check,
// and the pieces the windows and the setup program rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "platform/text/Utf.h"
#include "support/ByteFiles.h"
#include "support/TempDir.h"
#include "support/WatchedProcess.h"
#include "update/AppVersion.h"
#include "update/ContentLines.h"
#include "update/FakeCatalogue.h"
#include "update/PackageHash.h"
#include "update/ProgramVersion.h"
#include "update/SetupLauncher.h"
#include "update/VersionFixture.h"
#include "update/WindowlessUpdateUi.h"
#include "update/ZipBuilder.h"

namespace fs = std::filesystem;
using update::CAppVersion;

namespace {

class UpdateFlowTest : public update_test::VersionFixture {
  protected:
    void SetUp() override {
        // The package is a real archive holding a setup script and Vokari/VERSION. Its bytes are
        // kept as a string for hashing and serving, and the default answer offers 0.40 without
        // force.
        const auto bytes = update_test::ZipBytes(
            dir_.Path() / "build", {{"Norvane_Karaoke_Setup.exe", "#!/bin/sh\nexit 0\n", 0100755},
                                    {"Vokari/VERSION", "0.40\n", 0100644}});
        package_.assign(bytes.begin(), bytes.end());
        Serve("0.40", false);
    }
    void Serve(const std::string& version, bool forced) {
        // In the raw string, "One\\nTwo" decodes from JSON to One, a literal backslash, n, and
        // Two, which is the form ContentLines splits. file_hash is the SHA-1 text of package_, so
        // a served download matches it.
        catalogue_.answer = R"({"current_version":")" + version +
                            R"(","content":"One\\nTwo","app_url":"http://127.0.0.1:1/p.zip",)" +
                            R"("force":)" + (forced ? "1" : "0") + R"(,"file_hash":")" +
                            update::PackageHashText(platform::Sha1::Of(package_)) + "\"}";
        catalogue_.answerCached = true;
        catalogue_.package = package_;
    }
    // The default program version 0.38 is older than the served 0.40, so an offer applies.
    std::unique_ptr<CAppVersion> Make(std::wstring programVersion = L"0.38") {
        return MakeVersion(std::move(programVersion));
    }
    // Places the package under its download name, as a finished download would leave it.
    void PutPackage() {
        fs::create_directories(Folder());
        testing_support::WriteText(Folder() / "Norvane_Karaoke_Setup.zip", package_);
    }
    // Lists only top-level names, so an unpacked Vokari folder appears as one entry.
    std::set<std::string> Files() const {
        std::set<std::string> all;
        for (const auto& e : fs::directory_iterator(Folder())) {
            all.insert(e.path().filename().string());
        }
        return all;
    }

    std::string package_;
};

// The offer: only "yes" goes on, except that a forced offer (close button
// only) is taken however its dialog ends.
struct OfferCase {
    const char* what;
    bool forced;
    int answer;
    bool packageReady;
    bool downloads;
    int installs;
};

class OfferTest : public UpdateFlowTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferTest, GoesOnOnlyWithConsentOrWhenForced) {
    const OfferCase& c = GetParam();
    Serve("0.40", c.forced);
    ui_.offerAnswer = c.answer;
    // With the package present and 0.40 recorded as downloaded, a consenting answer installs
    // without downloading again.
    if (c.packageReady) {
        PutPackage();
        settings_.lastDownload = L"0.40";
    }
    auto v = Make();
    v->FetchVersion(false);
    v->OfferUpdate();
    // The recorder joins version, content and whether the offer was forced or asked.
    EXPECT_EQ(ui_.offers, std::vector<std::wstring>{std::wstring(L"0.40|One\\nTwo|") +
                                                    (c.forced ? L"forced" : L"asked")});
    // A non-empty downloadUrl means a download was requested from the catalogue.
    EXPECT_EQ(!catalogue_.downloadUrl.empty(), c.downloads);
    EXPECT_EQ(ui_.installs, c.installs);
    EXPECT_TRUE(ui_.failures.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfferTest,
    ::testing::Values(OfferCase{"asked_yes", false, update::kAnswerYes, false, true, 1},
                      OfferCase{"asked_no", false, update::kAnswerNo, false, false, 0},
                      OfferCase{"asked_closed", false, update::kAnswerClose, false, false, 0},
                      OfferCase{"asked_window_gone", false, 2, false, false, 0},
                      OfferCase{"forced_closed", true, update::kAnswerClose, false, true, 1},
                      OfferCase{"forced_window_gone", true, 2, false, true, 1},
                      OfferCase{"asked_yes_ready", false, update::kAnswerYes, true, false, 1},
                      OfferCase{"forced_ready", true, update::kAnswerClose, true, false, 1}),
    [](const auto& info) { return std::string(info.param.what); });

struct TimerCase {
    const char* server;
    const wchar_t* lastDownload;
    bool offered;
};

class VersionTimerTest : public UpdateFlowTest, public ::testing::WithParamInterface<TimerCase> {};

// The timer offers what start-up received, without asking the server again.
TEST_P(VersionTimerTest, OffersANewerVersionNotYetDownloaded) {
    Serve(GetParam().server, false);
    ui_.offerAnswer = update::kAnswerNo;
    settings_.lastDownload = GetParam().lastDownload;
    auto v = Make();
    // FetchVersion makes the one request. OnVersionTimer must reuse its answer, so versionRequests
    // stays 1 in every case.
    v->FetchVersion(false);
    v->OnVersionTimer();
    EXPECT_EQ(ui_.offers.size(), GetParam().offered ? 1u : 0u);
    EXPECT_EQ(catalogue_.versionRequests, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionTimerTest,
                         ::testing::Values(TimerCase{"0.40", L"", true},
                                           TimerCase{"0.38", L"", false},
                                           TimerCase{"0.40", L"0.40", false},
                                           TimerCase{"0.41", L"0.40", true}));

// The About page's button: a version is fetched (under the waiting dialog)
// only when none was received, and offered only when newer.
TEST_F(UpdateFlowTest, CheckNowFetchesOnceAndOffersOnlyANewerVersion) {
    ui_.offerAnswer = update::kAnswerNo;
    // With no cached answer, the first CheckNow fetches under the waiting dialog, which the
    // prompts list records.
    catalogue_.answerCached = false;
    auto v = Make();
    EXPECT_EQ(v->CheckNow(), CAppVersion::CheckResult::Offered);
    EXPECT_EQ(ui_.prompts, std::vector<std::wstring>{L"ml_About_GetWebVersion"});
    EXPECT_EQ(ui_.offers.size(), 1u);
    const int requests = catalogue_.versionRequests;
    EXPECT_EQ(v->CheckNow(), CAppVersion::CheckResult::Offered);
    EXPECT_EQ(catalogue_.versionRequests, requests) << "a received version is not fetched again";

    // This manager shares the recorder, so offers holds the earlier two. It stays at 2 because an
    // equal version is Current and not offered.
    auto current = Make(L"0.40");
    EXPECT_EQ(current->CheckNow(), CAppVersion::CheckResult::Current);
    EXPECT_EQ(ui_.offers.size(), 2u);
}

// No answer, or an answer without a version, is never called "current":
// the result code of the request says what went wrong.
struct NoAnswerCase {
    const char* what;
    std::optional<std::string> answer;
    int versionResult;
    int expectedResult;
};

class CheckNowWithoutAnswerTest : public UpdateFlowTest,
                                  public ::testing::WithParamInterface<NoAnswerCase> {};

TEST_P(CheckNowWithoutAnswerTest, SaysSo) {
    const NoAnswerCase& c = GetParam();
    catalogue_.answer = c.answer;
    catalogue_.answerCached = false;
    catalogue_.versionResult = c.versionResult;
    auto v = Make();
    EXPECT_EQ(v->CheckNow(), CAppVersion::CheckResult::NoAnswer);
    EXPECT_EQ(v->VersionResult(), c.expectedResult);
    EXPECT_TRUE(ui_.offers.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckNowWithoutAnswerTest,
    ::testing::Values(NoAnswerCase{"disconnected", "{}", 1, 1}, NoAnswerCase{"busy", "{}", 2, 2},
                      NoAnswerCase{"silent", std::nullopt, 0, 2},
                      NoAnswerCase{"no_version_in_it", R"({"content":"x"})", 0, 0}),
    [](const auto& info) { return std::string(info.param.what); });

// The start-up check over program, server and downloaded versions.
struct StartCase {
    const char* what;
    const wchar_t* program;
    const char* server;  // nullptr: the server does not answer
    const wchar_t* lastDownload;
    bool packageThere;
    bool forced;
    int answer;
    bool started;
    const wchar_t* message;  // the message box shown, "" for none
    bool packageKept;
};

class CheckAtStartTest : public UpdateFlowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(CheckAtStartTest, InstallsAPendingPackageOrClearsTheFolder) {
    const StartCase& c = GetParam();
    if (c.server != nullptr) {
        Serve(c.server, false);
    } else {
        // No answer at all, which models a server that is down.
        catalogue_.answer.reset();
        catalogue_.answerCached = false;
    }
    settings_.lastDownload = c.lastDownload;
    settings_.forced = c.forced;
    ui_.messageAnswer = c.answer;
    if (c.packageThere) {
        PutPackage();
        // The stale file inside an unpacked folder lets the test see that clearing removes
        // subfolders too.
        fs::create_directories(Folder() / "Vokari");
        testing_support::WriteText(Folder() / "Vokari" / "stale", "x");
    }
    auto v = Make(c.program);
    EXPECT_EQ(v->CheckAtStart(), c.started);
    EXPECT_EQ(launcher_.started.size(), c.started ? 1u : 0u);
    EXPECT_EQ(settings_.autoUpdate, c.started ? 1 : 0);
    std::vector<std::wstring> expected;
    // An empty message string means no message box is expected.
    if (*c.message != L'\0') {
        expected.push_back(c.message);
    }
    EXPECT_EQ(ui_.messages, expected);
    // An install that is declined keeps the package for a later start. A package that is outdated
    // or already installed is deleted with all unpacked files.
    EXPECT_EQ(fs::exists(Folder() / "Norvane_Karaoke_Setup.zip"), c.packageKept);
    if (!c.packageKept) {
        EXPECT_TRUE(Files().empty()) << "the unpacked files go with the package";
    }
}

const wchar_t kPrompt[] = L"3|ml_About_Install_Prompt||52";
// Expected message records for an asked install and a forced one, in the recorder's joined form.
const wchar_t kForce[] = L"3|ml_About_Install_Force||0";

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckAtStartTest,
    ::testing::Values(StartCase{"pending_yes", L"0.38", "0.40", L"0.40", true, false,
                                update::kAnswerYes, true, kPrompt, true},
                      StartCase{"pending_no_keeps", L"0.38", "0.40", L"0.40", true, false,
                                update::kAnswerNo, false, kPrompt, true},
                      StartCase{"pending_closed_installs", L"0.38", "0.40", L"0.40", true, false,
                                update::kAnswerClose, true, kPrompt, true},
                      StartCase{"forced", L"0.38", "0.40", L"0.40", true, true,
                                update::kAnswerClose, true, kForce, true},
                      StartCase{"offline_installs", L"0.38", nullptr, L"0.40", true, false,
                                update::kAnswerYes, true, kPrompt, true},
                      StartCase{"older_than_server", L"0.38", "0.40", L"0.39", true, false,
                                update::kAnswerYes, false, L"", false},
                      StartCase{"already_installed", L"0.40", "0.40", L"0.40", true, false,
                                update::kAnswerYes, false, L"", false},
                      StartCase{"no_package", L"0.38", "0.40", L"0.40", false, false,
                                update::kAnswerYes, false, L"", false}),
    [](const auto& info) { return std::string(info.param.what); });

// A setup program that could not install leaves its reason; the next start
// shows it instead of starting the setup again (which would only end the
// program once more), and keeps the package for a later start.
TEST_F(UpdateFlowTest, ASetupThatFailedIsReportedNotRestarted) {
    PutPackage();
    settings_.lastDownload = L"0.40";
    settings_.forced = true;
    // The failure reason follows "not installed: " on the first line, and it is what the message
    // shows.
    testing_support::WriteText(Folder() / "InstallResult.txt",
                               "not installed: /opt/v/lib/vokari/ is not writable\nrestarted 1\n");
    auto v = Make();
    EXPECT_FALSE(v->CheckAtStart());
    EXPECT_EQ(ui_.messages, std::vector<std::wstring>{
                                L"3|ml_About_Install_Failed|/opt/v/lib/vokari/ is not writable|0"});
    EXPECT_TRUE(launcher_.started.empty());
    EXPECT_TRUE(fs::exists(Folder() / "Norvane_Karaoke_Setup.zip"));
    // The report file is deleted once read, so the next start runs the forced install as usual.
    EXPECT_FALSE(fs::exists(Folder() / "InstallResult.txt"));

    ui_.messages.clear();
    EXPECT_TRUE(v->CheckAtStart());  // the report was read once
    EXPECT_EQ(ui_.messages, std::vector<std::wstring>{kForce});
}

TEST_F(UpdateFlowTest, ADownloadDropsFilesUnpackedFromAnOlderPackage) {
    fs::create_directories(Folder() / "Vokari");
    testing_support::WriteText(Folder() / "Vokari" / "old-only", "x");
    testing_support::WriteText(Folder() / "Norvane_Karaoke_Setup.exe", "old");
    auto v = Make();
    v->FetchVersion(false);
    // Download must clear what an older package left before Install unpacks the new one, which the
    // missing old-only and the fresh VERSION prove.
    ASSERT_TRUE(v->Download());
    ASSERT_TRUE(v->Install());
    EXPECT_FALSE(fs::exists(Folder() / "Vokari" / "old-only"));
    EXPECT_TRUE(fs::exists(Folder() / "Vokari" / "VERSION"));
}

// A waiting dialog that could not be shown downloads nothing, and the next
// attempt is not mistaken for a second caller of a running download.
TEST_F(UpdateFlowTest, ADownloadWhoseDialogNeverRanFailsAndCanBeRetried) {
    auto v = Make();
    v->FetchVersion(false);
    // Skip makes the waiting dialog return without running the job. The download then fails with
    // code 2 and must leave no busy mark that would block the retry.
    ui_.jobMode = update_test::FakeUi::JobMode::Skip;
    EXPECT_FALSE(v->Download());
    EXPECT_EQ(ui_.failures, std::vector<int>{2});
    ui_.jobMode = update_test::FakeUi::JobMode::Run;
    EXPECT_TRUE(v->Download());
    EXPECT_EQ(ui_.installs, 1);
}

// The dialog can return while the download job still waits (the program is
// ending); the version manager's end wakes the job and waits for it.
TEST_F(UpdateFlowTest, TheVersionManagerOutwaitsAJobItsDialogLeft) {
    catalogue_.silentDownload = true;
    auto v = Make();
    v->FetchVersion(false);
    // Leave makes the dialog return while the job still waits on the silent download. Destroying
    // the manager must wake that job and wait for it before the members go away.
    ui_.jobMode = update_test::FakeUi::JobMode::Leave;
    EXPECT_FALSE(v->Download());
    v.reset();  // must not leave the job with a destroyed object
    EXPECT_EQ(ui_.failures, std::vector<int>{2}) << "the woken job reports its failure first";
}

TEST_F(UpdateFlowTest, TheVersionManagerIsFoundWhileItLives) {
    auto v = Make();
    update::SetVersionManager(v.get());
    EXPECT_EQ(update::GetVersionManager(), v.get());
    // Destroying the manager clears the global registration, so no caller reaches a freed object.
    v.reset();
    EXPECT_EQ(update::GetVersionManager(), nullptr);
}

struct LinesCase {
    const wchar_t* content;
    std::vector<std::wstring> lines;
};

class ContentLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ContentLinesTest, SplitsAtBackslashN) {
    EXPECT_EQ(update::ContentLines(GetParam().content), GetParam().lines);
}

// The split is at the two characters backslash and n only. Empty input gives no lines, a trailing
// separator gives a final empty line, and a real newline or a lone trailing backslash stays inside
// its line.
INSTANTIATE_TEST_SUITE_P(Cases, ContentLinesTest,
                         ::testing::Values(LinesCase{L"", {}}, LinesCase{L"one", {L"one"}},
                                           LinesCase{L"Faster start\\nNew songs",
                                                     {L"Faster start", L"New songs"}},
                                           LinesCase{L"a\\n\\nb\\n", {L"a", L"", L"b", L""}},
                                           LinesCase{L"real\nbreak\\", {L"real\nbreak\\"}}));

struct VersionFileCase {
    const char* text;  // nullptr: no file
    const wchar_t* version;
};

class ProgramVersionTest : public ::testing::TestWithParam<VersionFileCase> {};

TEST_P(ProgramVersionTest, ReadsTheFileOrFallsBack) {
    testing_support::TempDir dir;
    if (GetParam().text != nullptr) {
        testing_support::WriteText(dir.Path() / "VERSION", GetParam().text);
    }
    EXPECT_EQ(update::ReadProgramVersion(dir.Folder()), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramVersionTest,
    ::testing::Values(VersionFileCase{nullptr, L"0.38"}, VersionFileCase{"0.40\n", L"0.40"},
                      VersionFileCase{"  1.5 \r\n", L"1.5"}, VersionFileCase{"2", L"2"},
                      VersionFileCase{"", L"0.38"}, VersionFileCase{"0.4.1", L"0.38"},
                      VersionFileCase{".5", L"0.38"}, VersionFileCase{"1e9", L"0.38"},
                      VersionFileCase{"1234567890.123456", L"0.38"},
                      VersionFileCase{"0.40\nextra", L"0.38"}));

// The launcher tells the setup program where the program lives and starts
// it itself (it is executable).
TEST(SetupLauncher, WritesTheTargetAndStartsTheSetup) {
    testing_support::TempDir dir;
    const fs::path setup = dir.Path() / "Norvane_Karaoke_Setup.exe";
    const fs::path ran = dir.Path() / "ran";
    // The script copies InstallTarget.txt into a temporary name and then renames it, so the poll
    // below never reads a half-written file.
    testing_support::WriteText(setup, "#!/bin/sh\ncat \"$(dirname \"$0\")/InstallTarget.txt\" >'" +
                                          ran.string() + ".tmp'; mv '" + ran.string() + ".tmp' '" +
                                          ran.string() + "'\n");
    // Replaces the permissions with owner read, write and execute, so the launcher can run the
    // script directly.
    fs::permissions(setup, fs::perms::owner_all);
    testing_support::WriteText(dir.Path() / "InstallResult.txt", "installed 0.1 into /x/\n");
    update::CSetupLauncher launcher(L"/opt/v/lib/vokari", 4242);
    ASSERT_TRUE(launcher.Start(platform::FromUtf8(setup.string())));
    // The poll runs 500 times 10 ms, at most about five seconds, for the asynchronously started
    // script.
    for (int i = 0; i < 500 && !fs::exists(ran); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The folder gains a trailing slash and the pid follows on its own key=value line.
    EXPECT_EQ(testing_support::ReadFile(ran), "folder=/opt/v/lib/vokari/\npid=4242\n");
    EXPECT_FALSE(fs::exists(dir.Path() / "InstallResult.txt")) << "an old result was left";

    // A newline in the folder would break the line format of InstallTarget.txt, and Start refuses
    // it.
    update::CSetupLauncher broken(L"/opt/v\n/x", 1);
    EXPECT_FALSE(broken.Start(platform::FromUtf8(setup.string())));
}

TEST(WindowlessUpdateUi, ShowsTheResultTextsAndKeepsTheInstallRequest) {
    std::ostringstream out;
    std::vector<std::wstring> boxes;
    // Texts are shown as their keys in angle brackets. Message boxes are recorded and answered
    // with close, and kAnswerYes is what an asked offer returns.
    update::CWindowlessUpdateUi ui(
        out, [](const std::wstring& key) { return L"<" + key + L">"; },
        [&](int style, const std::wstring& a, const std::wstring& b, int type) {
            boxes.push_back(std::to_wstring(style) + L"|" + a + L"|" + b + L"|" +
                            std::to_wstring(type));
            return update::kAnswerClose;
        },
        update::kAnswerYes);
    ui.PostDownloadFailed(6);
    ui.PostDownloadFailed(1);
    // Code 6 is shown as the hash error with no detail, and code 1 as the network title and text.
    // LastFailure keeps only the latest.
    EXPECT_EQ(boxes,
              (std::vector<std::wstring>{
                  L"3|<ml_Error_File_Hash>||16",
                  L"1|<ml_Error_Network_Disconnect_Title>|<ml_Error_Network_Disconnect_Text>|16"}));
    EXPECT_EQ(ui.LastFailure(), 1);
    EXPECT_EQ(ui.ShowUpdateOffer(L"0.40", L"a\\nb", false), update::kAnswerYes);
    EXPECT_EQ(ui.ShowUpdateOffer(L"0.40", L"", true), update::kAnswerClose);
    ui.RunWaiting(L"ml_About_DownloadVersion", true, [&] {
        for (const int p : {0, 0, 50, 99}) {
            ui.PostProgress(p);
        }
    });
    // Offer content is split into indented lines. A repeated progress value is printed once, so 0,
    // 0, 50, 99 gives three lines.
    EXPECT_EQ(out.str(),
              "<ml_About_NewVersion> V 0.40\n  a\n  b\n<ml_About_NewVersion> V 0.40\n"
              "<ml_About_DownloadVersion>\n0%\n50%\n99%\n");
    EXPECT_FALSE(ui.TakeInstallRequest());
    ui.PostInstall();
    // TakeInstallRequest consumes the request, so a second call returns false.
    EXPECT_TRUE(ui.TakeInstallRequest());
    EXPECT_FALSE(ui.TakeInstallRequest());
}

}  // namespace
