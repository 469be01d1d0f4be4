/*
 * Runs xwd into workDir/screen.xwd, reads the whole file, and takes the picture's size, byte order
 * and pixel layout from the header, read as big-endian 32-bit words. Argb reads one pixel from the
 * data that follows the header and colour map. SavePng copies every pixel into a Surface with
 * alpha forced opaque. Take must have returned true before Argb or SavePng is used.
 */
#include "support/XwdScreenshot.h"

#include "platform/draw/Surface.h"
#include "platform/text/Utf.h"
#include "support/WatchedProcess.h"

namespace testing_support {

bool XwdScreenshot::Take(const std::filesystem::path& workDir, std::uint64_t window) {
    const auto file = workDir / "screen.xwd";
    const std::string which = window ? "-id " + std::to_string(window) : std::string("-root");
    if (Shell("xwd " + which + " -silent -out '" + file.string() + "'") != 0) {
        return false;
    }
    data_ = ReadFile(file);
    // The fields read end at word 19, byte 80, so 100 bytes cover all of them.
    if (data_.size() < 100) {
        return false;
    }
    const auto field = [&](int i) { return Be32(static_cast<std::size_t>(i) * 4); };
    const std::uint32_t headerSize = field(0);
    width_ = field(4);
    height_ = field(5);
    byteOrder_ = field(7);
    bitsPerPixel_ = field(11);
    bytesPerLine_ = field(12);
    const std::uint32_t colours = field(19);
    // Each colour map entry takes 12 bytes; for example, a 120-byte header with 16 colours puts
    // the pixels at byte 312.
    offset_ = headerSize + colours * 12;
    // Pixels of 3 or 4 bytes, lines of bytesPerLine_ each.
    return (bitsPerPixel_ == 24 || bitsPerPixel_ == 32) && width_ > 0 &&
           bytesPerLine_ >= width_ * (bitsPerPixel_ / 8) &&
           data_.size() >= offset_ + static_cast<std::size_t>(bytesPerLine_) * height_;
}

std::uint32_t XwdScreenshot::Argb(int x, int y) const {
    const std::size_t bytes = bitsPerPixel_ / 8;
    // No bounds check is made here: x and y must lie inside the picture that was taken.
    const std::size_t p =
        offset_ + static_cast<std::size_t>(y) * bytesPerLine_ + static_cast<std::size_t>(x) * bytes;
    const auto b = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(data_[p + i]));
    };
    if (bytes == 3) {
        // byteOrder_ 0 means least significant byte first, so bytes 10 20 30 give 0x302010; the
        // other order gives 0x102030.
        return byteOrder_ == 0 ? (b(0) | b(1) << 8 | b(2) << 16) : (b(2) | b(1) << 8 | b(0) << 16);
    }
    return byteOrder_ == 0 ? (b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24)
                           : (b(3) | b(2) << 8 | b(1) << 16 | b(0) << 24);
}

bool XwdScreenshot::SavePng(const std::filesystem::path& path) const {
    platform::Surface surface(Width(), Height());
    std::uint32_t* pixels = surface.MutablePixels();
    // Surface rows can be longer than the width, so rows are indexed by the stride counted in
    // pixels.
    const int stride = surface.StrideBytes() / 4;
    for (int y = 0; y < Height(); ++y) {
        for (int x = 0; x < Width(); ++x) {
            // Only the low 24 bits are kept and alpha is set to 0xFF, so the PNG is opaque
            // whatever alpha the window has.
            pixels[y * stride + x] = 0xFF000000u | (Argb(x, y) & 0x00FFFFFFu);
        }
    }
    return surface.SavePng(platform::FromUtf8(path.string()));
}

std::uint32_t XwdScreenshot::Be32(std::size_t at) const {
    const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(data_[at + i]); };
    // Header words are read most significant byte first, whatever byteOrder_ says about pixels.
    return std::uint32_t{b(0)} << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

}  // namespace testing_support
