/*
 * Encodes frames of equal size as a looping GIF89a. Each premultiplied pixel is mapped to a fixed
 * 6×6×6 colour cube, or to index 0 when mostly transparent. The pixels are then written as
 * uncompressed 9-bit LZW literal codes with a clear code at regular intervals. WriteGif builds the
 * whole file in memory and opens the output only after every frame has passed the size check, so a
 * size mismatch writes nothing.
 */
#include "GifWriter.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace {

// Index 0 is transparent in every frame's control block. Indices 1 to 216 are the cube, and 217 to
// 255 stay black and unused.
constexpr int kTransparent = 0;
// With a minimum code size of 8, 256 is the clear code and 257 is the end code.
constexpr int kClear = 256;
constexpr int kEnd = 257;
// Codes between clears, so that the code width stays 9 bits.
constexpr int kRun = 250;

// Alpha below 128 becomes transparent. Otherwise each channel is un-premultiplied, then rounded to
// one of six levels. For opaque red 0xFFFF0000: red gives c=255 and level 5, green and blue give
// level 0, so the index is 1+5*36=181.
int PaletteIndex(std::uint32_t premultiplied) {
    const std::uint32_t a = premultiplied >> 24;
    if (a < 128) {
        return kTransparent;
    }
    const auto level = [&](int shift) {
        const std::uint32_t c = (((premultiplied >> shift) & 0xFF) * 255 + a / 2) / a;
        return static_cast<int>((c * 5 + 127) / 255);
    };
    return 1 + level(16) * 36 + level(8) * 6 + level(0);
}

// Packs 9-bit codes least significant bit first, as GIF requires, and emits each byte as soon as 8
// bits are ready.
class BitWriter {
  public:
    void Put(int code) {
        bits_ |= static_cast<std::uint32_t>(code) << count_;
        count_ += 9;
        while (count_ >= 8) {
            bytes.push_back(static_cast<char>(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    // Pads the last partial byte with zero bits.
    void Flush() {
        if (count_ > 0) {
            bytes.push_back(static_cast<char>(bits_ & 0xFF));
        }
        bits_ = 0;
        count_ = 0;
    }
    std::string bytes;

  private:
    std::uint32_t bits_ = 0;
    int count_ = 0;
};

// Little-endian 16-bit value, so widths, heights and delays above 65535 wrap.
void Word(std::string& out, int v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

bool WriteGif(const std::string& path, const std::vector<GifFrame>& frames) {
    if (frames.empty()) {
        return false;
    }
    const int w = frames[0].picture.Width();
    const int h = frames[0].picture.Height();
    std::string out = "GIF89a";
    Word(out, w);
    Word(out, h);
    // 0xF7 sets the global-table flag and a table size of 2^(7+1)=256 entries. The two zero bytes
    // that follow are the background index and the aspect ratio.
    out += static_cast<char>(0xF7);  // global palette of 256 colours
    out += '\0';
    out += '\0';
    for (int i = 0; i < 256; ++i) {
        const int c = i - 1;
        const bool cube = i >= 1 && i <= 216;
        out += static_cast<char>(cube ? (c / 36) * 51 : 0);
        out += static_cast<char>(cube ? ((c / 6) % 6) * 51 : 0);
        out += static_cast<char>(cube ? (c % 6) * 51 : 0);
    }
    out += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
    Word(out, 0);  // loop for ever
    out += '\0';
    for (const GifFrame& frame : frames) {
        if (frame.picture.Width() != w || frame.picture.Height() != h) {
            return false;
        }
        out += "\x21\xF9\x04";
        out += static_cast<char>(0x09);  // restore to background, transparency on
        // GIF delays are in hundredths of a second: 100 ms becomes 10.
        Word(out, frame.delayMs / 10);
        out += static_cast<char>(kTransparent);
        out += '\0';
        out += ',';
        Word(out, 0);
        Word(out, 0);
        Word(out, w);
        Word(out, h);
        out += '\0';
        out += static_cast<char>(8);  // minimum code size
        BitWriter bits;
        int run = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Every pixel is a literal code, so a decoder adds one table entry per code and
                // would widen to 10 bits at entry 512. A clear every 250 codes keeps the width at
                // 9.
                if (run % kRun == 0) {
                    bits.Put(kClear);
                }
                bits.Put(PaletteIndex(frame.picture.Pixel(x, y)));
                ++run;
            }
        }
        bits.Put(kEnd);
        bits.Flush();
        // Image data goes out in sub-blocks of at most 255 bytes, each prefixed by its length. The
        // zero byte that follows ends the frame.
        for (std::size_t at = 0; at < bits.bytes.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, bits.bytes.size() - at);
            out += static_cast<char>(n);
            out.append(bits.bytes, at, n);
        }
        out += '\0';
    }
    out += ';';
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}
