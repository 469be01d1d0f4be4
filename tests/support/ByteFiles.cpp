/*
 * Reads and writes whole files as raw bytes, with writes replacing any earlier content, and makes
 * filler bytes that depend only on size and seed, so a test can write them, read them back and
 * compare.
 */
#include "support/ByteFiles.h"

#include <fstream>

namespace testing_support {

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    // Getting the size first lets the buffer be made once; a missing or unreadable file gives an
    // empty vector.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return {};
    std::vector<std::uint8_t> out(size);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    // Trims the buffer to what was actually read, in case the file shrank after its size was
    // taken.
    out.resize(static_cast<std::size_t>(in.gcount()));
    return out;
}

std::vector<std::uint8_t> PatternBytes(std::size_t size, unsigned seed) {
    // A 64-bit xorshift, eight bytes a step: fast enough for fixtures of
    // many megabytes.
    std::uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);
    std::vector<std::uint8_t> out(size);
    // Each xorshift step fills eight bytes, lowest byte first; the last step fills only what is
    // left, so size 10 takes two steps and keeps the low two bytes of the second.
    for (std::size_t i = 0; i < size; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        for (std::size_t k = 0; k < 8 && i + k < size; ++k)
            out[i + k] = static_cast<std::uint8_t>(x >> (8 * k));
    }
    return out;
}

}  // namespace testing_support
