/*
 * Turns draft lyric lines into one wide-character document. Text writes the title and artist tags,
 * then each line's bracketed time tag followed by every part's mark and words. Timed parts go
 * through AppendTimedPart, which uses TimeTag, Escape and NoteName to write a word tag, the
 * escaped word and its note annotation, and a closing rest where a pause or the line's end
 * follows. Every time passes through Hundredths, so the written tags and the pause test use the
 * same rounding.
 */
#include "songimport/LyricWriter.h"

#include <algorithm>

#include "platform/text/Format.h"

namespace songimport {

namespace {

// The bounds NoteName clamps to: 38 is named D2 and 100 is named E7.
constexpr int kLowestMidi = 38;    // pitch code -124
constexpr int kHighestMidi = 100;  // pitch code 124

// Converts milliseconds to hundredths, rounding half up; negative times count as zero. Example:
// 1234 ms gives (1234 + 5) / 10 = 123, and 1235 ms gives 124.
int Hundredths(int ms) {
    return (std::max(ms, 0) + 5) / 10;
}

// A part with no mark adds nothing before its words.
const wchar_t* MarkText(LyricMark mark) {
    switch (mark) {
        case LyricMark::Male:
            return L"{M}";
        case LyricMark::Female:
            return L"{W}";
        case LyricMark::Chorus:
            return L"{C}";
        case LyricMark::None:
            break;
    }
    return L"";
}

void AppendTimedPart(std::wstring& out, const LyricDraftPart& part) {
    for (std::size_t i = 0; i < part.words.size(); ++i) {
        const LyricDraftWord& w = part.words[i];
        out += LyricWriter::TimeTag(w.startMs, L'<', L'>');
        out += LyricWriter::Escape(w.text);
        out += w.pitched ? L"(" + LyricWriter::NoteName(w.midi) + L")" : std::wstring(L"(X)");
        // A pause before the next word, and the line's end, are rests.
        const bool last = i + 1 == part.words.size();
        // The gap is compared in hundredths, so a pause that rounds away writes no rest. Checking
        // last first keeps i + 1 inside the vector.
        if (last || Hundredths(w.endMs) < Hundredths(part.words[i + 1].startMs)) {
            out += LyricWriter::TimeTag(w.endMs, L'<', L'>') + L"(X)";
        }
    }
}

}  // namespace

int LyricDraftLine::StartMs() const {
    // Takes the first word of the first part, so neither vector may be empty; front() on an empty
    // vector is undefined.
    return parts.front().words.front().startMs;
}

std::wstring LyricWriter::TimeTag(int ms, wchar_t open, wchar_t close) {
    const int cs = Hundredths(ms);
    // Minutes are not wrapped at the hour, so 100 minutes prints three digits. Example: 83456 ms
    // gives cs 8346, which is 1 minute, 23 seconds and 46 hundredths, written 01:23.46.
    return platform::Format(L"{}{:02}:{:02}.{:02}{}", open, cs / 6000, cs / 100 % 60, cs % 100,
                            close);
}

std::wstring LyricWriter::NoteName(int midi) {
    static const wchar_t* const kNames[] = {L"C",  L"C#", L"D",  L"D#", L"E",  L"F",
                                            L"F#", L"G",  L"G#", L"A",  L"A#", L"B"};
    midi = std::clamp(midi, kLowestMidi, kHighestMidi);
    // Example: 58 gives 58 % 12 = 10, which is A#, and 58 / 12 - 1 = 3, so the name is A#3.
    return kNames[midi % 12] + std::to_wstring(midi / 12 - 1);
}

std::wstring LyricWriter::Escape(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
            case L'(':
            case L')':
            case L'<':
            case L'>':
            case L'[':
            case L']':
            case L'{':
            case L'}':
                // Moves printable ASCII into the full-width block at the same offset, so '('
                // (0x28) becomes 0xFF08.
                out += static_cast<wchar_t>(c - 0x21 + 0xFF01);  // full-width form
                break;
            case L'\r':
            case L'\n':
                out += L' ';
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::wstring LyricWriter::Text(std::wstring_view title, std::wstring_view artist,
                               const std::vector<LyricDraftLine>& lines) {
    // The title tag is written even when the title is empty; the artist tag only when there is an
    // artist.
    std::wstring out = L"[ti:" + Escape(title) + L"]\r\n";
    if (!artist.empty()) {
        out += L"[ar:" + Escape(artist) + L"]\r\n";
    }
    for (const LyricDraftLine& line : lines) {
        out += TimeTag(line.StartMs(), L'[', L']');
        for (const LyricDraftPart& part : line.parts) {
            out += MarkText(part.mark);
            // An untimed part still gets its mark, but its words are joined with no tags between
            // them.
            if (part.timed) {
                AppendTimedPart(out, part);
                continue;
            }
            for (const LyricDraftWord& w : part.words) {
                out += Escape(w.text);
            }
        }
        out += L"\r\n";
    }
    return out;
}

}  // namespace songimport
