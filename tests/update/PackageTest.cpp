// The package road without windows: download through the catalogue
// client, the hash check, the progress figures and the install step.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/DownloadUrl.h"
#include "platform/crypto/Sha1.h"
#include "platform/text/Utf.h"
#include "support/ByteFiles.h"
#include "support/TempDir.h"
#include "update/AppVersion.h"
#include "update/FakeCatalogue.h"
#include "update/PackageHash.h"
#include "update/VersionFixture.h"
#include "update/ZipBuilder.h"

namespace fs = std::filesystem;
using update::CAppVersion;

namespace {

// The expected text is the Base64 of the upper-case hex digest of "abc", not of the raw digest
// bytes.
TEST(PackageHash, IsBase64OfUpperCaseHex) {
    EXPECT_EQ(update::PackageHashText(platform::Sha1::Of("abc")),
              "QTk5OTNFMzY0NzA2ODE2QUJBM0UyNTcxNzg1MEMyNkM5Q0QwRDg5RA==");
}

TEST(PackageHash, MatchesOnlyTheExactText) {
    testing_support::TempDir dir;
    testing_support::WriteText(dir.Path() / "p", "abc");
    const std::wstring path = dir.WFile("p");
    EXPECT_TRUE(
        update::PackageMatches(path, L"QTk5OTNFMzY0NzA2ODE2QUJBM0UyNTcxNzg1MEMyNkM5Q0QwRDg5RA=="));
    // The Base64 of the lower-case hex: the right digest, the wrong form.
    EXPECT_FALSE(
        update::PackageMatches(path, L"YTk5OTNlMzY0NzA2ODE2YWJhM2UyNTcxNzg1MGMyNmM5Y2QwZDg5ZA=="));
    // An empty hash never matches, and neither does a missing file.
    EXPECT_FALSE(update::PackageMatches(path, L""));
    EXPECT_FALSE(update::PackageMatches(
        dir.WFile("missing"), L"QTk5OTNFMzY0NzA2ODE2QUJBM0UyNTcxNzg1MEMyNkM5Q0QwRDg5RA=="));
}

struct PercentCase {
    std::int64_t done;
    std::int64_t total;
    int percent;
};

class ProgressPercentTest : public ::testing::TestWithParam<PercentCase> {};

TEST_P(ProgressPercentTest, InWholeKilobytesWithoutDividingByZero) {
    EXPECT_EQ(CAppVersion::ProgressPercent(GetParam().done, GetParam().total), GetParam().percent);
}

// When the total is at least a thousand bytes, both figures are taken in whole thousands of bytes,
// so 99999 of 100000 is 99 of 100. A smaller total uses bytes, so 300 of 999 is 30. A finished
// download, a zero total and a negative total all give -1, and totals in the trillions give 50
// without overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressPercentTest,
    ::testing::Values(PercentCase{0, 100000, 0}, PercentCase{50000, 100000, 50},
                      PercentCase{99999, 100000, 99}, PercentCase{100000, 100000, -1},  // finished
                      PercentCase{300, 999, 30},  // under 1 kB
                      PercentCase{1, 2, 50}, PercentCase{0, 0, -1}, PercentCase{5, -1, -1},
                      PercentCase{1500000000000, 3000000000000, 50}));

class PackageTest : public update_test::VersionFixture {
  protected:
    void SetUp() override {
        // A setup script with mode 0100755 (a regular executable file) and a 3000-byte payload in
        // a subfolder; the offer carries the hash of exactly these bytes.
        package_ = Zip({{"Norvane_Karaoke_Setup.exe", "#!/bin/sh\nexit 0\n", 0100755},
                        {"payload/readme.txt", std::string(3000, 'r'), 0100644}});
        Offer(update::PackageHashText(platform::Sha1::Of(package_)));
    }
    std::string Zip(const std::vector<update_test::ZipMember>& members) const {
        const auto bytes = update_test::ZipBytes(dir_.Path() / "build", members);
        return {bytes.begin(), bytes.end()};
    }
    // The answer is cached, so FetchVersion fills the record at once. "force":1 makes the offer
    // forced, and the fake serves package_ as the download.
    void Offer(const std::string& hash) {
        catalogue_.answer = R"({"current_version":"0.40","app_url":"http://127.0.0.1:1/p.zip",)"
                            R"("force":1,"file_hash":")" +
                            hash + "\"}";
        catalogue_.answerCached = true;
        catalogue_.package = package_;
    }
    std::unique_ptr<CAppVersion> Make() {
        auto v = MakeVersion();
        // Download and Install work from the fetched record, so every test fetches first.
        v->FetchVersion(false);
        return v;
    }
    // Everything in the version folder.
    std::set<std::string> Files() const {
        std::set<std::string> all;
        // Directories are listed too, as "payload" is.
        for (const auto& e : fs::recursive_directory_iterator(Folder())) {
            all.insert(fs::relative(e.path(), Folder()).string());
        }
        return all;
    }

    std::string package_;
};

