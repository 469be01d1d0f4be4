/*
 * Unpacks a zip archive into a destination folder in two passes over the archive's central
 * directory. ListEntries first reads and checks every entry without writing anything: its name,
 * type and method, its declared sizes against UnzipLimits, and names used twice or as both file
 * and folder. Only when all entries pass is the destination opened through ContainedFolder.
 * WriteEntries then walks the directory again in the same order, making folders and copying file
 * data, which CopyEntry caps at each entry's declared size. A write failure ends with Discard;
 * success ends with Commit.
 */
#include "update/Unzipper.h"

#include <minizip/unzip.h>

#include <array>
#include <ctime>
#include <memory>
#include <set>
#include <vector>

#include "platform/folders/ContainedFolder.h"
#include "platform/text/Utf.h"

namespace update {
namespace {

// The name buffer has one byte more than this, so a longer name shows up as a size above it.
constexpr std::size_t kMaxNameBytes = 1024;
constexpr std::size_t kBlockBytes = 2048;
// These are the Unix file-type bits of a mode and the values for a folder and a regular file;
// kDosFolderBit is the DOS directory attribute.
constexpr std::uint32_t kTypeMask = 0170000;
constexpr std::uint32_t kTypeFolder = 0040000;
constexpr std::uint32_t kTypeFile = 0100000;
constexpr std::uint32_t kDosFolderBit = 0x10;

struct ZipEntry {
    std::string name;  // without a trailing '/'
    bool isFolder = false;
    bool executable = false;
    std::uint64_t size = 0;
    std::time_t modified = 0;
};

struct ArchiveCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using Archive = std::unique_ptr<void, ArchiveCloser>;

// The entry's DOS date and time, taken as local time.
std::time_t EntryTime(const unz_file_info64& info) {
    std::tm tm{};
    tm.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
    tm.tm_min = static_cast<int>(info.tmu_date.tm_min);
    tm.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
    tm.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
    tm.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
    tm.tm_year = static_cast<int>(info.tmu_date.tm_year) - 1900;
    // -1 lets mktime decide whether daylight saving applies; a time it cannot represent becomes 0.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    return t == static_cast<std::time_t>(-1) ? 0 : t;
}

// Reads the current entry's description and checks everything that the
// central directory tells; the data itself is checked while it is read.
UnzipError ReadEntry(void* zip, const UnzipLimits& limits, ZipEntry& entry) {
    unz_file_info64 info{};
    std::array<char, kMaxNameBytes + 1> name{};
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
        return UnzipError::Corrupt;
    }
    if (info.size_filename == 0 || info.size_filename > kMaxNameBytes ||
        std::string_view(name.data()).size() != info.size_filename) {
        return UnzipError::BadName;  // cut off, or a NUL inside the name
    }
    entry.name.assign(name.data(), info.size_filename);
    // The upper half of the attributes is a Unix mode when the archive was
    // made there; other systems leave it 0.
    const auto mode = static_cast<std::uint32_t>(info.external_fa >> 16);
    const std::uint32_t type = mode & kTypeMask;
    // Symbolic links and other special types are refused; 0 means the archive carries no Unix
    // type.
    if (type != 0 && type != kTypeFile && type != kTypeFolder) {
        return UnzipError::SpecialFile;
    }
    // The DOS folder bit counts only when there is no Unix type.
    entry.isFolder = entry.name.back() == '/' || type == kTypeFolder ||
                     (type == 0 && (info.external_fa & kDosFolderBit) != 0);
    // Folders lose every trailing '/', so "a/b//" becomes "a/b".
    while (!entry.name.empty() && entry.name.back() == '/' && entry.isFolder) {
        entry.name.pop_back();
    }
    if (!platform::ContainedFolder::IsSafeRelative(entry.name)) {
        return UnzipError::BadName;
    }
    // Bit 0 of the flags marks an encrypted entry; only stored (0) and deflated (8) data is read.
    if ((info.flag & 1u) != 0 || (info.compression_method != 0 && info.compression_method != 8)) {
        return UnzipError::Unsupported;
    }
    // Any execute bit makes the file executable; an archive without a Unix mode never sets one.
    entry.executable = (mode & 0111) != 0;
    entry.size = info.uncompressed_size;
    entry.modified = EntryTime(info);
    // The declared size is also the limit CopyEntry later holds the data to.
    return entry.size > limits.maxEntryBytes ? UnzipError::TooLarge : UnzipError::None;
}

// Every parent folder of a name: "a/b/c" gives "a" and "a/b".
void AddParents(const std::string& name, std::set<std::string>& folders) {
    for (auto slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
        folders.insert(name.substr(0, slash));
    }
}

UnzipError ListEntries(void* zip, const UnzipLimits& limits, std::vector<ZipEntry>& entries) {
    std::set<std::string> files;
    std::set<std::string> folders;
    std::uint64_t total = 0;
    for (int r = unzGoToFirstFile(zip); r != UNZ_END_OF_LIST_OF_FILE; r = unzGoToNextFile(zip)) {
        if (r != UNZ_OK) {
            return UnzipError::Corrupt;
        }
        // This is checked before the next entry is read, so at most maxEntries are accepted.
        if (entries.size() >= limits.maxEntries) {
            return UnzipError::TotalTooLarge;
        }
        ZipEntry entry;
        if (const UnzipError e = ReadEntry(zip, limits, entry); e != UnzipError::None) {
            return e;
        }
        // Totals use declared sizes; since CopyEntry stops at the declared size, this also bounds
        // what is written.
        total += entry.size;
        if (total > limits.maxTotalBytes) {
            return UnzipError::TotalTooLarge;
        }
        // Parents are recorded so that a file sharing a parent's name is caught below: files "a"
        // and "a/b" give Duplicate.
        AddParents(entry.name, folders);
        if (entry.isFolder) {
            folders.insert(entry.name);
        } else if (!files.insert(entry.name).second) {
            return UnzipError::Duplicate;
        }
        entries.push_back(std::move(entry));
    }
    // This runs after all entries are known, because a folder may be implied by an entry that
    // comes after the file.
    for (const std::string& f : files) {
        if (folders.count(f) != 0) {
            return UnzipError::Duplicate;
        }
    }
    return UnzipError::None;
}

// Copies the current entry's data, never more than it declared.
UnzipError CopyEntry(void* zip, const ZipEntry& entry, platform::ContainedFolder& out) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        return UnzipError::Corrupt;
    }
    if (!out.BeginFile(entry.name, entry.executable)) {
        unzCloseCurrentFile(zip);
        return UnzipError::CannotWrite;
    }
    std::array<std::uint8_t, kBlockBytes> block{};
    std::uint64_t copied = 0;
    UnzipError error = UnzipError::None;
    for (;;) {
        const int n = unzReadCurrentFile(zip, block.data(), static_cast<unsigned>(block.size()));
        if (n < 0) {
            error = UnzipError::Corrupt;
        } else if ((copied += static_cast<std::uint64_t>(n)) > entry.size) {
            error = UnzipError::TooLarge;
        } else if (n > 0 && !out.Write(std::span(block.data(), static_cast<std::size_t>(n)))) {
            error = UnzipError::CannotWrite;
        }
        // A read of 0 bytes marks the end of the entry's data.
        if (n <= 0 || error != UnzipError::None) {
            break;
        }
    }
    // Closing checks the CRC once the whole entry has been read.
    if (unzCloseCurrentFile(zip) != UNZ_OK && error == UnzipError::None) {
        error = UnzipError::Corrupt;
    }
    // Data shorter than declared is also treated as corrupt.
    if (error == UnzipError::None && copied != entry.size) {
        error = UnzipError::Corrupt;
    }
    // Finish runs for every begun file, even after an error; the first error found is the one
    // returned.
    if (!out.Finish(entry.modified) && error == UnzipError::None) {
        error = UnzipError::CannotWrite;
    }
    return error;
}

