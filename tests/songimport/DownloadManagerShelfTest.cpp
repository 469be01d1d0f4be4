// Imported songs in the running program's download manager: listed,
// searched, announced to the pages, kept across a restart and deleted like
// downloaded songs.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/text/Utf.h"
#include "songimport/DownloadManagerShelf.h"
#include "songimport/SongImporter.h"
#include "support/SongFolders.h"
#include "support/TempDir.h"

namespace {

using namespace songimport;
using namespace songimport_test;
using testing_support::TempDir;

// Runs SongImporter against a real CDownloaderManager through DownloadManagerShelf, with the
// song's source folder and the program's home both in temporary folders. A listener counts
// successful OnSongDownloaded calls, showing that the pages hear of an import once and not again
// when it is repeated. A search finds the song. A second manager built on the same home then finds
// it again, and deleting it there removes the entry along with its music and lyric files.
const fs::path kSongs = SONGIMPORT_SONGS;

// Counts only calls whose result is 0 and remembers the last announced song id.
class Announcements final : public IDownloadManagerListener {
  public:
    void OnSongDownloaded(int result, const std::wstring&, const std::wstring& songId) override {
        if (result == 0) {
            lastSongId = songId;
            ++count;
        }
    }
    std::wstring lastSongId;
    std::atomic<int> count{0};
};

// Each call builds a fresh manager on the same home folder, which is how the test stands in for a
// restart.
std::unique_ptr<CDownloaderManager> Manager(const TempDir& home) {
    return std::make_unique<CDownloaderManager>(home.Folder(), 1, 1, DownloadManagerSettings{});
}

TEST(DownloadManagerShelf, ImportedSongsAreListedSearchedKeptAndDeleted) {
    TempDir sources;
    TempDir home;
    const fs::path text = PlaceSong(kSongs, sources.Path(), "normal.txt");
    std::wstring id;
    {
        auto manager = Manager(home);
        Announcements pages;
        manager->AddListener(&pages);
        DownloadManagerShelf shelf(*manager);
        SongImporter importer(manager->SongFolder(), shelf);
        const ImportResult r = importer.Import(platform::FromUtf8(text.string()));
        ASSERT_EQ(r.verdict, ImportVerdict::Imported) << r.Text();
        id = r.songId;
        EXPECT_EQ(pages.count, 1);
        EXPECT_EQ(pages.lastSongId, id);
        // A second import of the same text is AlreadyThere, and the next check shows it is not
        // announced.
        EXPECT_EQ(importer.Import(platform::FromUtf8(text.string())).verdict,
                  ImportVerdict::AlreadyThere);
        EXPECT_EQ(pages.count, 1);
        std::vector<CSongItem> found;
        bool last = false;
        ASSERT_TRUE(manager->SearchDownloadedSongs(0, 0, L"Paper", found, last));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].songId, id);
        // pages is declared after manager, so it is destroyed first at the end of this block;
        // removing it here stops the manager from keeping a pointer to a destroyed listener.
        manager->RemoveListener(&pages);
    }
    // The next start of the program reads it back from the list file.
    auto manager = Manager(home);
    CSongItem song;
    ASSERT_TRUE(manager->FindDownloadedSong(id, song));
    EXPECT_EQ(song.name, L"Paper Boats");
    EXPECT_TRUE(fs::exists(platform::ToUtf8(song.musicLocation)));
    // With true, the test expects the song's files to be removed along with its entry.
    ASSERT_TRUE(manager->DeleteDownloadedSong(song, true));
    EXPECT_FALSE(fs::exists(platform::ToUtf8(song.musicLocation)));
    EXPECT_FALSE(fs::exists(platform::ToUtf8(song.lyricLocation)));
    EXPECT_FALSE(manager->FindDownloadedSong(id, song));
}

}  // namespace
