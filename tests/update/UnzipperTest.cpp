// The unpacker with friendly and hostile archives: a good package lands
// whole in its folder; every hostile one is refused before or during the
// unpack, and afterwards nothing new exists inside or outside the folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>

#include "support/ByteFiles.h"
#include "support/TempDir.h"
#include "update/Unzipper.h"
#include "update/ZipBuilder.h"

namespace fs = std::filesystem;
using update::CUnzipper;
using update::UnzipError;
using update::UnzipLimits;
using update_test::ZipMember;

namespace {

// The mode constants hold the POSIX file-type bits in their top octal digits (regular file,
// symbolic link, FIFO) and the permission bits below. A member carries one of them to say what
// kind of entry it is.
constexpr std::uint32_t kFile = 0100644;
constexpr std::uint32_t kExecutable = 0100755;
constexpr std::uint32_t kLink = 0120777;
constexpr std::uint32_t kFifo = 0010644;

// Every path below the root, relative to it.
std::set<std::string> Tree(const fs::path& root) {
    std::set<std::string> all;
    // recursive_directory_iterator does not follow directory symlinks by default, so a planted
    // link is listed as one name and its target's contents are not. It throws when the root is
    // missing, so Tree is used only on folders that must exist.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        all.insert(e.path().lexically_relative(root).string());
    }
    return all;
}

class UnzipperTest : public ::testing::Test {
  protected:
    fs::path Archive() const { return dir_.Path() / "pkg.zip"; }
    fs::path Dest() const { return dir_.Path() / "out" / "Version"; }
    // Each call builds a fresh unpacker with the given limits and hands it the destination with a
    // trailing slash. It copies LastError into error_ so a test can check why a refusal happened.
    // The destination out/Version is not created beforehand, so the unpacker has to create it.
    bool Unzip(UnzipLimits limits = {}) {
        CUnzipper unzipper(limits);
        const bool ok = unzipper.Unzip(Archive().wstring(), Dest().wstring() + L"/");
        error_ = unzipper.LastError();
        return ok;
    }
    testing_support::TempDir dir_;
    UnzipError error_ = UnzipError::None;
};