TEST_F(PackageTest, DownloadsVerifiesAndAsksToInstall) {
    // 3999 and 4000 bytes are 3 and 4 whole thousands, giving 75. The finished pair gives -1,
    // which is not posted, so the percents are 0, 50 and 75.
    catalogue_.progress = {{0, 4000}, {2000, 4000}, {3999, 4000}, {4000, 4000}};
    auto v = Make();
    EXPECT_TRUE(v->Download());
    EXPECT_EQ(v->DownloadResult(), 0);
    EXPECT_EQ(catalogue_.downloadUrl, L"http://127.0.0.1:1/p.zip");
    EXPECT_EQ(ui_.prompts, std::vector<std::wstring>{L"ml_About_DownloadVersion"});
    EXPECT_EQ(ui_.percents, (std::vector<int>{0, 50, 75}));
    EXPECT_EQ(ui_.installs, 1);
    EXPECT_TRUE(ui_.failures.empty());
    // A verified download records its version and the answer's force flag in the settings.
    EXPECT_EQ(settings_.lastDownload, L"0.40");
    EXPECT_TRUE(settings_.forced);
    EXPECT_TRUE(v->IsPackageReady());
    EXPECT_FALSE(v->IsNewer(true, true));  // already downloaded

    EXPECT_TRUE(v->Install());
    // Install unpacks the package beside itself, starts the unpacked setup and sets automatic
    // update to 1.
    EXPECT_EQ(launcher_.started, std::vector<std::wstring>{v->SetupPath()});
    EXPECT_EQ(settings_.autoUpdate, 1);
    EXPECT_EQ(Files(),
              (std::set<std::string>{"Norvane_Karaoke_Setup.zip", "Norvane_Karaoke_Setup.exe",
                                     "payload", "payload/readme.txt"}));
}

TEST_F(PackageTest, ADownloadedPackageIsNotFetchedAgain) {
    auto v = Make();
    ASSERT_TRUE(v->Download());
    // The second call finds the verified package for the same version and skips the catalogue, yet
    // still posts the install step.
    catalogue_.downloadUrl.clear();
    EXPECT_TRUE(v->Download());
    EXPECT_TRUE(catalogue_.downloadUrl.empty());
    EXPECT_EQ(ui_.installs, 2);
}

// Every way the hash can disagree: result 6, the package deleted, nothing
// recorded, nothing installable.
class HashMismatchTest : public PackageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HashMismatchTest, DeletesThePackageAndReportsSix) {
    // "" is no hash at all, and "lower" becomes the Base64 of the lower-case hex. The last value
    // is the hash text of "abc", a real digest but of other bytes.
    std::string hash = GetParam();
    if (hash == "lower") {
        std::string hex = platform::Sha1::ToHex(platform::Sha1::Of(package_));
        hash = download::Base64(hex);
    }
    Offer(hash);
    auto v = Make();
    EXPECT_FALSE(v->Download());
    EXPECT_EQ(v->DownloadResult(), update::kResultHashMismatch);
    EXPECT_EQ(ui_.failures, std::vector<int>{6});
    EXPECT_EQ(ui_.installs, 0);
    EXPECT_EQ(settings_.lastDownload, L"");
    EXPECT_FALSE(settings_.forced);
    // The mismatching package is removed, so the version folder holds nothing.
    EXPECT_TRUE(Files().empty());
    EXPECT_FALSE(v->Install());
    EXPECT_TRUE(launcher_.started.empty());
    EXPECT_TRUE(Files().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Hashes, HashMismatchTest,
    ::testing::Values("", "lower", "QTk5OTNFMzY0NzA2ODE2QUJBM0UyNTcxNzg1MEMyNkM5Q0QwRDg5RA=="));

TEST_F(PackageTest, RefusedOrFailedDownloadReportsItsResult) {
    catalogue_.refuseDownload = true;
    auto v = Make();
    EXPECT_FALSE(v->Download());
    EXPECT_EQ(v->DownloadResult(), 2);  // not an earlier result
    catalogue_.refuseDownload = false;
    // This time the download is accepted, but its worker reports result 3, which becomes the
    // download result.
    catalogue_.downloadResult = 3;
    EXPECT_FALSE(v->Download());
    EXPECT_EQ(ui_.failures, (std::vector<int>{2, 3}));
    EXPECT_EQ(ui_.installs, 0);
    EXPECT_EQ(settings_.lastDownload, L"");
}

TEST_F(PackageTest, ANewPackageReplacesAnOlderUnpackedSetup) {
    // A setup left from an earlier unpack must be overwritten by the new one.
    testing_support::WriteText(Folder() / "Norvane_Karaoke_Setup.exe", "old setup");
    auto v = Make();
    ASSERT_TRUE(v->Download());
    ASSERT_TRUE(v->Install());
    const auto setup = testing_support::ReadBytes(Folder() / "Norvane_Karaoke_Setup.exe");
    EXPECT_EQ(std::string(setup.begin(), setup.end()), "#!/bin/sh\nexit 0\n");
}

TEST_F(PackageTest, InstallRefusesAHostilePackage) {
    fs::create_directories(Folder());
    testing_support::WriteBytes(
        Folder() / "Norvane_Karaoke_Setup.zip",
        update_test::ZipBytes(dir_.Path() / "h", {{"Norvane_Karaoke_Setup.exe", "x", 0100755},
                                                  {"../evil.txt", "x", 0100644}}));
    auto v = Make();
    EXPECT_FALSE(v->Install());
    EXPECT_TRUE(launcher_.started.empty());
    EXPECT_EQ(settings_.autoUpdate, 0);
    // Nothing is written outside, nothing is unpacked inside and nothing is started; only the
    // package itself stays.
    EXPECT_FALSE(fs::exists(dir_.Path() / "evil.txt"));
    EXPECT_EQ(Files(), std::set<std::string>{"Norvane_Karaoke_Setup.zip"});
}

TEST_F(PackageTest, InstallNeedsThePackageAndItsSetup) {
    auto v = Make();
    EXPECT_FALSE(v->Install());  // no package
    fs::create_directories(Folder());
    testing_support::WriteBytes(Folder() / "Norvane_Karaoke_Setup.zip",
                                update_test::ZipBytes(dir_.Path() / "n", {{"other.txt", "x"}}));
    EXPECT_FALSE(v->Install());  // no setup inside
    EXPECT_TRUE(launcher_.started.empty());
}

}  // namespace
