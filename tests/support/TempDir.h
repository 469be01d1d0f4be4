#pragma once
// A fresh private folder under the system temp path for one test, removed
// with everything in it (even what the test made read-only) afterwards.
#include <filesystem>
#include <string>

namespace testing_support {

class TempDir {
  public:
    // Throws std::runtime_error when no folder can be made.
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Without a trailing '/'.
    const std::filesystem::path& Path() const { return path_; }
    // The folder as the program spells folders: wide, ending with '/'.
    std::wstring Folder() const;
    // A file inside the folder.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::wstring WFile(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

}  // namespace testing_support