TEST_F(UnzipperTest, UnpacksFoldersContentsModeAndTime) {
    // At 70000 bytes the member spans several read blocks, so the size check below covers block
    // joins.
    const std::string big(70000, 'x');  // several read blocks
    update_test::WriteZip(Archive(), {{"Norvane_Karaoke_Setup.exe", "#!/bin/sh\n", kExecutable},
                                      {"doc/", "", 0, 0x10},
                                      {"doc/readme.txt", "hello", kFile},
                                      {"lib/deep/data.bin", big, 0, 0, 0},
                                      {"empty-folder/", ""}});
    ASSERT_TRUE(Unzip());
    EXPECT_EQ(Tree(Dest()),
              (std::set<std::string>{"Norvane_Karaoke_Setup.exe", "doc", "doc/readme.txt", "lib",
                                     "lib/deep", "lib/deep/data.bin", "empty-folder"}));
    const auto readme = testing_support::ReadBytes(Dest() / "doc/readme.txt");
    EXPECT_EQ(std::string(readme.begin(), readme.end()), "hello");
    EXPECT_EQ(fs::file_size(Dest() / "lib/deep/data.bin"), big.size());
    struct stat st {};
    ASSERT_EQ(::stat((Dest() / "Norvane_Karaoke_Setup.exe").c_str(), &st), 0);
    // The executable bit from the member's mode must reach the file, and a plain 0644 member must
    // not gain it.
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    // This second stat overwrites st, so the time check below reads the readme's modification
    // time. tm_year counts from 1900, tm_mon counts from zero, and localtime_r converts in the
    // machine's local zone.
    ASSERT_EQ(::stat((Dest() / "doc/readme.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IXUSR, 0u);
    std::tm when{};
    ::localtime_r(&st.st_mtime, &when);
    EXPECT_EQ(when.tm_year, 2024 - 1900);
    EXPECT_EQ(when.tm_mon, 5);
    EXPECT_EQ(when.tm_mday, 15);
    EXPECT_EQ(when.tm_hour, 12);
}

TEST_F(UnzipperTest, ReplacesAnOlderFileOfTheSameName) {
    fs::create_directories(Dest());
    testing_support::WriteText(Dest() / "a.txt", "old and longer");
    // The old text is longer than the new, so a writer that did not truncate would leave "new and
    // longer" instead of "new".
    update_test::WriteZip(Archive(), {{"a.txt", "new"}});
    ASSERT_TRUE(Unzip());
    const auto bytes = testing_support::ReadBytes(Dest() / "a.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
    EXPECT_EQ(Tree(Dest()), std::set<std::string>{"a.txt"});
}

struct HostileCase {
    const char* what;
    std::vector<ZipMember> members;
    UnzipError expected;
    UnzipLimits limits;
};

std::vector<HostileCase> HostileCases() {
    // Every case puts an acceptable member first, so the test also proves that a member already
    // written is removed when a later one is refused.
    const ZipMember good{"good.txt", "fine", kFile};
    // Each limit case lowers one limit. Two 600-byte members exceed a total of 1000 although each
    // fits. Four members exceed maxEntries 3, which is reported as TotalTooLarge.
    UnzipLimits smallEntry;
    smallEntry.maxEntryBytes = 1000;
    UnzipLimits smallTotal;
    smallTotal.maxTotalBytes = 1000;
    UnzipLimits fewEntries;
    fewEntries.maxEntries = 3;
    return {
        {"parent", {good, {"../evil.txt", "x"}}, UnzipError::BadName, {}},
        {"parent inside", {good, {"a/../../evil.txt", "x"}}, UnzipError::BadName, {}},
        {"parent folder", {good, {"../up/", ""}}, UnzipError::BadName, {}},
        {"absolute", {good, {"/tmp/vokari-evil.txt", "x"}}, UnzipError::BadName, {}},
        {"drive", {good, {"C:/evil.txt", "x"}}, UnzipError::BadName, {}},
        {"drive relative", {good, {"C:evil.txt", "x"}}, UnzipError::BadName, {}},
        {"backslash parent", {good, {"..\\evil.txt", "x"}}, UnzipError::BadName, {}},
        {"backslash inside", {good, {"a\\..\\..\\evil.txt", "x"}}, UnzipError::BadName, {}},
        {"backslash absolute", {good, {"\\evil.txt", "x"}}, UnzipError::BadName, {}},
        {"dot", {good, {"./a/./b.txt", "x"}}, UnzipError::BadName, {}},
        {"empty component", {good, {"a//b.txt", "x"}}, UnzipError::BadName, {}},
        {"control character", {good, {"a\nb.txt", "x"}}, UnzipError::BadName, {}},
        {"symbolic link", {good, {"link", "..", kLink}}, UnzipError::SpecialFile, {}},
        {"write through link",
         {good, {"link", "/tmp", kLink}, {"link/evil.txt", "x", kFile}},
         UnzipError::SpecialFile,
         {}},
        {"fifo", {good, {"pipe", "", kFifo}}, UnzipError::SpecialFile, {}},
        {"twice", {good, {"good.txt", "other", kFile}}, UnzipError::Duplicate, {}},
        {"file is a folder", {good, {"good.txt/x", "x", kFile}}, UnzipError::Duplicate, {}},
        {"entry too large",
         {good, {"big", std::string(1001, 'z')}},
         UnzipError::TooLarge,
         smallEntry},
        {"total too large",
         {good, {"a", std::string(600, 'a')}, {"b", std::string(600, 'b')}},
         UnzipError::TotalTooLarge,
         smallTotal},
        {"too many entries",
         {good, {"a", ""}, {"b", ""}, {"c", ""}},
         UnzipError::TotalTooLarge,
         fewEntries},
    };
}

class HostileZipTest : public UnzipperTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileZipTest, IsRefusedAndLeavesNothing) {
    const HostileCase& c = GetParam();
    update_test::WriteZip(Archive(), c.members);
    EXPECT_FALSE(Unzip(c.limits));
    EXPECT_EQ(error_, c.expected);
    // Nothing but the archive and, at most, the empty destination.
    std::set<std::string> tree = Tree(dir_.Path());
    tree.erase("out");
    tree.erase("out/Version");
    EXPECT_EQ(tree, std::set<std::string>{"pkg.zip"});
    // The absolute-path case aims outside the temporary folder, so that spot is checked directly.
    EXPECT_FALSE(fs::exists("/tmp/vokari-evil.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileZipTest, ::testing::ValuesIn(HostileCases()),
                         [](const auto& info) {
                             std::string name;
                             // Parameter names may hold only letters, digits and underscores, so
                             // every other character becomes '_'. The unsigned char cast keeps
                             // isalnum defined for bytes above 127.
                             for (const char ch : std::string(info.param.what)) {
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

// Damage to fields the writer would never produce: the archive is written,
// then a central-directory field of the second member is changed.
struct DamageCase {
    const char* what;
    std::size_t offset;  // within the central header
    std::vector<std::uint8_t> bytes;
};

class DamagedZipTest : public UnzipperTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedZipTest, IsRefusedAndLeavesNothing) {
    // The second member is 5000 bytes, so both damaged size values below differ from its true
    // size.
    auto zip = update_test::ZipBytes(
        Archive(), {{"good.txt", "fine", kFile}, {"second.txt", std::string(5000, 's'), kFile}});
    const auto headers = update_test::CentralHeaders(zip);
    ASSERT_EQ(headers.size(), 2u);
    std::copy(GetParam().bytes.begin(), GetParam().bytes.end(),
              zip.begin() + static_cast<std::ptrdiff_t>(headers[1] + GetParam().offset));
    testing_support::WriteBytes(Archive(), zip);
    EXPECT_FALSE(Unzip());
    std::set<std::string> tree = Tree(dir_.Path());
    tree.erase("out");
    tree.erase("out/Version");
    EXPECT_EQ(tree, std::set<std::string>{"pkg.zip"});
}

// Offsets follow the ZIP central header layout: 8 is the flag word (bit 0 means encrypted), 10 the
// compression method, 16 the CRC-32, and 24 the uncompressed size. Sizes are little-endian, so 16
// and 65536 are set against the true 5000. The fixed part is 46 bytes long, so 46 + 3 is the
// fourth byte of the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedZipTest,
    ::testing::Values(DamageCase{"encrypted", 8, {0x01, 0x00}}, DamageCase{"bzip2", 10, {12, 0}},
                      DamageCase{"checksum", 16, {0xde, 0xad, 0xbe, 0xef}},
                      DamageCase{"size understated", 24, {0x10, 0x00, 0x00, 0x00}},
                      DamageCase{"size overstated", 24, {0x00, 0x00, 0x01, 0x00}},
                      DamageCase{"nul in name", 46 + 3, {0x00}}),
    [](const auto& info) {
        std::string name;
        for (const char ch : std::string(info.param.what)) {
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST_F(UnzipperTest, RefusesWhatIsNotAZip) {
    // The text opens with a local-header signature but holds no central directory. It must be
    // refused as CannotOpen before the destination is created, and a missing archive gets the same
    // error.
    testing_support::WriteText(Archive(), "PK\x03\x04 not really");
    EXPECT_FALSE(Unzip());
    EXPECT_EQ(error_, UnzipError::CannotOpen);
    EXPECT_FALSE(fs::exists(Dest()));
    fs::remove(Archive());
    EXPECT_FALSE(Unzip());
    EXPECT_EQ(error_, UnzipError::CannotOpen);
}

TEST_F(UnzipperTest, DoesNotFollowALinkPlantedInTheDestination) {
    const fs::path outside = dir_.Path() / "outside";
    fs::create_directories(outside);
    fs::create_directories(Dest());
    // The link sits inside the destination and points to a sibling folder outside it.
    fs::create_directory_symlink(outside, Dest() / "sub");
    update_test::WriteZip(Archive(), {{"good.txt", "fine", kFile}, {"sub/evil.txt", "x", kFile}});
    EXPECT_FALSE(Unzip());
    EXPECT_EQ(error_, UnzipError::CannotWrite);
    EXPECT_TRUE(fs::is_empty(outside));
    // good.txt is absent, so the file written before the refusal was removed. sub appears only as
    // the link itself.
    EXPECT_EQ(Tree(Dest()), std::set<std::string>{"sub"});
}

}  // namespace
