// The window icon read from a program folder's icons/: every size the
// build draws, and a folder where some pictures are missing, broken or of
// the wrong size, which still gives an icon of the others.
#include "platform/gtk/WindowIcon.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ByteFiles.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBuiltIcons = fs::path(VOKARI_BINARY_DIR) / "bin" / "icons";

std::wstring IconPath(const fs::path& folder, int size) {
    return (folder / ("vokari-" + std::to_string(size) + ".png")).wstring();
}

class WindowIconTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("vokari-icon-test-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(WindowIconTest, TheBuiltPicturesGiveEverySize) {
    const auto report = platform::SetDefaultWindowIcon(kBuiltIcons.wstring());
    EXPECT_EQ(report.loaded, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
    EXPECT_TRUE(report.unusable.empty());
}

TEST_F(WindowIconTest, UnusablePicturesAreNamedAndTheOthersServe) {
    for (int size : {16, 24, 32, 256}) {
        fs::copy_file(IconPath(kBuiltIcons, size), IconPath(folder_, size));
    }
    // 48 is missing, 64 is not a picture, 128 is a picture of another size.
    testing_support::WriteText(IconPath(folder_, 64), "not a picture");
    fs::copy_file(IconPath(kBuiltIcons, 256), IconPath(folder_, 128));
    const auto report = platform::SetDefaultWindowIcon(folder_.wstring());
    EXPECT_EQ(report.loaded, (std::vector<int>{16, 24, 32, 256}));
    EXPECT_EQ(report.unusable,
              (std::vector<std::wstring>{IconPath(folder_, 48), IconPath(folder_, 64),
                                         IconPath(folder_, 128)}));
}

TEST_F(WindowIconTest, AFolderWithoutPicturesLeavesTheIconAlone) {
    const auto report = platform::SetDefaultWindowIcon((folder_ / "absent").wstring());
    EXPECT_TRUE(report.loaded.empty());
    EXPECT_EQ(report.unusable.size(), std::size(platform::kWindowIconSizes));
}

}  // namespace
