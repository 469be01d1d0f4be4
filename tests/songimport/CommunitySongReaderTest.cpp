// The community song text: each fixture song read, written as the
// program's lyric file, and read back by the melody reader and the lyric
// display as they read every lyric file.
#include <gtest/gtest.h>

#include <cwchar>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "evaluation/Melody.h"
#include "karaoke/LrcManager.h"
#include "karaoke/LyricLoader.h"
#include "platform/text/CodePage936.h"
#include "songimport/CommunityLyric.h"
#include "songimport/CommunitySongReader.h"
#include "songimport/LyricWriter.h"

namespace {

using namespace songimport;

// Checks the community song reader from start to finish. Each fixture's bytes are decoded and
// parsed into a CommunitySong. LyricWriter turns the song into lyric-file text through
// CommunityLyric::Lines, and that text goes through code page 936 and back. The melody parser and
// LrcManager then read it, and their timed pitches and display lines are compared with the
// expected values. Later tests cover header tags, duet part marks, problem lines, syllable blanks,
// brackets in words, byte decoding and LyricWriter's note names and time tags. R is the no-pitch
// value expected for melody entries that carry no pitch.
constexpr int R = evaluation::kNoPitch;

// Reads the whole file in binary so the reader sees raw bytes, BOM included; a file that cannot be
// opened yields an empty string.
std::string Fixture(const std::string& name) {
    std::ifstream f(std::string(SONGIMPORT_SONGS) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The lyric file's text as the program reads it back (through its code page).
std::wstring LyricFileText(const CommunitySong& song) {
    const std::wstring text =
        LyricWriter::Text(song.title, song.artist, CommunityLyric::Lines(song));
    // Encoding to code page 936 and decoding again gives the text the program gets when it reads
    // the written file. Characters the code page lacks come back changed, as the n with tilde
    // turning into '?' in the cp1252 case shows.
    return platform::FromCodePage936(platform::ToCodePage936(text));
}

std::vector<std::pair<int, int>> Melody(const std::wstring& lyric) {
    std::vector<std::pair<int, int>> out;
    // Each parsed entry is reduced to its time in ms and its pitch code, so whole melodies can be
    // compared with ==.
    for (MelodyEntry e : evaluation::ParseMelody(lyric)) {
        out.emplace_back(evaluation::MelodyTime(e), evaluation::MelodyPitch(e));
    }
    return out;
}

std::vector<std::wstring> DisplayLines(const std::wstring& lyric) {
    LrcManager document;
    // Load gets the text with note annotations removed, the form the display reads. EXPECT is used
    // because gtest's ASSERT macros only work in functions returning void.
    EXPECT_TRUE(document.Load(StripNoteAnnotations(lyric)));
    std::vector<std::wstring> lines;
    // Display lines are numbered from 1 through DisplayLineCount inclusive.
    for (int i = 1; i <= document.DisplayLineCount(); ++i) {
        lines.push_back(document.LineText(i));
    }
    return lines;
}

// One fixture file together with the title, melody and display lines it must produce.
struct SongCase {
    const char* file;
    std::wstring title;
    std::vector<std::pair<int, int>> melody;  // ms, pitch code
    std::vector<std::wstring> lines;
};

TEST(CommunitySongReader, FixtureSongsGiveTheirMelodyAndLines) {
    // Worked example from normal.txt: the entry at 1250 ms is the 1000 ms gap plus 4 beats of 62.5
    // ms. Every expected melody here ends with two rest entries 100 ms apart.
    const std::vector<SongCase> cases = {
        // BPM 240, GAP 1000: a beat is 62.5 ms; pitch 0 is C4, code -36.
        {"normal.txt",
         L"Paper Boats",
         {{1000, -36},
          {1250, -28},
          {1500, -20},
          {2000, R},
          {2250, -16},
          {2500, -20},
          {2750, -36},
          {3250, R},
          {3350, R}},
         {L"Paper boats", L"on the stream"}},
        // Golden sings like normal; freestyle, rap and golden rap have words
        // but no pitch.
        {"kinds.txt",
         L"Kinds",
         {{0, -48},
          {250, 0},
          {500, R},
          {750, R},
          {1000, R},
          {1250, R},
          {1500, 12},
          {1750, R},
          {1850, R}},
         {L"sing gold free rap beat", L"high"}},
        // Relative: "- 4 6" moves later beats by 6, "- 5" by 5 more.
        {"relative.txt",
         L"Relative Steps",
         {{2000, -36},
          {2250, -32},
          {2500, R},
          {2750, -28},
          {3000, -24},
          {3250, R},
          {3500, -20},
          {3880, R},
          {3980, R}},
         {L"one two", L"three four", L"five"}},
        // The overlapping lines share one lyric line: the first part's words
        // are timed and sung, the second's shown beside them.
        {"duet.txt",
         L"Two Voices",
         {{500, -36},
          {750, -28},
          {1000, R},
          {1250, -8},
          {1500, -16},
          {1750, -20},
          {1880, R},
          {2000, -20},
          {2250, -16},
          {2500, R},
          {2600, R}},
         {L"I call", L"you answer", L"together", L"we sing"}},
        // Windows-1252; the code page of lyric files has no n with tilde.
        {"cp1252.txt",
         L"Caf\u00e9 Se\u00f1or",
         {{100, -36}, {400, -28}, {700, R}, {800, R}},
         {L"caf\u00e9 \u201cse?or\u201d"}},
        {"utf8-bom.txt",
         L"Gr\u00fc\u00dfe",
         {{100, -36}, {400, -28}, {700, R}, {800, R}},
         {L"\u6cb3\u4e0a"}},
        // BPM 300,5 (a decimal comma) and a negative GAP: beat 10 is 249 ms.
        {"bpm-gap.txt", L"Odd Clock", {{250, -36}, {350, -32}, {400, R}, {500, R}}, {L"latestart"}},
    };
    // All fixtures share one test, so the trace labels each failure with its file name.
    for (const SongCase& c : cases) {
        SCOPED_TRACE(c.file);
        CommunitySong song;
        const ReadResult r = CommunitySongReader::ReadBytes(Fixture(c.file), song);
        // A failed read ends the whole test, not just this case, and prints the line where the
        // problem was found.
        ASSERT_TRUE(r.Ok()) << "line " << r.line;
        EXPECT_EQ(song.title, c.title);
        // Every fixture names backing.wav as its audio.
        EXPECT_EQ(song.audio, L"backing.wav");
        const std::wstring lyric = LyricFileText(song);
        // The written lyric text is printed on a mismatch, to show what the melody was parsed
        // from.
        EXPECT_EQ(Melody(lyric), c.melody) << std::string(lyric.begin(), lyric.end());
        EXPECT_EQ(DisplayLines(lyric), c.lines);
    }
}

TEST(CommunitySongReader, DuetPartsBecomePartMarks) {
    CommunitySong song;
    ASSERT_TRUE(CommunitySongReader::ReadBytes(Fixture("duet.txt"), song).Ok());
    EXPECT_TRUE(song.IsDuet());
    LrcManager document;
    ASSERT_TRUE(document.Load(StripNoteAnnotations(LyricFileText(song))));
    std::vector<int> codes;
    // Collects the code of every part mark in every entry, in the order Entries yields them.
    for (const auto& [start, entry] : document.Entries()) {
        for (int p = 0; p < entry.partCount; ++p) {
            codes.push_back(entry.parts[p].code);
        }
    }
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 0, 1})) << "{M} is code 0, {W} code 1";
}

