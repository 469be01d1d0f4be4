#pragma once
// Writing files strictly beneath one folder, for content that comes from
// outside (an unpacked archive). Paths are relative, '/'-separated UTF-8;
// every component is checked and every folder on the way is opened without
// following symbolic links, so neither a crafted name nor a link planted in
// the folder can lead a write elsewhere. Files are written under temporary
// names and only take their real names on Commit(); Discard() (or the
// destructor without Commit) removes every temporary file and every folder
// this object created, so a failed unpack leaves nothing behind.
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ContainedFolder {
  public:
    ContainedFolder() = default;
    ~ContainedFolder();
    ContainedFolder(const ContainedFolder&) = delete;
    ContainedFolder& operator=(const ContainedFolder&) = delete;

    // Creates the root and its missing parents. False when it cannot.
    bool Open(std::wstring_view root);

    // Creates the folder (and missing parents) beneath the root.
    bool MakeFolder(std::string_view relative);

    // Starts a file; Write() appends to it and Finish() closes it. Only one
    // file is open at a time.
    bool BeginFile(std::string_view relative, bool executable);
    bool Write(std::span<const std::uint8_t> data);
    // Closes the open file, setting its modification time unless it is 0.
    bool Finish(std::time_t modified);

    // Gives every finished file its real name (replacing an older file of
    // that name). False when a rename failed; the rest are still renamed.
    bool Commit();
    // Removes the temporary files and the folders created by this object.
    void Discard();

    // A relative path that names something beneath the root: no empty, "."
    // or ".." component, no leading '/', no '\\', ':' or control character.
    static bool IsSafeRelative(std::string_view relative);

  private:
    struct Pending {
        std::string folder;  // relative folder, "" for the root
        std::string temp;
        std::string name;
    };
    int OpenFolder(std::string_view relative, bool create);

    int root_ = -1;
    int file_ = -1;
    std::vector<Pending> pending_;
    std::vector<std::string> createdFolders_;
    bool committed_ = false;
};

}  // namespace platform
