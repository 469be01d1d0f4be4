// Any bytes as a community song text: decoding, reading, turning the notes
// into a lyric document and reading its melody back never fail hard.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "evaluation/Melody.h"
#include "songimport/CommunityLyric.h"
#include "songimport/CommunitySongReader.h"
#include "songimport/LyricWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace songimport;
    CommunitySong song;
    const ReadResult r = CommunitySongReader::ReadBytes(
        std::string_view(reinterpret_cast<const char*>(data), size), song);
    if (!r.Ok()) {
        return 0;
    }
    const std::wstring text =
        LyricWriter::Text(song.title, song.artist, CommunityLyric::Lines(song));
    const auto melody = evaluation::ParseMelody(text);
    if (CommunityLyric::PitchedNoteCount(song) > 0 && melody.empty()) {
        __builtin_trap();  // notes went in, so a melody must come out
    }
    return 0;
}
