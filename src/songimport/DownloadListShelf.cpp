/*
 * Keeps a data folder's download list in memory and writes it back in batches. The constructor
 * creates the download folder and reads the list once. AddSong appends and writes only once the
 * last write is at least kWriteInterval old. Flush, called by the destructor too, writes whatever
 * is pending.
 */
#include "songimport/DownloadListShelf.h"

#include <algorithm>

#include "catalogue/CatalogueJson.h"
#include "platform/folders/Folders.h"

namespace songimport {

DownloadListShelf::DownloadListShelf(const std::wstring& dataFolder)
    : path_(dataFolder + L"download/downloaditem.jsn") {
    platform::MakeWholePath(dataFolder + L"download/");
    std::string text;
    // When the file cannot be read the list starts empty and readable_ stays true; only a parse
    // failure clears it.
    if (platform::ReadWholeFile(path_, text)) {
        readable_ = catalogue::ParseDownloadList(text, songs_);
    }
}

namespace {

// Writing the whole list (and waiting for the disk) after every song would
// cost more than the import of the song itself.
constexpr auto kWriteInterval = std::chrono::seconds(1);

}  // namespace

DownloadListShelf::~DownloadListShelf() {
    Flush();
}

bool DownloadListShelf::HasSong(const std::wstring& songId) {
    return std::any_of(songs_.begin(), songs_.end(),
                       [&](const CSongItem& s) { return s.songId == songId; });
}

bool DownloadListShelf::AddSong(const CSongItem& song) {
    songs_.push_back(song);
    dirty_ = true;
    if (std::chrono::steady_clock::now() - lastWrite_ < kWriteInterval) {
        return true;
    }
    // On a failed write this song is taken back out, while songs added earlier stay pending.
    if (!Flush()) {
        songs_.pop_back();
        return false;
    }
    return true;
}

bool DownloadListShelf::Flush() {
    if (!dirty_) {
        return true;
    }
    // The time is taken before writing, so a failed write also holds off AddSong's next attempt
    // for the interval.
    lastWrite_ = std::chrono::steady_clock::now();
    if (!platform::WriteFileAtomically(path_, catalogue::WriteDownloadList(songs_))) {
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace songimport
