/*
 * Builds and reads back the audio tests' data. A block is kBlockSamples 16-bit samples that all
 * hold one stamp, and a raw music file holds blocks stamped 1 to count. A WAV file is split into a
 * 46-byte header and the data after it. BlockStamps turns the data read back into one stamp per
 * whole block, so a test can check which blocks arrived and in what order. RunCommand and SoxInfo
 * ask sox how it reads a written file.
 */
#include "AudioTestSupport.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace audiotest {

std::vector<std::uint8_t> StampedBlock(std::int16_t value) {
    std::vector<std::uint8_t> block(kBlockBytes);
    for (int i = 0; i < kBlockSamples; ++i) {
        // Samples are copied in host byte order: 1536 samples of 2 bytes fill kBlockBytes, 3072.
        std::memcpy(&block[2 * i], &value, 2);
    }
    return block;
}

int StampOf(const std::uint8_t* block) {
    std::int16_t first;
    std::memcpy(&first, block, 2);
    for (int i = 1; i < kBlockSamples; ++i) {
        std::int16_t s;
        std::memcpy(&s, block + 2 * i, 2);
        // A mixed block, for example 3 in one half and 5 in the other, gives -99999 instead of a
        // stamp.
        if (s != first) {
            return -99999;
        }
    }
    return first;
}

std::filesystem::path WriteStampedMusic(const std::filesystem::path& folder, int count) {
    const auto file = folder / "music.pcm";
    std::ofstream out(file, std::ios::binary);
    for (int k = 0; k < count; ++k) {
        // Block k is stamped k + 1, so a count of 400 writes 400 × 3072 = 1,228,800 bytes.
        const auto block = StampedBlock(static_cast<std::int16_t>(k + 1));
        out.write(reinterpret_cast<const char*>(block.data()), block.size());
    }
    return file;
}

std::FILE* OpenForMixer(const std::filesystem::path& file) {
    return std::fopen(file.string().c_str(), "rb");
}

namespace {
std::uint32_t U32(const std::uint8_t* p) {
    // Reads little-endian. p[3] is widened to uint32 before the shift by 24, so its top bit never
    // reaches a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
}  // namespace

WavFile ReadWav(const std::filesystem::path& file) {
    WavFile wav;
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // Files shorter than the header come back with ok false and every field empty. The data size
    // sits at offset 42, in the four bytes just before the data.
    if (bytes.size() < 46) {
        return wav;
    }
    wav.header.assign(bytes.begin(), bytes.begin() + 46);
    wav.riffSize = U32(&bytes[4]);
    wav.dataSize = U32(&bytes[42]);
    wav.data.assign(bytes.begin() + 46, bytes.end());
    wav.ok = true;
    return wav;
}

std::vector<int> BlockStamps(const std::vector<std::uint8_t>& data) {
    std::vector<int> stamps;
    // A trailing partial block is skipped: 7000 bytes give two stamps.
    for (std::size_t off = 0; off + kBlockBytes <= data.size(); off += kBlockBytes) {
        stamps.push_back(StampOf(&data[off]));
    }
    return stamps;
}

std::string RunCommand(const std::string& command) {
    std::string output;
    // pclose runs when pipe leaves scope. A failed popen yields empty output.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        return output;
    }
    std::array<char, 256> buffer{};
    // fgets reads at most 255 characters a call, so a longer line arrives in pieces that are
    // joined.
    while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        output += buffer.data();
    }
    return output;
}

std::string SoxInfo(const std::filesystem::path& wav) {
    auto field = [&](const char* option) {
        // Errors are sent into the same stream, so a sox failure shows in the field text.
        std::string v =
            RunCommand(std::string("sox --i ") + option + " '" + wav.string() + "' 2>&1");
        // The trailing newline and spaces are trimmed so the fields join with single spaces.
        while (!v.empty() && (v.back() == '\n' || v.back() == ' ')) {
            v.pop_back();
        }
        return v;
    };
    return field("-r") + " " + field("-c") + " " + field("-s") + " " + field("-b") + "-bit " +
           field("-e");
}

}  // namespace audiotest
