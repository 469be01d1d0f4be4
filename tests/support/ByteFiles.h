#pragma once
// Whole files as bytes, and reproducible filler bytes, for the tests of
// stored content.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, const std::string& text);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
std::vector<std::uint8_t> PatternBytes(std::size_t size, unsigned seed = 1);

}  // namespace testing_support