TEST(CommunitySongReader, HeaderTagsAreKeptUnknownOnesToo) {
    CommunitySong song;
    // Known tags land in their own fields, while unrecognised ones such as MOOD and YEAR are kept
    // in tags under their names.
    ASSERT_TRUE(CommunitySongReader::ReadBytes(Fixture("normal.txt"), song).Ok());
    EXPECT_EQ(song.artist, L"Test Choir");
    EXPECT_EQ(song.cover, L"cover.png");
    EXPECT_EQ(song.tags.at(L"MOOD"), L"calm");
    EXPECT_EQ(song.tags.at(L"YEAR"), L"2026");
    EXPECT_DOUBLE_EQ(song.bpm, 240);
    EXPECT_DOUBLE_EQ(song.gapMs, 1000);
}

TEST(CommunitySongReader, AudioTagIsPreferredToMp3) {
    CommunitySong song;
    // Both tags are present, with MP3 first; the audio must come from AUDIO.
    ASSERT_TRUE(CommunitySongReader::Read(
                    L"#VERSION:1.0.0\n#MP3:old.mp3\n#AUDIO:new.ogg\n#BPM:100\n: 0 1 0 a\n", song)
                    .Ok());
    EXPECT_EQ(song.audio, L"new.ogg");
}

TEST(CommunitySongReader, ProblemsNameTheirLine) {
    struct Case {
        const wchar_t* text;
        ReadProblem problem;
        int line;
    };
    // Lines count from 1, and 0 means the problem concerns the whole text rather than one line, as
    // with no BPM tag at all or no notes. A BPM that is zero, negative or not a number is NoBpm at
    // the tag's own line. In the last case the note comes after E, so no note is read.
    const Case cases[] = {
        {L"#TITLE:x\n: 0 1 0 a\n", ReadProblem::NoBpm, 0},
        {L"#BPM:0\n: 0 1 0 a\n", ReadProblem::NoBpm, 1},
        {L"#TITLE:x\n#BPM:-120\n: 0 1 0 a\n", ReadProblem::NoBpm, 2},
        {L"#BPM:fast\n: 0 1 0 a\n", ReadProblem::NoBpm, 1},
        {L"#BPM:100\n#GAP:soon\n: 0 1 0 a\n", ReadProblem::BadTiming, 2},
        {L"#BPM:100\n: 0 1 0 a\n: 1 x 0 b\n", ReadProblem::BadTiming, 3},
        {L"#BPM:100\n: 0 -1 0 a\n", ReadProblem::BadTiming, 2},
        {L"#BPM:100\n: 4 1 0 a\n: 2 1 0 b\n", ReadProblem::BadTiming, 3},   // back in time
        {L"#BPM:100\n#GAP:-5000\n: 0 1 0 a\n", ReadProblem::BadTiming, 3},  // before 0
        {L"#BPM:1\n: 999999 1 0 a\n", ReadProblem::BadTiming, 2},           // past an hour
        {L"#BPM:100\n: 99999999999 1 0 a\n", ReadProblem::BadTiming, 2},
        {L"#BPM:100\nB 0 1 0 a\n", ReadProblem::BadTiming, 2},
        {L"#BPM:100\nP4\n: 0 1 0 a\n", ReadProblem::BadTiming, 2},
        {L"#BPM:100\n: 0 1 0 a\n- x\n", ReadProblem::BadTiming, 3},
        {L"#BPM:100\n:0 1 0a\n", ReadProblem::BadTiming, 2},
        {L"#BPM:100\n#TITLE:x\n", ReadProblem::NoNotes, 0},
        {L"#BPM:100\nE\n: 0 1 0 a\n", ReadProblem::NoNotes, 0},
    };
    for (const Case& c : cases) {
        // All case texts are ASCII, so copying each wchar_t into a char gives a readable trace.
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        CommunitySong song;
        const ReadResult r = CommunitySongReader::Read(c.text, song);
        EXPECT_EQ(r.problem, c.problem);
        EXPECT_EQ(r.line, c.line);
    }
}

