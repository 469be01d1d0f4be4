#pragma once
// Unpacks a zip archive into one folder. The archive comes from outside,
// so every entry is checked before anything is written: names with "..",
// ".", empty components, a leading '/', a drive letter or any ':', a '\\',
// control characters or an embedded NUL are refused, as are symbolic links
// and other special files, encrypted entries, unknown compression methods,
// names given twice, a file whose name is also a folder of another entry,
// and entries or totals beyond the limits. The data is then written under
// temporary names and only renamed into place once every entry has been
// read in full with a good checksum; on any failure nothing new is left in
// the destination.
#include <cstdint>
#include <string>

namespace update {

struct UnzipLimits {
    std::uint64_t maxEntryBytes = 512ull << 20;  // one entry, uncompressed
    std::uint64_t maxTotalBytes = 1ull << 30;    // all entries together
    std::uint32_t maxEntries = 4096;
};

enum class UnzipError {
    None,
    CannotOpen,     // not a readable zip archive
    BadName,        // a name that could leave the destination or is malformed
    SpecialFile,    // symbolic link, device, pipe
    Unsupported,    // encrypted, or a compression method other than store/deflate
    Duplicate,      // a name given twice, or a file that is also a folder
    TooLarge,       // an entry beyond maxEntryBytes, or its data longer than declared
    TotalTooLarge,  // the sum beyond maxTotalBytes, or too many entries
    Corrupt,        // unreadable data or a checksum mismatch
    CannotWrite,    // the destination refused a folder or a file
};

class CUnzipper {
  public:
    explicit CUnzipper(UnzipLimits limits = {}) : limits_(limits) {}

    // Unpacks `archive` into `destination` (created when missing), keeping
    // the entries' folders. True when every entry is in place.
    bool Unzip(const std::wstring& archive, const std::wstring& destination);

    UnzipError LastError() const { return error_; }

  private:
    bool Fail(UnzipError error) {
        error_ = error;
        return false;
    }

    UnzipLimits limits_;
    UnzipError error_ = UnzipError::None;
};

}  // namespace update
