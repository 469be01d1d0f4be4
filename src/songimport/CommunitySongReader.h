#pragma once
// Reads the community karaoke text format: "#TAG:value" header lines, then
// one line per note ("TYPE START LENGTH PITCH TEXT" with the types ':' normal,
// '*' golden, 'F' freestyle, 'R' rap, 'G' golden rap), "-" line breaks (one
// or two beats; in relative mode the second moves every later beat), "P1" /
// "P2" duet parts and "E" for the end. Beats become milliseconds as
// GAP + beat * 60000 / (BPM * 4).
#include <string>
#include <string_view>

#include "songimport/CommunitySong.h"

namespace songimport {

enum class ReadProblem { None, NoBpm, BadTiming, NoNotes };

struct ReadResult {
    ReadProblem problem = ReadProblem::None;
    int line = 0;  // the text line at fault (1-based), 0 when none
    bool Ok() const { return problem == ReadProblem::None; }
};

class CommunitySongReader {
  public:
    // The text of the file's bytes: UTF-8 with or without a byte-order mark;
    // else the character set that "#ENCODING" names; else Windows-1252.
    // Bytes that do not decode become U+FFFD; decoding never stops.
    static std::wstring DecodeText(std::string_view bytes);

    // Reads decoded text. On a problem, song holds what was read so far.
    static ReadResult Read(std::wstring_view text, CommunitySong& song);
    // DecodeText, then Read.
    static ReadResult ReadBytes(std::string_view bytes, CommunitySong& song);
};

}  // namespace songimport
