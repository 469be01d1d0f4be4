/*
 * Writes test archives member by member through minizip, setting each member's host system,
 * attributes, compression and a fixed time stamp, and reads them back as bytes through a temporary
 * file. CentralHeaders scans the finished bytes for central-directory signatures, so tests can
 * find those records and damage them.
 */
#include "update/ZipBuilder.h"

#include <minizip/zip.h>

#include <stdexcept>

#include "support/ByteFiles.h"

namespace update_test {
namespace {
// The host system is the high byte of "version made by"; in the zip format 3 is Unix and 0 is DOS.
constexpr unsigned kMadeOnUnix = 3u << 8;
constexpr unsigned kZipVersion = 20;
}  // namespace

void WriteZip(const std::filesystem::path& path, const std::vector<ZipMember>& members) {
    zipFile zip = zipOpen64(path.string().c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        throw std::runtime_error("cannot create " + path.string());
    }
    for (const ZipMember& m : members) {
        zip_fileinfo info{};
        // A fixed stamp instead of the clock, so the stamp does not depend on when the test runs.
        info.tmz_date = {0, 30, 12, 15, 5, 2024};  // 2024-06-15 12:30:00
        // A Unix mode goes in the high 16 bits of the external attributes; DOS attributes go in
        // the low bits.
        info.external_fa = m.unixMode != 0 ? (static_cast<uLong>(m.unixMode) << 16)
                                           : static_cast<uLong>(m.dosAttributes);
        const unsigned madeBy = (m.unixMode != 0 ? kMadeOnUnix : 0) | kZipVersion;
        // Stored members get level 0; any other method is deflated at zlib's default level as raw
        // deflate (negative window bits), with no password and zip64 records off.
        const int level = m.method == 0 ? 0 : Z_DEFAULT_COMPRESSION;
        if (zipOpenNewFileInZip4_64(zip, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    m.method, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0, 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, m.data.data(), static_cast<unsigned>(m.data.size())) !=
                ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            // The handle is closed before throwing; the partly written archive stays on disk.
            zipClose(zip, nullptr);
            throw std::runtime_error("cannot write member " + m.name);
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK) {
        throw std::runtime_error("cannot close " + path.string());
    }
}

std::vector<std::uint8_t> ZipBytes(const std::filesystem::path& scratch,
                                   const std::vector<ZipMember>& members) {
    // E.g. scratch "/t/a" writes "/t/a.tmp.zip", which is removed once read.
    const auto path = scratch.parent_path() / (scratch.filename().string() + ".tmp.zip");
    WriteZip(path, members);
    auto bytes = testing_support::ReadBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

std::vector<std::size_t> CentralHeaders(const std::vector<std::uint8_t>& zip) {
    std::vector<std::size_t> at;
    // Every offset is tried, so the four-byte central-header signature is also found inside member
    // data that happens to contain it.
    for (std::size_t i = 0; i + 4 <= zip.size(); ++i) {
        if (zip[i] == 0x50 && zip[i + 1] == 0x4b && zip[i + 2] == 0x01 && zip[i + 3] == 0x02) {
            at.push_back(i);
        }
    }
    return at;
}

}  // namespace update_test
