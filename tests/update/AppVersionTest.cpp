// The version manager without windows: version numbers, the version
// answer, whether to offer, the package check and the install step.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/Utf.h"
#include "support/ByteFiles.h"
#include "support/TempDir.h"
#include "update/AppVersion.h"
#include "update/FakeCatalogue.h"
#include "update/PackageHash.h"
#include "update/VersionFixture.h"
#include "update/VersionNumber.h"
#include "update/ZipBuilder.h"

namespace fs = std::filesystem;
using update::CAppVersion;
using update::VersionNumber;

namespace {

// One text and the number VersionNumber is expected to make of it.
struct NumberCase {
    const wchar_t* text;
    std::int64_t number;
};

class VersionNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(VersionNumberTest, ScalesByTenThousand) {
    EXPECT_EQ(VersionNumber(GetParam().text), GetParam().number);
}

// The number is the value times ten thousand, cut toward zero: "0.38" gives 3800, "0.4" and "0.40"
// both give 4000, and "0.00019" gives 1.9, kept as 1. Leading digits count when letters follow, so
// "2.5beta" gives 25000. Text with no number, infinity, NaN and a value too large all give 0.
INSTANTIATE_TEST_SUITE_P(Texts, VersionNumberTest,
                         ::testing::Values(NumberCase{L"0.38", 3800}, NumberCase{L"0.4", 4000},
                                           NumberCase{L"0.40", 4000}, NumberCase{L"1", 10000},
                                           NumberCase{L"1.2345", 12345},
                                           NumberCase{L"0.00019", 1},  // truncated
                                           NumberCase{L"", 0}, NumberCase{L"abc", 0},
                                           NumberCase{L"2.5beta", 25000},
                                           NumberCase{L"1e300", 0},  // no overflow
                                           NumberCase{L"nan", 0}, NumberCase{L"inf", 0}));

class AppVersionTest : public update_test::VersionFixture {
  protected:
    // Every test's program runs as version 0.38 unless the test names another.
    std::unique_ptr<CAppVersion> Make(std::wstring programVersion = L"0.38") {
        return MakeVersion(std::move(programVersion));
    }
};

TEST_F(AppVersionTest, CreatesTheVersionFolderWithItsParents) {
    auto v = Make();
    EXPECT_TRUE(fs::is_directory(Folder()));
    EXPECT_EQ(v->VersionFolder(), dir_.Folder() + L"Version/");
    // "0.38" scaled by ten thousand.
    EXPECT_EQ(v->ProgramVersionNumber(), 3800);
}

// The answer's keys, each present or missing, "force" in its forms.
struct AnswerCase {
    const char* what;
    const char* json;
    bool received;
    const wchar_t* version;
    const wchar_t* content;
    bool forced;
};

class VersionAnswerTest : public AppVersionTest,
                          public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(VersionAnswerTest, FillsTheRecord) {
    // Both paths must fill the same record. A cached answer is parsed inside RequestVersion at
    // once. An uncached one first ends on the fake's worker thread, which reports to the listener
    // and makes the next request parse the answer.
    for (const bool cached : {true, false}) {
        catalogue_.answer = GetParam().json;
        catalogue_.answerCached = cached;
        auto v = Make();
        EXPECT_EQ(v->FetchVersion(false), GetParam().version) << "cached " << cached;
        EXPECT_EQ(v->VersionReceived(), GetParam().received);
        EXPECT_EQ(v->Content(), GetParam().content);
        EXPECT_EQ(v->Forced(), GetParam().forced);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, VersionAnswerTest,
    ::testing::Values(
        AnswerCase{"all",
                   R"({"current_version":"0.40","content":"a\\nb","app_url":"http://h/p.zip",
                       "file_hash":"QQ==","force":"1"})",
                   true, L"0.40", L"a\\nb", true},
        AnswerCase{"only version", R"({"current_version":"0.41"})", true, L"0.41", L"", false},
        AnswerCase{"no version", R"({"content":"c"})", true, L"", L"c", false},
        AnswerCase{"empty object", "{}", true, L"", L"", false},
        AnswerCase{"force number 1", R"({"current_version":"1","force":1})", true, L"1", L"", true},
        AnswerCase{"force string true", R"({"current_version":"1","force":"true"})", true, L"1",
                   L"", false},
        AnswerCase{"force number 2", R"({"current_version":"1","force":2})", true, L"1", L"",
                   false},
        AnswerCase{"force string 0", R"({"current_version":"1","force":"0"})", true, L"1", L"",
                   false},
        // Malformed answers change nothing; the version text was cleared
        // for the request.
        AnswerCase{"not json", R"({"current_version":"0.40")", true, L"", L"", false},
        AnswerCase{"not an object", R"(["0.40"])", true, L"", L"", false},
        AnswerCase{"version a number", R"({"current_version":0.40,"content":"c"})", true, L"", L"",
                   false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // `what` becomes '_'; "force number 1" becomes "force_number_1".
        std::string name;
        for (const char ch : std::string(info.param.what)) {
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

// The second, truncated answer is parsed from the cache and leaves the record as the first answer
// left it; only the returned version text is empty.
TEST_F(AppVersionTest, MalformedAnswerKeepsTheEarlierContent) {
    catalogue_.answer = R"({"current_version":"0.40","content":"first","force":1})";
    catalogue_.answerCached = true;
    auto v = Make();
    v->FetchVersion(false);
    catalogue_.answer = R"({"current_version":"0.50","content":)";
    EXPECT_EQ(v->FetchVersion(false), L"");
    EXPECT_EQ(v->Content(), L"first");
    EXPECT_TRUE(v->Forced());
}

TEST_F(AppVersionTest, FailedOrMissingAnswerReceivesNothing) {
    catalogue_.answer = R"({"current_version":"0.40"})";
    // A non-zero result ends the request without marking the answer as received, so nothing is
    // parsed and no version counts as newer.
    catalogue_.versionResult = 3;
    auto v = Make();
    EXPECT_EQ(v->FetchVersion(false), L"");
    EXPECT_FALSE(v->VersionReceived());
    EXPECT_FALSE(v->IsNewer(true, false));

    // The fake now returns false without starting a worker, so no report comes, and FetchVersion
    // must still return an empty text.
    catalogue_.answer.reset();  // never answered: the wait ends
    EXPECT_EQ(v->FetchVersion(false), L"");
    EXPECT_FALSE(v->VersionReceived());
}

TEST_F(AppVersionTest, FetchWithDialogRunsUnderTheWaitingDialog) {
    catalogue_.answer = R"({"current_version":"0.40"})";
    auto v = Make();
    // With true, the fetch runs as the job of the waiting dialog, whose prompt key the fake
    // records. The fake's default mode runs the job to its end on another thread.
    EXPECT_EQ(v->FetchVersion(true), L"0.40");
    EXPECT_EQ(ui_.prompts, std::vector<std::wstring>{L"ml_About_GetWebVersion"});
}

struct NewerCase {
    const wchar_t* server;
    const wchar_t* program;
    const wchar_t* lastDownload;
    bool countDownload;
    bool newer;
};

class IsNewerTest : public AppVersionTest, public ::testing::WithParamInterface<NewerCase> {};

TEST_P(IsNewerTest, ComparesNumbers) {
    const NewerCase& c = GetParam();
    catalogue_.answer = "{\"current_version\":\"" + platform::ToUtf8(c.server) + "\"}";
    catalogue_.answerCached = true;
    settings_.lastDownload = c.lastDownload;
    auto v = Make(c.program);
    EXPECT_EQ(v->IsNewer(false, c.countDownload), c.newer);
    EXPECT_EQ(catalogue_.versionRequests, 1);
    v->IsNewer(false, c.countDownload);  // a received version is not fetched again
    EXPECT_EQ(catalogue_.versionRequests, 1);
}

// Numbers are compared, not texts, so "0.4" (4000) is newer than "0.38" (3800). A server version
// equal to or below the program's, or missing (0), is never newer. With the last argument true, a
// server version equal to the last downloaded one is not newer ("0.40" after "0.40"); a different
// downloaded version ("0.39") changes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, IsNewerTest,
                         ::testing::Values(NewerCase{L"0.38", L"0.38", L"", true, false},
                                           NewerCase{L"0.4", L"0.38", L"", true, true},
                                           NewerCase{L"0.39", L"0.38", L"", false, true},
                                           NewerCase{L"0.37", L"0.38", L"", false, false},
                                           NewerCase{L"", L"0.38", L"", false, false},
                                           NewerCase{L"0.40", L"0.38", L"0.40", true, false},
                                           NewerCase{L"0.40", L"0.38", L"0.40", false, true},
                                           NewerCase{L"0.40", L"0.38", L"0.39", true, true},
                                           NewerCase{L"0.57", L"0.57", L"", false, false}));

// Nothing was fetched, so with the first argument true no request is made and nothing counts as
// newer.
TEST_F(AppVersionTest, SkipFetchUsesWhatWasReceived) {
    catalogue_.answer = R"({"current_version":"0.40"})";
    auto v = Make();
    EXPECT_FALSE(v->IsNewer(true, true));
    EXPECT_EQ(catalogue_.versionRequests, 0);
}

// IsPackageReady: the record's version equals the downloaded one and the
// package is there.
struct ReadyCase {
    const wchar_t* lastDownload;
    bool packageThere;
    bool ready;
};

class PackageReadyTest : public AppVersionTest, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(PackageReadyTest, NeedsTheSameVersionAndTheFile) {
    catalogue_.answer = R"({"current_version":"0.40"})";
    catalogue_.answerCached = true;
    settings_.lastDownload = GetParam().lastDownload;
    auto v = Make();
    v->FetchVersion(false);
    if (GetParam().packageThere) {
        // The package file the version manager looks for in the version folder.
        testing_support::WriteText(Folder() / "Norvane_Karaoke_Setup.zip", "zip");
    }
    EXPECT_EQ(v->IsPackageReady(), GetParam().ready);
}

// "0.4" matches "0.40" because both make 4000. An older, newer or empty last download, or a
// missing file, is not ready.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackageReadyTest,
    ::testing::Values(ReadyCase{L"0.40", true, true}, ReadyCase{L"0.4", true, true},
                      ReadyCase{L"0.40", false, false}, ReadyCase{L"0.39", true, false},
                      ReadyCase{L"0.41", true, false}, ReadyCase{L"", true, false}));

TEST_F(AppVersionTest, NoPackageIsReadyWithoutAVersion) {
    auto v = Make();
    testing_support::WriteText(Folder() / "Norvane_Karaoke_Setup.zip", "zip");
    EXPECT_FALSE(v->IsPackageReady());  // "" and "" are both 0
}

}  // namespace
