#include "songimport/DownloadListShelf.h"

#include <algorithm>

#include "catalogue/CatalogueJson.h"
#include "platform/folders/Folders.h"

namespace songimport {

DownloadListShelf::DownloadListShelf(const std::wstring& dataFolder)
    : path_(dataFolder + L"download/downloaditem.jsn") {
    platform::MakeWholePath(dataFolder + L"download/");
    std::string text;
    if (platform::ReadWholeFile(path_, text)) {
        readable_ = catalogue::ParseDownloadList(text, songs_);
    }
}

bool DownloadListShelf::HasSong(const std::wstring& songId) {
    return std::any_of(songs_.begin(), songs_.end(),
                       [&](const CSongItem& s) { return s.songId == songId; });
}

bool DownloadListShelf::AddSong(const CSongItem& song) {
    songs_.push_back(song);
    if (!platform::WriteFileAtomically(path_, catalogue::WriteDownloadList(songs_))) {
        songs_.pop_back();
        return false;
    }
    return true;
}

}  // namespace songimport
