#pragma once
// Builds zip archives for the tests with minizip's writer, including the
// hostile ones a packer would never make on its own.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace update_test {

struct ZipMember {
    std::string name;
    std::string data;
    // A Unix mode (type and permission bits) recorded as made on Unix; 0
    // records the member as made on DOS with `dosAttributes`.
    std::uint32_t unixMode = 0;
    std::uint32_t dosAttributes = 0;
    int method = 8;  // 0 stored, 8 deflated
};

// Throws std::runtime_error when the archive cannot be written.
void WriteZip(const std::filesystem::path& path, const std::vector<ZipMember>& members);

// The archive as bytes (written through a temporary file beside `scratch`).
std::vector<std::uint8_t> ZipBytes(const std::filesystem::path& scratch,
                                   const std::vector<ZipMember>& members);

// Offsets of the central-directory headers, for tests that damage fields.
std::vector<std::size_t> CentralHeaders(const std::vector<std::uint8_t>& zip);

}  // namespace update_test
