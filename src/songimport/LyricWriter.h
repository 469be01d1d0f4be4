#pragma once
// Writes a lyric document in the program's own form: "[mm:ss.xx]" line
// tags, "<mm:ss.xx>" word tags, each word followed by its note annotation
// ("(C#4)", or "(X)" for a word without a pitch to sing), a closing "(X)"
// tag where a line or a pause begins, and the duet part marks {M} {W} {C}.
// The lyric display and the melody reader read it unchanged.
#include <string>
#include <string_view>
#include <vector>

namespace songimport {

struct LyricDraftWord {
    int startMs = 0;
    int endMs = 0;
    std::wstring text;
    bool pitched = true;
    int midi = 60;
};

enum class LyricMark { None, Male, Female, Chorus };  // none, {M}, {W}, {C}

struct LyricDraftPart {
    LyricMark mark = LyricMark::None;
    // A timed part gets word tags and note annotations; an untimed one is
    // its words' text only (the wipe runs evenly over the line, and the
    // melody takes nothing from it).
    bool timed = true;
    std::vector<LyricDraftWord> words;  // never empty
};

struct LyricDraftLine {
    std::vector<LyricDraftPart> parts;  // one or two
    int StartMs() const;
};

class LyricWriter {
  public:
    // The whole document, lines separated by CR LF; lines are written in
    // the order given and should run in time order.
    static std::wstring Text(std::wstring_view title, std::wstring_view artist,
                             const std::vector<LyricDraftLine>& lines);

    // "C4" for MIDI 60, "A#3" for 58. MIDI notes outside the range the
    // pitch code holds (38 to 100) are moved to its nearest end.
    static std::wstring NoteName(int midi);

    // Words and titles never carry the characters that would read as tags,
    // marks or annotations: () <> [] {} become their full-width forms, line
    // ends become blanks.
    static std::wstring Escape(std::wstring_view text);

    // "<mm:ss.xx>" or "[mm:ss.xx]", rounded to the nearest hundredth.
    static std::wstring TimeTag(int ms, wchar_t open, wchar_t close);
};

}  // namespace songimport
