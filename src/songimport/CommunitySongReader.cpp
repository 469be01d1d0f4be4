/*
 * Decodes the bytes of a community karaoke text and reads them into a CommunitySong. Read splits
 * the text into lines and collects every '#' tag before the 'E' line. ApplyTags then fills the
 * song's fields and checks BPM and GAP before any note is read, because BodyReader converts beats
 * to milliseconds with them. BodyReader takes each line up to 'E' in order, gathering notes into
 * the current line and closing it on a break, a part switch or the end; its offset and last-beat
 * state carry from line to line. The first failing line stops the read and is reported by its
 * 1-based number.
 */
#include "songimport/CommunitySongReader.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/text/CodePage936.h"
#include "platform/text/Utf.h"

namespace songimport {

namespace {

// The UTF-8 byte-order mark; DecodeText strips it before decoding.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Beat numbers beyond this cannot be a song's beats; refusing them keeps the
// arithmetic below far from overflow.
constexpr long long kMaxBeat = 100000000;
// ApplyTags rejects a BPM above this as NoBpm.
constexpr double kMaxBpm = 100000;
// No song runs longer; a time past it is a fault of the text, and it keeps
// every time well inside what the lyric and the melody can hold.
constexpr int kLatestNoteMs = 3600000;

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// Carriage returns are stripped too, so tags from files with CRLF line ends compare equal.
std::wstring_view Trim(std::wstring_view s) {
    while (!s.empty() && (IsBlank(s.front()) || s.front() == L'\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (IsBlank(s.back()) || s.back() == L'\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// ASCII-only upper-casing; other letters are left as they are, which is enough for tag names and
// "YES".
std::wstring Upper(std::wstring_view s) {
    std::wstring out(s);
    for (wchar_t& c : out) {
        if (c >= L'a' && c <= L'z') {
            c = static_cast<wchar_t>(c - L'a' + L'A');
        }
    }
    return out;
}

// The value of "#ENCODING:" read from the raw bytes (the tag itself is
// ASCII), as a character-set name iconv may know; empty when absent.
std::string EncodingTag(std::string_view bytes) {
    std::size_t pos = 0;
    // Scans only the header: blank lines are skipped and the first line not starting with '#' ends
    // the search.
    while (pos < bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', pos), bytes.size());
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        if (line.empty()) {
            continue;
        }
        if (line.front() != '#') {
            break;  // the header has ended
        }
        // Compares the first ten bytes case-insensitively, the length of "#ENCODING:".
        std::string upper(line.substr(0, std::min<std::size_t>(line.size(), 10)));
        for (char& c : upper) {
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        if (upper != "#ENCODING:") {
            continue;
        }
        std::string name;
        // Keeps only letters, digits, '-' and '_', so blanks and a CR are dropped; "#encoding:
        // cp1252\r" gives "cp1252".
        for (char c : line.substr(10)) {
            const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '_';
            if (ok) {
                name += c;
            }
        }
        return name;
    }
    return {};
}

// A few names that song texts use but iconv spells differently.
std::string IconvName(std::string name) {
    std::string upper = name;
    for (char& c : upper) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (upper == "UTF8") {
        return "UTF-8";
    }
    // "CP1252" has six characters and becomes "WINDOWS-1252"; "CP12520" passes unchanged.
    if (upper.starts_with("CP125") && upper.size() == 6) {
        return "WINDOWS-" + upper.substr(2);
    }
    return name;
}

std::optional<double> ReadDecimal(std::wstring_view text) {
    std::string ascii;
    for (wchar_t c : Trim(text)) {
        // A non-ASCII character rejects the value instead of being narrowed.
        if (c > 0x7F) {
            return std::nullopt;
        }
        ascii += c == L',' ? '.' : static_cast<char>(c);  // "120,5" is common
    }
    double value = 0;
    const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // The whole trimmed text must parse: "120,5" reads as 120.5, while "120 BPM", an empty tag,
    // infinity or NaN give nullopt.
    if (ascii.empty() || r.ec != std::errc() || r.ptr != ascii.data() + ascii.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// One whole number after optional blanks; pos moves past it.
std::optional<long long> ReadWhole(std::wstring_view line, std::size_t& pos) {
    while (pos < line.size() && IsBlank(line[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < line.size() && (line[pos] == L'-' || line[pos] == L'+')) {
        negative = line[pos] == L'-';
        ++pos;
    }
    // A sign with no digit after it fails, and pos has already moved past the sign.
    if (pos >= line.size() || line[pos] < L'0' || line[pos] > L'9') {
        return std::nullopt;
    }
    long long value = 0;
    while (pos < line.size() && line[pos] >= L'0' && line[pos] <= L'9') {
        value = value * 10 + (line[pos] - L'0');
        // Stops at the first digit that takes the value above kMaxBeat, long before long long
        // could overflow.
        if (value > kMaxBeat) {
            return std::nullopt;
        }
        ++pos;
    }
    return negative ? -value : value;
}

std::optional<NoteKind> KindOf(wchar_t type) {
    switch (type) {
        case L':':
            return NoteKind::Normal;
        case L'*':
            return NoteKind::Golden;
        case L'F':
            return NoteKind::Freestyle;
        case L'R':
            return NoteKind::Rap;
        case L'G':
            return NoteKind::GoldenRap;
        default:
            return std::nullopt;
    }
}

// The body of the text, read line by line after the header tags are known.
class BodyReader {
  public:
    explicit BodyReader(CommunitySong& song) : song_(song) {}

    // False with the fault's line number.
    bool Line(std::wstring_view raw, int number) {
        // Blanks at the end stay: a syllable's trailing blank ends a word.
        std::wstring_view line = raw;
        // Only the CR is cut from the end; leading blanks are dropped so indented lines still
        // parse.
        if (!line.empty() && line.back() == L'\r') {
            line.remove_suffix(1);
        }
        while (!line.empty() && IsBlank(line.front())) {
            line.remove_prefix(1);
        }
        // Blank lines and '#' lines inside the body are skipped, since Read has already taken the
        // tags.
        if (Trim(line).empty() || line.front() == L'#') {
            return true;
        }
        const wchar_t type = line.front();
        // The type must be followed by a non-letter, so "F 10 2 3 la" is a freestyle note but a
        // word such as "Foo" is not.
        if (const auto kind = KindOf(type); kind && line.size() > 1 && !IsLetter(line[1])) {
            return Note(*kind, line.substr(1), number);
        }
        if (type == L'-') {
            return Break(line.substr(1));
        }
        if (type == L'P' || type == L'p') {
            return Part(line.substr(1));
        }
        // Any other line, including an unknown type or a lone type character, fails the read.
        return false;
    }

    void Finish() { CloseLine(); }

  private:
    static bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

    // Example: BPM 300 and GAP 1000 give 1000 + 8 * 60000 / 1200 = 1400 ms for beat 8. A time
    // below zero, NaN included, or past kLatestNoteMs is refused.
    std::optional<int> Ms(long long beat) const {
        const double ms = song_.gapMs + static_cast<double>(beat) * 60000.0 / (song_.bpm * 4.0);
        if (!(ms >= 0.0) || ms > static_cast<double>(kLatestNoteMs)) {
            return std::nullopt;
        }
        return static_cast<int>(std::lround(ms));
    }

    bool Note(NoteKind kind, std::wstring_view rest, int number) {
        std::size_t pos = 0;
        const auto start = ReadWhole(rest, pos);
        const auto length = ReadWhole(rest, pos);
        const auto pitch = ReadWhole(rest, pos);
        // Pitch is bounded to ±1000 before 60 is added; a negative length is refused, a zero
        // length allowed.
        if (!start || !length || !pitch || *length < 0 || *pitch < -1000 || *pitch > 1000) {
            return false;
        }
        // The text follows one separating blank; any further blanks belong
        // to the syllable (they mark where a word begins).
        if (pos < rest.size() && !IsBlank(rest[pos])) {
            return false;
        }
        // Example: the rest " 0 2 5  la" gives the text " la".
        const std::wstring_view text = pos < rest.size() ? rest.substr(pos + 1) : L"";
        const long long beat = *start + offset_;
        // Only the start is compared, so equal starts and overlapping notes pass; lastBeat_ moves
        // only after the note is accepted.
        if (beat < lastBeat_) {
            return false;  // notes of a part never go back in time
        }
        const auto startMs = Ms(beat);
        const auto endMs = Ms(beat + *length);
        if (!startMs || !endMs) {
            return false;
        }
        lastBeat_ = beat;
        current_.notes.push_back(
            {kind, *startMs, *endMs, static_cast<int>(*pitch) + 60, std::wstring(text), number});
        return true;
    }

    bool Break(std::wstring_view rest) {
        std::size_t pos = 0;
        const auto first = ReadWhole(rest, pos);
        if (!first) {
            return false;
        }
        const auto second = ReadWhole(rest, pos);
        // The second number is optional, but anything else after the first makes the line fail.
        if (!Trim(rest.substr(std::min(pos, rest.size()))).empty() && !second) {
            return false;
        }
        // The line is closed outside relative mode as well, where the break's numbers only have to
        // parse.
        CloseLine();
        if (song_.relative) {
            // Later beats count from the new line's start.
            offset_ += second ? *second : *first;
            if (offset_ < -kMaxBeat || offset_ > kMaxBeat) {
                return false;
            }
        }
        return true;
    }

    bool Part(std::wstring_view rest) {
        const std::wstring_view number = Trim(rest);
        SongPart part;
        if (number == L"1") {
            part = SongPart::First;
        } else if (number == L"2") {
            part = SongPart::Second;
        } else if (number == L"3") {
            part = SongPart::Both;
        } else {
            return false;
        }
        // Switching part closes the line and resets the offset and the ordering check, so P2 may
        // start before P1 ended.
        CloseLine();
        current_.part = part;
        // Each part has its own time line.
        offset_ = 0;
        lastBeat_ = -kMaxBeat;
        return true;
    }

    void CloseLine() {
        // A line is added only when it has notes, keeping CommunityLine's non-empty rule; current_
        // keeps its part for the next line.
        if (!current_.notes.empty()) {
            song_.lines.push_back(current_);
            current_.notes.clear();
        }
    }

    CommunitySong& song_;
    CommunityLine current_;
    long long offset_ = 0;
    long long lastBeat_ = -kMaxBeat;
};

// Splits into lines without their ends; numbers count from 1.
std::vector<std::wstring_view> Lines(std::wstring_view text) {
    std::vector<std::wstring_view> lines;
    std::size_t pos = 0;
    // "<=" emits a last, possibly empty line after a trailing '\n': "a\n" gives {"a", ""}.
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find(L'\n', pos), text.size());
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

// "#NAME:value" into the tag map; the first of a repeated tag counts.
void ReadTag(std::wstring_view line, CommunitySong& song) {
    const std::size_t colon = line.find(L':');
    if (colon == std::wstring_view::npos) {
        return;
    }
    // Name and value are trimmed and the name upper-cased, so "#bpm :" and "#BPM:" are one tag.
    song.tags.emplace(Upper(Trim(line.substr(1, colon - 1))),
                      std::wstring(Trim(line.substr(colon + 1))));
}

std::wstring Tag(const CommunitySong& song, const wchar_t* name) {
    const auto it = song.tags.find(name);
    return it == song.tags.end() ? std::wstring() : it->second;
}

// The 1-based number of the first trimmed line that starts with '#' and the name in any case, 0
// when there is none; it only locates a NoBpm or BadTiming result.
int TagLine(const std::vector<std::wstring_view>& lines, std::wstring_view name) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::wstring_view line = Trim(lines[i]);
        if (line.size() > name.size() && line.front() == L'#' &&
            Upper(line.substr(1, name.size())) == name) {
            return static_cast<int>(i + 1);
        }
    }
    return 0;
}

// BPM, GAP and the other tags the import uses; nullopt-free on success.
ReadResult ApplyTags(const std::vector<std::wstring_view>& lines, CommunitySong& song) {
    song.title = Tag(song, L"TITLE");
    song.artist = Tag(song, L"ARTIST");
    song.audio = Tag(song, L"AUDIO");
    if (song.audio.empty()) {
        song.audio = Tag(song, L"MP3");
    }
    song.cover = Tag(song, L"COVER");
    // RELATIVE counts only when its value is "yes" in any case.
    song.relative = Upper(Tag(song, L"RELATIVE")) == L"YES";
    const auto bpm = ReadDecimal(Tag(song, L"BPM"));
    // A missing, unparsable, zero, negative or too large BPM is NoBpm; TagLine gives 0 when the
    // tag is absent.
    if (!bpm || !(*bpm > 0.0) || *bpm > kMaxBpm) {
        return {ReadProblem::NoBpm, TagLine(lines, L"BPM")};
    }
    song.bpm = *bpm;
    // GAP is optional; when present it must parse and lie within ±kLatestNoteMs, and it may be
    // negative or fractional.
    if (song.tags.count(L"GAP") != 0) {
        const auto gap = ReadDecimal(Tag(song, L"GAP"));
        if (!gap || std::fabs(*gap) > static_cast<double>(kLatestNoteMs)) {
            return {ReadProblem::BadTiming, TagLine(lines, L"GAP")};
        }
        song.gapMs = *gap;
    }
    return {};
}

}  // namespace

std::wstring CommunitySongReader::DecodeText(std::string_view bytes) {
    // The mark is checked first, so such a file decodes as UTF-8 whatever its ENCODING tag says.
    if (bytes.starts_with(kUtf8Bom)) {
        return platform::FromUtf8(bytes.substr(kUtf8Bom.size()));
    }
    // UTF-8 that validates wins over an ENCODING tag.
    if (platform::IsValidUtf8(bytes)) {
        return platform::FromUtf8(bytes);
    }
    if (const std::string name = EncodingTag(bytes); !name.empty()) {
        // If the named set is unknown or fails, decoding falls back to Windows-1252.
        if (auto text = platform::FromCharset(bytes, IconvName(name).c_str())) {
            return std::move(*text);
        }
    }
    return platform::FromWindows1252(bytes);
}

ReadResult CommunitySongReader::ReadBytes(std::string_view bytes, CommunitySong& song) {
    return Read(DecodeText(bytes), song);
}

ReadResult CommunitySongReader::Read(std::wstring_view text, CommunitySong& song) {
    // The song is reset first, so fields of an earlier read never mix in.
    song = CommunitySong{};
    const std::vector<std::wstring_view> lines = Lines(text);
    std::size_t end = lines.size();  // the "E" line, or the end of the text
    // Tags come from every line before "E", not only the leading header, so a tag among the notes
    // still applies.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::wstring_view line = Trim(lines[i]);
        if (line == L"E") {
            end = i;
            break;
        }
        if (!line.empty() && line.front() == L'#') {
            ReadTag(line, song);
        }
    }
    if (const ReadResult tags = ApplyTags(lines, song); !tags.Ok()) {
        return tags;
    }
    BodyReader body(song);
    for (std::size_t i = 0; i < end; ++i) {
        // Any body fault is reported as BadTiming with that line's number, whatever the cause.
        if (!body.Line(lines[i], static_cast<int>(i + 1))) {
            return {ReadProblem::BadTiming, static_cast<int>(i + 1)};
        }
    }
    body.Finish();
    if (song.lines.empty()) {
        return {ReadProblem::NoNotes, 0};
    }
    return {};
}

}  // namespace songimport
