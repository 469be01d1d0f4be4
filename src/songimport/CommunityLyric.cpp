/*
 * Turns a read community song into lyric draft lines and counts its pitched notes. Lines() groups
 * the song's lines by overlap in time, then makes one draft line per group. Lines of the group's
 * first part form a timed, marked part, and lines of any other part are chained into one untimed
 * part after it. Each note becomes a word with its times and MIDI pitch, '~' removed, flagged by
 * whether its kind has a reference pitch.
 */
#include "songimport/CommunityLyric.h"

#include <algorithm>

namespace songimport {

namespace {

// Solo gives no mark, so a song without duet parts yields unmarked lines.
LyricMark MarkOf(SongPart part) {
    switch (part) {
        case SongPart::First:
            return LyricMark::Male;
        case SongPart::Second:
            return LyricMark::Female;
        case SongPart::Both:
            return LyricMark::Chorus;
        case SongPart::Solo:
            break;
    }
    return LyricMark::None;
}

// A melisma's "~" continues the syllable before it: nothing to show.
std::wstring ShownText(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c != L'~') {
            out += c;
        }
    }
    return out;
}

void AppendWords(const CommunityLine& line, LyricDraftPart& part) {
    for (const CommunityNote& n : line.notes) {
        part.words.push_back(
            {n.startMs, n.endMs, ShownText(n.text), HasReferencePitch(n.kind), n.midi});
    }
}

// Lines that overlap in time, in order of their start.
std::vector<std::vector<const CommunityLine*>> OverlapGroups(const CommunitySong& song) {
    std::vector<const CommunityLine*> sorted;
    for (const CommunityLine& l : song.lines) {
        sorted.push_back(&l);
    }
    // stable_sort keeps lines with equal starts in text order, so the first of them leads its
    // group.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto* a, const auto* b) { return a->StartMs() < b->StartMs(); });
    std::vector<std::vector<const CommunityLine*>> groups;
    int groupEnd = 0;
    for (const CommunityLine* l : sorted) {
        // Example: lines at 0–1000, 900–2000 and 2000–3000 give two groups; the third starts a new
        // one because 2000 is not below groupEnd 2000.
        if (groups.empty() || l->StartMs() >= groupEnd) {
            groups.push_back({});
            groupEnd = l->EndMs();
        }
        groups.back().push_back(l);
        groupEnd = std::max(groupEnd, l->EndMs());
    }
    return groups;
}

}  // namespace

std::vector<LyricDraftLine> CommunityLyric::Lines(const CommunitySong& song) {
    std::vector<LyricDraftLine> out;
    for (const auto& group : OverlapGroups(song)) {
        // Later lines that share the lead's part are timed too, not only the first one.
        const SongPart lead = group.front()->part;
        LyricDraftPart timed;
        timed.mark = MarkOf(lead);
        LyricDraftPart plain;
        plain.timed = false;
        for (const CommunityLine* l : group) {
            if (l->part == lead) {
                AppendWords(*l, timed);
                continue;
            }
            if (plain.words.empty()) {
                plain.mark = MarkOf(l->part);
            } else {
                // A zero-length blank word separates chained lines; the plain part's mark comes
                // from its first line alone.
                plain.words.push_back({l->StartMs(), l->StartMs(), L" ", false, 0});
            }
            AppendWords(*l, plain);
        }
        LyricDraftLine line;
        line.parts.push_back(std::move(timed));
        if (!plain.words.empty()) {
            line.parts.push_back(std::move(plain));
        }
        out.push_back(std::move(line));
    }
    return out;
}

int CommunityLyric::PitchedNoteCount(const CommunitySong& song) {
    int count = 0;
    for (const CommunityLine& l : song.lines) {
        for (const CommunityNote& n : l.notes) {
            count += HasReferencePitch(n.kind) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace songimport
