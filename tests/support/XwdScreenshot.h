#pragma once
// A window's own contents (or the whole screen) read back through xwd, which
// rebuilds its picture window by window from their own contents, alpha
// included; pixels can be read and the picture saved as a PNG.
#include <cstdint>
#include <filesystem>
#include <string>

namespace testing_support {

class XwdScreenshot {
  public:
    // workDir holds the xwd file; window 0 is the root window.
    bool Take(const std::filesystem::path& workDir, std::uint64_t window = 0);
    // All four bytes of a 32-bit pixel (a depth-32 window: alpha on top);
    // for 24-bit pictures the top byte is 0.
    std::uint32_t Argb(int x, int y) const;
    int Width() const { return static_cast<int>(width_); }
    int Height() const { return static_cast<int>(height_); }
    // The picture as an opaque PNG.
    bool SavePng(const std::filesystem::path& path) const;

  private:
    std::uint32_t Be32(std::size_t at) const;

    std::string data_;
    std::uint32_t width_ = 0, height_ = 0, byteOrder_ = 0, bitsPerPixel_ = 0, bytesPerLine_ = 0;
    std::size_t offset_ = 0;
};

}  // namespace testing_support
