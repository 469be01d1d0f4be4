#pragma once
// This build installed into a temporary prefix with `cmake --install`, a
// private data folder, and the demo catalogue service on free loopback
// ports offering version 0.40 with a package made from this build; the
// data folder's catalogue.ini points at the service.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/TestSupport.h"

namespace update_test {

class InstalledProgram : public ::testing::Test {
  protected:
    // The data, runtime and configuration folders, and no display unless
    // `display` names one.
    std::vector<std::string> Env(const std::string& display = "") const;
    std::filesystem::path DataFolder() const { return data_.Path() / "Vokari"; }
    std::filesystem::path VersionFolder() const { return DataFolder() / "Version"; }
    std::filesystem::path Prefix() const { return prefix_.Path(); }

    // Installs this build into the prefix; the program folder it made.
    std::filesystem::path Install();
    // The service, misbehaving as `failure` says ("" for not at all).
    std::unique_ptr<testing_support::Child> StartService(const std::string& failure);

    // The user's own files (songs, kept performances), and what they hold.
    void PutUserData();
    std::map<std::string, std::string> UserData() const;

    testing_support::TempDir prefix_;
    testing_support::TempDir data_;
    testing_support::TempDir runtime_;
    testing_support::TempDir config_;
    testing_support::TempDir work_;
};

}  // namespace update_test
