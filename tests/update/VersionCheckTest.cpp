// The version check that runs beside the windows: the start-up asks the
// server only when a downloaded package waits, the check started for the
// main window runs on its own thread and its answer reaches the timer that
// came too early, every fetch asks the server afresh, and a failed download
// is told only once its waiting dialog has gone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "platform/crypto/Sha1.h"
#include "support/ByteFiles.h"
#include "support/TestSupport.h"
#include "update/PackageHash.h"
#include "update/VersionFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWaitMs = 30000;

class VersionCheckTest : public update_test::VersionFixture {
  protected:
    void SetUp() override {
        catalogue_.answer = R"({"current_version":"0.40","content":"One\\nTwo",)"
                            R"("app_url":"http://127.0.0.1:1/p.zip","force":0,)"
                            R"("file_hash":")" +
                            update::PackageHashText(platform::Sha1::Of(std::string_view("zip"))) +
                            "\"}";
        catalogue_.package = "zip";
        ui_.offerAnswer = update::kAnswerNo;
    }
};

// Nothing waits to be installed: the start-up does not ask at all, so a
// silent server cannot hold the window back.
TEST_F(VersionCheckTest, TheStartAsksNothingWithoutAPendingPackage) {
    catalogue_.answer.reset();  // a server that never answers
    settings_.lastDownload = L"0.38";
    auto v = MakeVersion();
    EXPECT_FALSE(v->CheckAtStart());
    EXPECT_EQ(catalogue_.versionRequests, 0);
}

// The timer fires before the answer: nothing is offered then; the answer
// asks the window (once) to run its check again, which offers it.
TEST_F(VersionCheckTest, AnAnswerAfterTheTimerReachesTheWindow) {
    catalogue_.holdAnswer = true;
    auto v = MakeVersion();
    v->StartVersionCheck();
    v->OnVersionTimer();
    EXPECT_TRUE(ui_.offers.empty());
    EXPECT_EQ(ui_.versionChecks, 0);

    catalogue_.ReleaseAnswer();
    ASSERT_TRUE(testing_support::WaitFor([&] { return ui_.versionChecks == 1; }, kWaitMs));
    v->OnVersionTimer();
    EXPECT_EQ(ui_.offers, std::vector<std::wstring>{L"0.40|One\\nTwo|asked"});
    EXPECT_EQ(ui_.versionChecks, 1);
}

// An answer before the timer is offered by the timer itself.
TEST_F(VersionCheckTest, AnAnswerBeforeTheTimerIsOfferedByIt) {
    auto v = MakeVersion();
    v->StartVersionCheck();
    ASSERT_TRUE(testing_support::WaitFor([&] { return !v->VersionCheckRunning(); }, kWaitMs));
    v->OnVersionTimer();
    EXPECT_EQ(ui_.offers.size(), 1u);
    EXPECT_EQ(ui_.versionChecks, 0) << "no second check was asked for";
}

// "Check now" while the background check waits takes its answer instead of
// asking a second time (two requests: the question and the read of its
// answer).
TEST_F(VersionCheckTest, CheckNowDuringTheCheckWaitsForItsAnswer) {
    catalogue_.holdAnswer = true;
    auto v = MakeVersion();
    v->StartVersionCheck();
    ASSERT_TRUE(testing_support::WaitFor([&] { return catalogue_.versionRequests == 1; }));
    auto checked = std::async(std::launch::async, [&] { return v->CheckNow(); });
    catalogue_.ReleaseAnswer();
    ASSERT_EQ(checked.wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);
    EXPECT_EQ(checked.get(), update::CAppVersion::CheckResult::Offered);
    EXPECT_EQ(catalogue_.versionRequests, 2);
    EXPECT_EQ(ui_.offers.size(), 1u);
}

// A check that never hears back is ended with the program, and asks the
// catalogue client nothing more.
TEST_F(VersionCheckTest, ASilentServerDoesNotHoldTheEnd) {
    catalogue_.holdAnswer = true;
    update::AppVersionOptions options;
    options.dataFolder = dir_.Folder();
    options.versionWaitMs = 600000;
    auto v = std::make_unique<update::CAppVersion>(catalogue_, settings_, ui_, launcher_, options);
    v->StartVersionCheck();
    auto stopped = std::async(std::launch::async, [&] { v->StopVersionCheck(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);
    catalogue_.ReleaseAnswer();
    v.reset();
    EXPECT_EQ(catalogue_.versionRequests, 1);
    EXPECT_EQ(ui_.versionChecks, 0);
}

// A package whose hash does not match is reported after its waiting dialog
// closed, never from inside it.
TEST_F(VersionCheckTest, AFailedDownloadIsToldAfterItsDialog) {
    catalogue_.package = "not the announced zip";
    auto v = MakeVersion();
    v->FetchVersion(false);
    EXPECT_FALSE(v->Download());
    EXPECT_EQ(ui_.failures, std::vector<int>{update::kResultHashMismatch});
    EXPECT_EQ(ui_.failuresWhileWaiting, 0);
    EXPECT_FALSE(fs::exists(Folder() / "Norvane_Karaoke_Setup.zip"));
}

}  // namespace
