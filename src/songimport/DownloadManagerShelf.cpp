/*
 * Passes the ISongShelf calls through to the download manager: lookup by song id and adding an
 * imported song.
 */
#include "songimport/DownloadManagerShelf.h"

namespace songimport {

bool DownloadManagerShelf::HasSong(const std::wstring& songId) {
    CSongItem listed;
    return manager_.FindDownloadedSong(songId, listed);
}

bool DownloadManagerShelf::AddSong(const CSongItem& song) {
    return manager_.AddImportedSong(song);
}

}  // namespace songimport
