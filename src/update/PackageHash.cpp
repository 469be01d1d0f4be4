/*
 * Computes a file's SHA-1 in the catalogue's announced hash form and compares it with an announced
 * hash. PackageHashOfFile streams the file into the digest, PackageHashText turns the digest into
 * text, and PackageMatches joins the two.
 */
#include "update/PackageHash.h"

#include <array>
#include <cstdio>
#include <memory>

#include "catalogue/DownloadUrl.h"
#include "platform/text/Utf.h"

namespace update {
namespace {
constexpr std::size_t kReadBlock = 4096;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

std::string PackageHashText(const platform::Sha1::Digest& digest) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(digest.size() * 2);
    // Each byte gives two digits, high half first: 0xA5 gives "A5".
    for (const std::uint8_t b : digest) {
        hex += kHex[b >> 4];
        hex += kHex[b & 0x0f];
    }
    return download::Base64(hex);
}

std::optional<std::string> PackageHashOfFile(const std::wstring& path) {
    const std::unique_ptr<std::FILE, FileCloser> file(
        std::fopen(platform::ToUtf8(path).c_str(), "rb"));
    if (!file) {
        return std::nullopt;
    }
    platform::Sha1 sha;
    std::array<std::uint8_t, kReadBlock> block{};
    std::size_t n = 0;
    // fread returns 0 both at the end and on a read error; ferror below tells them apart, so a
    // partly read file yields no hash.
    while ((n = std::fread(block.data(), 1, block.size(), file.get())) > 0) {
        sha.Update(std::span(block.data(), n));
    }
    if (std::ferror(file.get()) != 0) {
        return std::nullopt;
    }
    return PackageHashText(sha.Final());
}

bool PackageMatches(const std::wstring& path, std::wstring_view announced) {
    // An empty announced hash fails at once, without opening the file.
    if (announced.empty()) {
        return false;
    }
    const auto actual = PackageHashOfFile(path);
    return actual && platform::FromUtf8(*actual) == announced;
}

}  // namespace update