TEST(CommunitySongReader, SyllablesKeepTheirBlanksAndTheTextAfterOneSeparator) {
    CommunitySong song;
    // After the pitch, exactly one separator (blank or tab) is dropped and the rest is kept, so "
    // lead" gives " lead". The CR of CRLF is not part of the text, so "tail " keeps its trailing
    // blank, and a note with no text gives "". With no "-" line, all three notes fall into one
    // line.
    ASSERT_TRUE(CommunitySongReader::Read(
                    L"#BPM:100\r\n: 0 1 0  lead\r\n:\t1\t1\t0\ttail \r\n: 2 1 0\r\n", song)
                    .Ok());
    ASSERT_EQ(song.lines.size(), 1u);
    const auto& notes = song.lines[0].notes;
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].text, L" lead");
    EXPECT_EQ(notes[1].text, L"tail ");
    EXPECT_EQ(notes[2].text, L"");
}

TEST(CommunitySongReader, WordsNeverReadAsTagsOrAnnotations) {
    // Brackets of every kind in the words: the melody still has one entry
    // per note, and the display shows the words.
    CommunitySong song;
    // At BPM 240, beat 4 falls at 250 ms, and pitch 2 gives code -28 where pitch 0 gives -36. The
    // entries at 500 and 600 ms are the closing rests.
    ASSERT_TRUE(
        CommunitySongReader::Read(L"#TITLE:[x]\n#BPM:240\n: 0 4 0 (oh) \n: 4 4 2 <a>{W}[1]\n", song)
            .Ok());
    const std::wstring lyric = LyricFileText(song);
    EXPECT_EQ(Melody(lyric),
              (std::vector<std::pair<int, int>>{{0, -36}, {250, -28}, {500, R}, {600, R}}));
    // The display shows each ASCII bracket as its full-width form, for example U+FF08 for '(', so
    // none is taken as a tag or annotation.
    EXPECT_EQ(DisplayLines(lyric),
              std::vector<std::wstring>{L"\uff08oh\uff09 \uff1ca\uff1e\uff5bW\uff5d\uff3b1\uff3d"});
}

