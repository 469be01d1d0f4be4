#pragma once
// Song folders made from the fixture song texts: each text in a folder of
// its own beside a short backing track made here.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/media/MediaEncoder.h"

namespace songimport_test {

namespace fs = std::filesystem;

// A soft stereo tone, as a 48 kHz 16-bit WAV file.
inline bool WriteBacking(const fs::path& file, double seconds) {
    const std::size_t frames = static_cast<std::size_t>(seconds * 48000);
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[2 * i] = samples[2 * i + 1] =
            static_cast<float>(0.05 * std::sin(2 * 3.14159265358979 * 110.0 * i / 48000.0));
    }
    return platform::Succeeded(
        platform::EncodeAudioFile(file.string(), platform::MediaEncodeOptions{}, samples));
}

// fixtures/<name> copied to root/<stem>/<name>, with "backing.wav" beside it.
inline fs::path PlaceSong(const fs::path& fixtures, const fs::path& root, const std::string& name,
                          double seconds = 0.3) {
    const fs::path folder = root / fs::path(name).stem();
    fs::create_directories(folder);
    fs::copy_file(fixtures / name, folder / name, fs::copy_options::overwrite_existing);
    WriteBacking(folder / "backing.wav", seconds);
    return folder / name;
}

inline int FilesBelow(const fs::path& folder) {
    int count = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        count += it->is_regular_file() ? 1 : 0;
    }
    return count;
}

}  // namespace songimport_test
