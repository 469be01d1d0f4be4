/*
 * Runs a folder import on the waiting dialog's worker thread. Run lists the songs and imports each
 * one with a single SongImporter. Record adds every result to the outcome under the lock, and
 * Result copies that outcome for the dialog's thread to read.
 */
#include "pages/CFolderImport.h"

#include "pages/CWaitingWorker.h"
#include "songimport/SongFinder.h"
#include "songimport/SongImporter.h"

CFolderImport::CFolderImport(std::wstring folder, std::wstring songFolder,
                             std::shared_ptr<songimport::ISongShelf> shelf)
    : folder_(std::move(folder)), songFolder_(std::move(songFolder)), shelf_(std::move(shelf)) {}

bool CFolderImport::Run(CWaitingWorker& worker) {
    const std::vector<std::wstring> songs = songimport::SongFinder::Find(folder_);
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Found and left both start at the song count, and each Record lowers left. After a cancel
        // returns early, left therefore holds the songs never reached.
        outcome_.found = songs.size();
        outcome_.left = songs.size();
    }
    worker.PostProgress(0);
    songimport::SongImporter importer(songFolder_, *shelf_);
    bool allDone = true;
    for (std::size_t i = 0; i < songs.size(); ++i) {
        // Checked before each song, so a cancel takes effect between songs and the song being
        // imported finishes first.
        if (worker.Cancelled()) {
            return false;
        }
        const songimport::ImportResult result = importer.Import(songs[i]);
        allDone = allDone && result.Succeeded();
        Record(songs[i], result);
        // Posts i + 1 songs done out of songs.size(); an empty folder only ever posts the 0 above.
        worker.PostProgress(CWaitingWorker::Percent(static_cast<std::int64_t>(i + 1),
                                                    static_cast<std::int64_t>(songs.size())));
    }
    return allDone;
}

void CFolderImport::Record(const std::wstring& song, const songimport::ImportResult& result) {
    std::lock_guard<std::mutex> guard(lock_);
    --outcome_.left;
    // A new song counts as imported and any other successful verdict as already there; a failure
    // is kept with its name for the report.
    if (result.verdict == songimport::ImportVerdict::Imported) {
        ++outcome_.imported;
    } else if (result.Succeeded()) {
        ++outcome_.alreadyThere;
    } else {
        outcome_.failed.push_back({NameUnderFolder(song), result});
    }
}

CFolderImport::Outcome CFolderImport::Result() const {
    std::lock_guard<std::mutex> guard(lock_);
    return outcome_;
}

std::wstring CFolderImport::NameUnderFolder(const std::wstring& song) const {
    std::wstring prefix = folder_;
    // For example, folder "/music" and song "/music/a/b.mp3" give "a/b.mp3", while a song not
    // under the prefix keeps its full path.
    if (!prefix.empty() && prefix.back() != L'/') {
        prefix += L'/';
    }
    return song.starts_with(prefix) ? song.substr(prefix.size()) : song;
}
