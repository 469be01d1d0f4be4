/*
 * Builds a zip archive in memory, every member stored uncompressed with its zlib CRC-32 and Unix
 * mode, and packs a program folder into it. BuildUpdatePackage first checks that the folder holds
 * both programs. It then collects the setup program, the listed items and a VERSION file as
 * entries and hands them to StoredZip. StoredZip writes each local header and its data while
 * gathering the central directory, then appends that directory and the end record. The fixed
 * timestamp and sorted paths make the same folder give the same bytes.
 */
#include "UpdatePackage.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace demo {

namespace fs = std::filesystem;

// Each item is looked up directly under the program folder and packed under "Vokari/". AddItem
// skips items that are absent.
const std::vector<std::string> kProgramFolderItems = {
    "Vokari", "Pokstep", "vokari-cli", "vokari-setup", "Player_Setting.ini",
    "Driver", "Skin",    "lang"};

namespace {
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kVersionNeeded = 20;
// The high byte 3 marks the attributes as Unix, so readers take the mode from the upper 16 bits of
// the external attributes.
constexpr std::uint16_t kMadeOnUnix = (3u << 8) | 20u;
// General-purpose flag bit 11 declares the names UTF-8.
constexpr std::uint16_t kUtf8Names = 1u << 11;
// 2026-01-01 00:00, so that the same folder always gives the same package.
constexpr std::uint16_t kDosTime = 0;
constexpr std::uint16_t kDosDate = ((2026 - 1980) << 9) | (1 << 5) | 1;

// Zip fields are little-endian.
void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// The fields local and central headers share, from "version needed" on.
void PutCommon(std::string& out, const ZipEntry& e, std::uint32_t crc) {
    Put16(out, kVersionNeeded);
    Put16(out, kUtf8Names);
    Put16(out, 0);  // stored
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, crc);
    // Both the compressed and the uncompressed size are the data size, because nothing is
    // compressed.
    Put32(out, static_cast<std::uint32_t>(e.data.size()));
    Put32(out, static_cast<std::uint32_t>(e.data.size()));
    Put16(out, static_cast<std::uint32_t>(e.name.size()));
    Put16(out, 0);  // extra field
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t ModeOf(const fs::path& path) {
    // Only the permission bits are kept, and 0100000 marks a regular file; for example, 0755
    // becomes 0100755.
    const auto perms = static_cast<std::uint32_t>(fs::status(path).permissions()) & 0777;
    return 0100000 | perms;
}

void AddItem(const fs::path& root, const std::string& item, std::vector<ZipEntry>& entries) {
    const fs::path path = root / item;
    if (fs::is_regular_file(path)) {
        entries.push_back({"Vokari/" + item, ReadAll(path), ModeOf(path)});
        return;
    }
    if (!fs::is_directory(path)) {
        return;
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(path)) {
        // is_regular_file follows links, so the is_symlink test is what keeps links to files out.
        if (e.is_regular_file() && !e.is_symlink()) {
            files.push_back(e.path());
        }
    }
    // Sorting makes the member order independent of directory iteration order.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        // Names are relative to the program folder with '/' separators; for example,
        // root/Skin/a.png becomes "Vokari/Skin/a.png".
        entries.push_back(
            {"Vokari/" + fs::relative(f, root).generic_string(), ReadAll(f), ModeOf(f)});
    }
}
}  // namespace

std::string StoredZip(const std::vector<ZipEntry>& entries) {
    std::string out, central;
    for (const ZipEntry& e : entries) {
        // The 64 bytes cover the local header. Any archive past 32-bit offsets would need zip64,
        // so an empty string signals failure.
        if (out.size() + e.data.size() + e.name.size() + 64 > 0xffffffffull) {
            return {};
        }
        // The offset is taken before the local header is written, so the central entry points at
        // that header.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const auto crc = static_cast<std::uint32_t>(
            crc32_z(0, reinterpret_cast<const Bytef*>(e.data.data()), e.data.size()));
        Put32(out, kLocalSignature);
        PutCommon(out, e, crc);
        out += e.name;
        out += e.data;
        Put32(central, kCentralSignature);
        Put16(central, kMadeOnUnix);
        PutCommon(central, e, crc);
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, e.mode << 16);
        Put32(central, offset);
        central += e.name;
    }
    // The end record holds only a 16-bit entry count and 32-bit sizes and offsets.
    if (entries.size() > 0xffff || out.size() + central.size() > 0xffffffffull) {
        return {};
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    Put32(out, kEndSignature);
    // Both disk numbers are zero, for a single-disk archive.
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

std::string BuildUpdatePackage(const std::string& programFolder, const std::string& version,
                               std::string& error) {
    const fs::path root(programFolder);
    if (!fs::is_regular_file(root / "Vokari") || !fs::is_regular_file(root / "vokari-setup")) {
        error = "no Vokari and vokari-setup in " + programFolder;
        return {};
    }
    std::vector<ZipEntry> entries;
    entries.push_back({"Norvane_Karaoke_Setup.exe", ReadAll(root / "vokari-setup"), 0100755});
    for (const std::string& item : kProgramFolderItems) {
        AddItem(root, item, entries);
    }
    entries.push_back({"Vokari/VERSION", version + "\n", 0100644});
    std::string zip = StoredZip(entries);
    // The entries always include at least two members, so an empty zip can only mean StoredZip
    // refused the size.
    if (zip.empty()) {
        error = "the program folder is too large for a zip without zip64";
    }
    return zip;
}

}  // namespace demo
