#pragma once
// A song of the community karaoke text format as read: its header tags and
// its notes, timed in milliseconds, grouped into lines and duet parts.
#include <map>
#include <string>
#include <vector>

namespace songimport {

enum class NoteKind { Normal, Golden, Freestyle, Rap, GoldenRap };

// Freestyle and rap notes carry words but no pitch to sing.
constexpr bool HasReferencePitch(NoteKind kind) {
    return kind == NoteKind::Normal || kind == NoteKind::Golden;
}

struct CommunityNote {
    NoteKind kind = NoteKind::Normal;
    int startMs = 0;
    int endMs = 0;
    int midi = 60;  // the format's pitch 0 is C4
    std::wstring text;
    int sourceLine = 0;
};

// The duet part a line belongs to: the whole song when it is no duet.
enum class SongPart { Solo, First, Second, Both };

struct CommunityLine {
    SongPart part = SongPart::Solo;
    std::vector<CommunityNote> notes;  // never empty
    int StartMs() const { return notes.front().startMs; }
    int EndMs() const { return notes.back().endMs; }
};

struct CommunitySong {
    // Every header tag, by its upper-case name ("TITLE", "MP3", ...), the
    // unknown ones included; values trimmed.
    std::map<std::wstring, std::wstring> tags;
    std::wstring title;
    std::wstring artist;
    std::wstring audio;  // "#AUDIO", else "#MP3": a file beside the text
    std::wstring cover;
    double bpm = 0;
    double gapMs = 0;
    bool relative = false;
    std::vector<CommunityLine> lines;  // in the order of the text

    bool IsDuet() const {
        for (const CommunityLine& l : lines) {
            if (l.part != SongPart::Solo) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace songimport
