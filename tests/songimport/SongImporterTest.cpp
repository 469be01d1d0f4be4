// Importing songs into a song folder and onto a shelf kept in memory.
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/CatalogueJson.h"
#include "content/HlfContainer.h"
#include "evaluation/Melody.h"
#include "platform/text/Utf.h"
#include "songimport/SongFinder.h"
#include "songimport/SongImporter.h"
#include "support/SongFolders.h"
#include "support/TestSupport.h"

namespace {

using namespace songimport;
using namespace songimport_test;
using testing_support::TempDir;

// Drives SongImporter with fixture songs copied into a temporary source folder. The importer
// writes into a temporary data folder and records added songs on MemoryShelf, an ISongShelf kept
// in memory. Tests check each fixture's verdict, problem line and replaced-character count, and
// that a failed import leaves no files. They also cover duplicates, undecodable audio, a cover
// used as the icon, a shelf that refuses, and the program's own lyric files, both plain and in an
// hlf container. SongFinder's folder walk and the "local-" id prefix are checked last.
const fs::path kSongs = SONGIMPORT_SONGS;

// HasSong scans the stored songs by songId. Setting refuse makes AddSong fail without storing
// anything, which drives the CannotWrite case.
class MemoryShelf final : public ISongShelf {
  public:
    bool HasSong(const std::wstring& id) override {
        return std::any_of(songs.begin(), songs.end(),
                           [&](const CSongItem& s) { return s.songId == id; });
    }
    bool AddSong(const CSongItem& song) override {
        if (refuse) {
            return false;
        }
        songs.push_back(song);
        return true;
    }
    std::vector<CSongItem> songs;
    bool refuse = false;
};

// Reads the whole file in binary; the result is empty if the file cannot be opened.
std::string Bytes(const std::wstring& path) {
    std::string bytes;
    std::ifstream f(platform::ToUtf8(path), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return bytes;
}

// Members are initialised in declaration order, so data and shelf already exist when importer is
// built from data.Folder() and shelf. Moving importer above them would use them before they are
// constructed.
struct Fixture {
    TempDir sources;
    TempDir data;
    MemoryShelf shelf;
    SongImporter importer{data.Folder() + L"song/", shelf};
    fs::path Place(const std::string& name) { return PlaceSong(kSongs, sources.Path(), name); }
    ImportResult Import(const fs::path& p) {
        return importer.Import(platform::FromUtf8(p.string()));
    }
};

TEST(SongImporter, EachFixtureGetsItsVerdict) {
    struct Case {
        const char* file;
        ImportVerdict verdict;
        int line;
        int replaced;
    };
    // line is the problem's line in the song text, or 0 when there is none; replaced counts
    // characters the lyric code page cannot hold.
    const Case cases[] = {
        {"normal.txt", ImportVerdict::Imported, 0, 0},
        {"kinds.txt", ImportVerdict::Imported, 0, 0},
        {"relative.txt", ImportVerdict::Imported, 0, 0},
        {"duet.txt", ImportVerdict::Imported, 0, 0},
        {"cp1252.txt", ImportVerdict::Imported, 0, 2},    // n with tilde, in title and words
        {"utf8-bom.txt", ImportVerdict::Imported, 0, 1},  // sharp s
        {"bpm-gap.txt", ImportVerdict::Imported, 0, 0},
        {"missing-audio.txt", ImportVerdict::NoAudio, 0, 0},
        {"broken-line.txt", ImportVerdict::BadTiming, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Fixture f;
        const fs::path text = f.Place(c.file);
        const ImportResult r = f.Import(text);
        EXPECT_EQ(r.verdict, c.verdict) << r.Text();
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.replacedCharacters, c.replaced);
        if (c.verdict != ImportVerdict::Imported) {
            EXPECT_TRUE(f.shelf.songs.empty());
            EXPECT_EQ(FilesBelow(f.data.Path()), 0) << "a failed song leaves nothing";
            continue;
        }
        ASSERT_EQ(f.shelf.songs.size(), 1u);
        const CSongItem& s = f.shelf.songs[0];
        EXPECT_TRUE(s.songId.starts_with(L"local-")) << platform::ToUtf8(s.songId);
        EXPECT_EQ(s.songId, r.songId);
        // The entry's name and singer must match what the import result reports.
        EXPECT_EQ(s.status, 2);
        EXPECT_EQ(s.name, r.title);
        EXPECT_EQ(s.singer, r.artist);
        EXPECT_FALSE(s.singer.empty());
        // The backing track is copied as it is, not re-encoded.
        EXPECT_EQ(Bytes(s.musicLocation),
                  Bytes(platform::FromUtf8((text.parent_path() / "backing.wav").string())));
        EXPECT_EQ(s.musicSize, static_cast<int>(Bytes(s.musicLocation).size()));
        EXPECT_EQ(s.lyricSize, static_cast<int>(Bytes(s.lyricLocation).size()));
        CMelody melody;
        EXPECT_TRUE(melody.Load(s.lyricLocation));
        EXPECT_TRUE(melody.HasNotes());
        // The two files are the copied backing track and the written lyric file.
        EXPECT_EQ(FilesBelow(f.data.Path()), 2) << "no temporary file is left";
    }
}

TEST(SongImporter, TheSameSongTwiceIsAlreadyThere) {
    Fixture f;
    const fs::path text = f.Place("normal.txt");
    ASSERT_EQ(f.Import(text).verdict, ImportVerdict::Imported);
    // The lyric's bytes are kept now to show that later imports do not rewrite it.
    const std::string lyric = Bytes(f.shelf.songs[0].lyricLocation);
    // Another copy of the same text elsewhere is the same song.
    const fs::path copy = PlaceSong(kSongs, f.sources.Path() / "again", "normal.txt");
    EXPECT_EQ(f.Import(text).verdict, ImportVerdict::AlreadyThere);
    EXPECT_EQ(f.Import(copy).verdict, ImportVerdict::AlreadyThere);
    EXPECT_EQ(f.shelf.songs.size(), 1u);
    EXPECT_EQ(Bytes(f.shelf.songs[0].lyricLocation), lyric);
    EXPECT_EQ(FilesBelow(f.data.Path()), 2);
}

TEST(SongImporter, AudioThatDoesNotDecodeIsRefused) {
    Fixture f;
    const fs::path text = f.Place("normal.txt");
    // Overwriting backing.wav with 4000 filler bytes keeps the file present, so the refusal comes
    // from decoding rather than from a missing track.
    testing_support::WriteBytes((text.parent_path() / "backing.wav").string(),
                                std::string(4000, '\x5a'));
    EXPECT_EQ(f.Import(text).verdict, ImportVerdict::AudioNotDecodable);
    EXPECT_EQ(FilesBelow(f.data.Path()), 0);
}

TEST(SongImporter, CoverBecomesTheIcon) {
    Fixture f;
    const fs::path text = f.Place("normal.txt");
    // normal.txt's cover tag is cover.png, while the file here is named in upper case; the import
    // still finds it and copies it as the icon.
    testing_support::WriteBytes((text.parent_path() / "COVER.PNG").string(), "png bytes");
    ASSERT_EQ(f.Import(text).verdict, ImportVerdict::Imported);
    const CSongItem& s = f.shelf.songs[0];
    EXPECT_TRUE(s.iconOnDisk);
    EXPECT_TRUE(s.iconLocation.ends_with(L".png"));
    EXPECT_EQ(Bytes(s.iconLocation), "png bytes") << "names written on another system match";
}

TEST(SongImporter, AShelfThatCannotKeepTheSongLeavesNothing) {
    Fixture f;
    f.shelf.refuse = true;
    // When the shelf refuses, the verdict is CannotWrite and nothing the import wrote stays in the
    // data folder.
    EXPECT_EQ(f.Import(f.Place("normal.txt")).verdict, ImportVerdict::CannotWrite);
    EXPECT_EQ(FilesBelow(f.data.Path()), 0);
}

TEST(SongImporter, LyricFilesOfTheProgramsOwnForm) {
    const std::string lrc =
        "[ti:Own Song]\r\n[ar:Own Band]\r\n"
        "[00:01.00]<00:01.00>la(A4)<00:02.00>la(B4)<00:03.00>(X)\r\n";
    Fixture f;
    const fs::path plain = fs::path(f.sources.Path()) / "plain";
    const fs::path sealed = fs::path(f.sources.Path()) / "sealed";
    const fs::path silent = fs::path(f.sources.Path()) / "silent";
    const fs::path lonely = fs::path(f.sources.Path()) / "lonely";
    // plain holds an lrc beside a wav. sealed holds the same text in an hlf container beside
    // music.wav. silent has timed words but no notes, and lonely has a lyric with no audio.
    for (const fs::path& p : {plain, sealed, silent, lonely}) {
        fs::create_directories(p);
    }
    testing_support::WriteBytes((plain / "own.lrc").string(), lrc);
    WriteBacking(plain / "own.wav", 0.3);
    std::vector<std::uint8_t> container;
    ASSERT_EQ(
        hlf::EncipherContainer(std::vector<std::uint8_t>(lrc.begin(), lrc.end()), container, 3),
        hlf::Status::Ok);
    testing_support::WriteBytes((sealed / "lyric.hlf").string(),
                                std::string(container.begin(), container.end()));
    WriteBacking(sealed / "music.wav", 0.3);
    testing_support::WriteBytes((silent / "words.lrc").string(), "[00:01.00]just words\r\n");
    WriteBacking(silent / "words.wav", 0.3);
    testing_support::WriteBytes((lonely / "own2.lrc").string(), lrc + "[00:04.00]\r\n");

    const ImportResult a = f.Import(plain / "own.lrc");
    EXPECT_EQ(a.verdict, ImportVerdict::Imported) << a.Text();
    EXPECT_EQ(a.title, L"Own Song");
    EXPECT_EQ(a.artist, L"Own Band");
    const ImportResult b = f.Import(sealed / "lyric.hlf");
    EXPECT_EQ(b.verdict, ImportVerdict::Imported) << b.Text();
    ASSERT_EQ(f.shelf.songs.size(), 2u);
    // songs[0] comes from plain and songs[1] from sealed; each lyric file is copied byte for byte,
    // and the container keeps its .hlf name.
    EXPECT_EQ(Bytes(f.shelf.songs[0].lyricLocation), lrc) << "copied as it is";
    EXPECT_TRUE(f.shelf.songs[1].lyricLocation.ends_with(L".hlf"));
    EXPECT_EQ(Bytes(f.shelf.songs[1].lyricLocation),
              std::string(container.begin(), container.end()));
    EXPECT_EQ(f.Import(silent / "words.lrc").verdict, ImportVerdict::NoNotes);
    EXPECT_EQ(f.Import(lonely / "own2.lrc").verdict, ImportVerdict::NoAudio);
    // An audio file on its own is NotASong, and a path that does not exist is NotFound.
    EXPECT_EQ(f.Import(plain / "own.wav").verdict, ImportVerdict::NotASong);
    EXPECT_EQ(f.Import(plain / "gone.txt").verdict, ImportVerdict::NotFound);
}

TEST(SongFinder, WalksFoldersForSongTextsAndLyricFiles) {
    TempDir root;
    const fs::path r = root.Path();
    fs::create_directories(r / "a" / "deep");
    fs::create_directories(r / "b");
    fs::create_directories(r / "c");
    testing_support::WriteBytes((r / "a" / "deep" / "song.TXT").string(),
                                "\xEF\xBB\xBF\n#TITLE:x\n");
    testing_support::WriteBytes((r / "a" / "readme.txt").string(), "just notes\n");
    testing_support::WriteBytes((r / "b" / "song.txt").string(), "#TITLE:y\n");
    testing_support::WriteBytes((r / "b" / "song.lrc").string(), "[00:01.00]words\n");
    testing_support::WriteBytes((r / "c" / "lyric.hlf").string(), "x");
    testing_support::WriteBytes((r / "c" / "music.mp3").string(), "x");
    // The link points back to the root; the expected list holds each file once, so the walk does
    // not repeat through it.
    fs::create_directory_symlink(r, r / "c" / "loop");
    const auto found = SongFinder::Find(platform::FromUtf8(r.string()));
    // The upper-case song.TXT with a BOM counts, readme.txt without tags does not, b yields only
    // song.txt and c only lyric.hlf. Results come in path order.
    const std::vector<std::wstring> expected = {
        platform::FromUtf8((r / "a" / "deep" / "song.TXT").string()),
        platform::FromUtf8((r / "b" / "song.txt").string()),
        platform::FromUtf8((r / "c" / "lyric.hlf").string()),
    };
    EXPECT_EQ(found, expected);
    // A file is taken as it is, whatever it is.
    EXPECT_EQ(SongFinder::Find(expected[1]), std::vector<std::wstring>{expected[1]});
}

}  // namespace

namespace {

TEST(LocalSongIds, CatalogueAnswersNeverUseTheRangeTheDownloadedListKeepsIt) {
    catalogue::RawSongList list;
    // Only the id starting with "local-" is dropped and counted in rejected; "locally" lacks the
    // hyphen and is kept.
    ASSERT_TRUE(catalogue::ParseSongList(
        R"({"o":"0","a":[{"a1":"local-0123456789abcdef"},{"a1":"1234"},{"a1":"locally"}]})", list));
    ASSERT_EQ(list.songs.size(), 2u);
    EXPECT_EQ(list.songs[0].songId, L"1234");
    EXPECT_EQ(list.songs[1].songId, L"locally");
    EXPECT_EQ(list.rejected, 1);

    CSongItem imported;
    imported.songId = L"local-0123456789abcdef";
    std::vector<CSongItem> back;
    // The download list writes such an id and reads it back unchanged.
    ASSERT_TRUE(catalogue::ParseDownloadList(catalogue::WriteDownloadList({imported}), back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].songId, imported.songId);
}

}  // namespace
