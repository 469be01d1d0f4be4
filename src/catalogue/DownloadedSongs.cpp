/*
 * Keeps the list of downloaded songs in memory and in a file at path_. Load fills the list from
 * the file, leaving out entries whose music or lyric file lies outside songFolder_; Add and Remove
 * change it and write the whole list back through Save. Page, Find, Search, IfAbsent, Add and
 * Remove all hold lock_. InsideSongFolder guards both what Load accepts and what Remove deletes
 * from disk.
 */
#include "catalogue/DownloadedSongs.h"

#include <algorithm>
#include <filesystem>

#include "catalogue/CatalogueJson.h"
#include "catalogue/Paging.h"
#include "platform/debug/DebugLog.h"
#include "platform/folders/Folders.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

CDownloadedSongs::CDownloadedSongs(std::wstring songFolder, std::wstring path)
    : songFolder_(std::move(songFolder)), path_(std::move(path)) {}

// Compares path components after lexical normalization only: with the folder "/m/s", "/m/s/a.mp3"
// passes, while "/m/s" itself, "/m/s/../x.mp3" and any relative path do not. A trailing separator
// on the folder leaves an empty last component, which end->empty() accepts.
bool CDownloadedSongs::InsideSongFolder(const std::wstring& path) const {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(platform::ToUtf8(songFolder_)).lexically_normal();
    const fs::path p = fs::path(platform::ToUtf8(path)).lexically_normal();
    const auto [end, rest] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    return p.is_absolute() && (end == root.end() || end->empty()) && rest != p.end();
}

// Add and Remove call this with lock_ held. An empty list deletes the file, and success means it
// is gone, whether deleted now or already absent.
bool CDownloadedSongs::Save() {
    if (songs_.empty()) {
        return platform::DeleteFile(path_) || !platform::FileExists(path_);
    }
    // Written beside and renamed into place: the old list survives a crash.
    return platform::WriteFileAtomically(path_, catalogue::WriteDownloadList(songs_));
}

void CDownloadedSongs::Load() {
    std::string text;
    if (!platform::ReadWholeFile(path_, text)) {
        return;
    }
    std::vector<CSongItem> songs;
    // An unreadable list is moved aside to ".corrupt", replacing an older one, and songs_ stays as
    // it was; the next Save writes path_ anew.
    if (!catalogue::ParseDownloadList(text, songs)) {
        const std::wstring aside = path_ + L".corrupt";
        platform::DeleteFile(aside);
        std::error_code ec;
        std::filesystem::rename(platform::ToUtf8(path_), platform::ToUtf8(aside), ec);
        platform::DebugOutput(platform::Format(
            L"Downloads: the list of downloaded songs cannot be read; kept as {}\n", aside));
        return;
    }
    std::lock_guard lock(lock_);
    for (CSongItem& s : songs) {
        if (!InsideSongFolder(s.musicLocation) || !InsideSongFolder(s.lyricLocation)) {
            platform::DebugOutput(platform::Format(
                L"Downloads: song {} points outside the song folder; left out.\n", s.songId));
            continue;
        }
        // A stored icon path counts only inside the song folder; a URL is
        // fetched again when the list is shown.
        s.iconOnDisk = InsideSongFolder(s.iconLocation) && platform::FileExists(s.iconLocation);
        if (!s.iconOnDisk && s.iconLocation.find(L"://") == std::wstring::npos) {
            s.iconLocation.clear();
        }
        songs_.push_back(s);
    }
}

// refresh runs on every stored song under lock_ and may change it before the page is cut, so its
// changes persist in songs_.
std::vector<CSongItem> CDownloadedSongs::Page(int page, int pageSize, bool& lastPage,
                                              const Refresh& refresh) {
    std::lock_guard lock(lock_);
    for (CSongItem& stored : songs_) {
        refresh(stored);
    }
    return catalogue::Page(songs_, page, pageSize, lastPage);
}

bool CDownloadedSongs::Find(const std::wstring& songId, CSongItem& song, const Refresh& refresh) {
    std::lock_guard lock(lock_);
    for (CSongItem& stored : songs_) {
        if (stored.songId == songId) {
            refresh(stored);
            song = stored;
            return true;
        }
    }
    return false;
}

// Case-sensitive substring match on singer or name; an empty text matches every song.
std::vector<CSongItem> CDownloadedSongs::Search(int page, int pageSize, const std::wstring& text,
                                                bool& lastPage) {
    std::lock_guard lock(lock_);
    std::vector<CSongItem> found;
    for (const CSongItem& s : songs_) {
        if (s.singer.find(text) != std::wstring::npos || s.name.find(text) != std::wstring::npos) {
            found.push_back(s);
        }
    }
    return catalogue::Page(found, page, pageSize, lastPage);
}

// then runs with lock_ still held, so no Add can come between the check and it; its result is
// returned, or false when the song is already present.
bool CDownloadedSongs::IfAbsent(const std::wstring& songId, const std::function<bool()>& then) {
    std::lock_guard lock(lock_);
    for (const CSongItem& s : songs_) {
        if (s.songId == songId) {
            return false;
        }
    }
    return then();
}

// A duplicate songId is refused with false. A failed Save is only logged: the song stays in memory
// and true is returned.
bool CDownloadedSongs::Add(const CSongItem& song) {
    std::lock_guard lock(lock_);
    const bool present = std::any_of(songs_.begin(), songs_.end(),
                                     [&](const CSongItem& s) { return s.songId == song.songId; });
    if (present) {
        return false;
    }
    songs_.push_back(song);
    if (!Save()) {
        platform::DebugOutput("Downloads: the list of downloaded songs cannot be written.\n");
    }
    return true;
}
bool CDownloadedSongs::Remove(const std::wstring& songId, bool deleteAll) {
    std::lock_guard lock(lock_);
    auto it = std::find_if(songs_.begin(), songs_.end(),
                           [&](const CSongItem& s) { return s.songId == songId; });
    if (it == songs_.end()) {
        return false;
    }
    // Only files inside the song folder are ever deleted.
    if (InsideSongFolder(it->musicLocation)) {
        platform::DeleteFile(it->musicLocation);
    }
    // The lyric file goes only with deleteAll; the entry is dropped and the list saved either way,
    // whatever Save returns.
    if (deleteAll && InsideSongFolder(it->lyricLocation)) {
        platform::DeleteFile(it->lyricLocation);
    }
    songs_.erase(it);
    Save();
    return true;
}