UnzipError WriteEntries(void* zip, const std::vector<ZipEntry>& entries,
                        platform::ContainedFolder& out) {
    int r = unzGoToFirstFile(zip);
    for (const ZipEntry& entry : entries) {
        if (r != UNZ_OK) {
            return UnzipError::Corrupt;
        }
        if (entry.isFolder) {
            if (!out.MakeFolder(entry.name)) {
                return UnzipError::CannotWrite;
            }
        } else if (const UnzipError e = CopyEntry(zip, entry, out); e != UnzipError::None) {
            return e;
        }
        r = unzGoToNextFile(zip);
    }
    return UnzipError::None;
}

}  // namespace

// The destination is opened only after every entry has passed the checks, so a refused archive
// never opens it.
bool CUnzipper::Unzip(const std::wstring& archive, const std::wstring& destination) {
    error_ = UnzipError::None;
    const Archive zip(unzOpen64(platform::ToUtf8(archive).c_str()));
    if (!zip) {
        return Fail(UnzipError::CannotOpen);
    }
    std::vector<ZipEntry> entries;
    if (const UnzipError e = ListEntries(zip.get(), limits_, entries); e != UnzipError::None) {
        return Fail(e);
    }
    platform::ContainedFolder out;
    if (!out.Open(destination)) {
        return Fail(UnzipError::CannotWrite);
    }
    if (const UnzipError e = WriteEntries(zip.get(), entries, out); e != UnzipError::None) {
        out.Discard();
        return Fail(e);
    }
    return out.Commit() || Fail(UnzipError::CannotWrite);
}

}  // namespace update
