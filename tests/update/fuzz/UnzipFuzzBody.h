#pragma once
// The unpacker on arbitrary bytes: whatever the archive holds, the unpack
// must end without a fault, write only regular files and folders inside
// its destination, and stay within the limits. Shared by the libFuzzer
// target and the replay test of the ordinary build.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "update/Unzipper.h"

namespace update_fuzz {

inline std::filesystem::path FuzzRootPath() {
    return std::filesystem::temp_directory_path() /
           ("vokari-unzip-fuzz-" + std::to_string(::getpid()));
}

// The scratch folder of this process, removed when the process ends.
inline const std::filesystem::path& FuzzRoot() {
    static const std::filesystem::path root = [] {
        auto p = FuzzRootPath();
        std::filesystem::create_directories(p);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(FuzzRootPath(), ec);
        });
        return p;
    }();
    return root;
}

inline void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

inline void FuzzUnzip(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path root = FuzzRoot();
    const fs::path archive = root / "in.zip";
    const fs::path out = root / "out";
    {
        std::ofstream f(archive, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    update::UnzipLimits limits;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    limits.maxEntries = 256;
    update::CUnzipper unzipper(limits);
    const bool ok = unzipper.Unzip(archive.wstring(), out.wstring() + L"/");
    Check(ok == (unzipper.LastError() == update::UnzipError::None));
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
        const auto status = fs::symlink_status(e.path());
        Check(fs::is_regular_file(status) || fs::is_directory(status));
        const auto rel = fs::relative(e.path(), root).string();
        Check(rel == "in.zip" || rel == "out" || rel.rfind("out/", 0) == 0);
        if (fs::is_regular_file(status) && rel != "in.zip") {
            total += fs::file_size(e.path());
            // A failed unpack leaves nothing behind.
            Check(ok);
        }
    }
    Check(total <= limits.maxTotalBytes);
    fs::remove_all(out, ec);
}

}  // namespace update_fuzz
