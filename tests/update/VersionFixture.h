#pragma once
// A version manager over the recording fakes, in a fresh data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/TempDir.h"
#include "update/AppVersion.h"
#include "update/FakeCatalogue.h"

namespace update_test {

class VersionFixture : public ::testing::Test {
  protected:
    // Short waits: the fakes answer at once or never.
    std::unique_ptr<update::CAppVersion> MakeVersion(std::wstring programVersion = L"0.38") {
        update::AppVersionOptions options;
        options.dataFolder = dir_.Folder();
        options.programVersion = std::move(programVersion);
        options.versionWaitMs = 2000;
        options.downloadWaitMs = 2000;
        options.startVersionWaitMs = 500;
        return std::make_unique<update::CAppVersion>(catalogue_, settings_, ui_, launcher_,
                                                     options);
    }
    std::filesystem::path Folder() const { return dir_.Path() / "Version"; }

    testing_support::TempDir dir_;
    FakeCatalogue catalogue_;
    FakeSettings settings_;
    FakeUi ui_;
    FakeLauncher launcher_;
};

}  // namespace update_test