TEST(CommunitySongReader, TextEncodings) {
    struct Case {
        const char* bytes;
        std::wstring text;
    };
    // Valid UTF-8 decodes as UTF-8 with or without a BOM. Other bytes are read as Windows-1252,
    // and a byte undefined there becomes U+FFFD. An ENCODING tag chooses the code page by either
    // form of its name and stays in the text. An unknown name falls back to the same reading as no
    // tag.
    const Case cases[] = {
        {"\xEF\xBB\xBF#TITLE:\xC3\xA9", L"#TITLE:\u00e9"},  // UTF-8 with BOM
        {"#TITLE:\xC3\xA9", L"#TITLE:\u00e9"},              // UTF-8 without
        {"#TITLE:\xE9\x80", L"#TITLE:\u00e9\u20ac"},        // Windows-1252
        {"#TITLE:\x81x", L"#TITLE:\ufffdx"},                // undefined there
        {"#ENCODING:CP1250\n#TITLE:\x9A", L"#ENCODING:CP1250\n#TITLE:\u0161"},
        {"#ENCODING:latin2\n#TITLE:\xB1", L"#ENCODING:latin2\n#TITLE:\u0105"},
        {"#ENCODING:no-such-set\n#TITLE:\xE9", L"#ENCODING:no-such-set\n#TITLE:\u00e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(CommunitySongReader::DecodeText(c.bytes), c.text);
    }
}

TEST(LyricWriter, NoteNamesAndTheirRange) {
    // Note numbers follow MIDI numbering, with 60 as C4 and 69 as A4, and sharps are used for
    // black keys.
    EXPECT_EQ(LyricWriter::NoteName(60), L"C4");
    EXPECT_EQ(LyricWriter::NoteName(58), L"A#3");
    EXPECT_EQ(LyricWriter::NoteName(69), L"A4");
    // Beyond what a pitch code holds: the nearest end, never a rest.
    EXPECT_EQ(LyricWriter::NoteName(0), L"D2");
    EXPECT_EQ(LyricWriter::NoteName(200), L"E7");
    // TimeTag rounds to hundredths with carry: 61234 ms gives 01:01.23, and 59996 ms, which is
    // 59.996 s, rounds to 60.00 s and becomes 01:00.00.
    EXPECT_EQ(LyricWriter::TimeTag(61234, L'[', L']'), L"[01:01.23]");
    EXPECT_EQ(LyricWriter::TimeTag(59996, L'<', L'>'), L"<01:00.00>");
}

}  // namespace
