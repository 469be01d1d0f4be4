/*
 * Works out where a song's icon, music and lyric live on disk (a bucket folder per song under the
 * song folder) and queues the download tasks that fetch them, plus the update package. Resolve
 * turns a raw catalogue answer into song items, using local paths when both files exist and server
 * URLs otherwise, and marks each one as absent (0), in progress (1) or on disk (2). Each task is
 * looked up in the shared task queue by name ("<songId>_image", "<songId>_mp3lrc" or "UpdateApp"),
 * key and type before it is queued. Any task that already matches is not queued a second time.
 */
#include "catalogue/FileRequests.h"

#include "catalogue/CatalogueNames.h"
#include "catalogue/DownloadManager.h"
#include "catalogue/DownloadUrl.h"
#include "platform/folders/Folders.h"

namespace {

// Falls back when the URL has no extension, so a music URL without one still names its file
// "<songId>.mp3".
std::wstring WithDefaultExtension(const std::wstring& url, const wchar_t* fallback) {
    std::wstring ext = download::UrlExtension(url);
    return ext.empty() ? std::wstring(fallback) : ext;
}

// Adds a trailing '/' unless the string is empty or already ends with one: "dl" becomes "dl/",
// "dl/" and "" stay as they are.
std::wstring WithSlash(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'/') {
        folder += L'/';
    }
    return folder;
}

}  // namespace

CFileRequests::CFileRequests(std::wstring songFolder, const CatalogueServers& servers,
                             CTaskQueue& tasks, IDownloadTaskFinishListener* finish,
                             const DownloadOptions& options)
    : songFolder_(std::move(songFolder)),
      servers_(servers),
      tasks_(tasks),
      finish_(finish),
      options_(options) {}

std::wstring CFileRequests::BucketFolder(const std::wstring& songId) const {
    return songFolder_ + catalogue::SongBucket(songId) + L"/";
}

void CFileRequests::ResolveIcon(CSongItem& song, const std::wstring& iconUrl) {
    // Starts from the URL, so an icon with no local file and no task to fetch it keeps pointing at
    // the server.
    song.iconOnDisk = false;
    song.iconLocation = iconUrl;
    const std::wstring ext = download::UrlExtension(iconUrl);
    if (iconUrl.empty() || ext.empty()) {
        return;  // no local icon: nothing to name the file with
    }
    // The icon file is "<songId><ext>" after sanitizing, inside the bucket. AdoptIcon and
    // QueueSong build the same name, so all three agree on where the icon lands.
    const std::wstring bucket = BucketFolder(song.songId);
    const std::wstring file = download::SanitizeFileName(song.songId + ext);
    if (platform::FileExists(bucket + file)) {
        song.iconOnDisk = true;
        song.iconLocation = bucket + file;
        return;
    }
    // The bucket must exist before the task writes into it.
    platform::MakeWholePath(bucket);
    const std::wstring taskName = song.songId + L"_image";
    // Checked first, so resolving the same song again while its icon is still downloading queues
    // no second task.
    if (tasks_.Find(taskName, song.songId, kTaskIcon) == nullptr) {
        auto task =
            std::make_shared<CDownloadTask>(taskName, song.songId, kTaskIcon, finish_, options_);
        task->AddFile(iconUrl, bucket, file, 0, false);
        tasks_.Queue(std::move(task), CTaskQueue::Pool::Catalogue);
    }
}

void CFileRequests::RefreshStoredIcon(CSongItem& stored) {
    // Only a location that still contains "://" is treated as a URL; a local path or an empty
    // location is left alone.
    if (!stored.iconOnDisk && stored.iconLocation.find(L"://") != std::wstring::npos) {
        ResolveIcon(stored, stored.iconLocation);
    }
}

void CFileRequests::Resolve(const catalogue::RawSongList& list, std::vector<CSongItem>& songs) {
    // Each raw song is copied, so the answer's own list is left unchanged.
    for (CSongItem song : list.songs) {
        song.kind = 0;
        song.status = 0;
        // An empty icon name becomes an empty URL, and ResolveIcon then queues nothing.
        const std::wstring iconValue = song.iconLocation;
        ResolveIcon(song, iconValue.empty() ? L"" : servers_.file + L"/pic/icon/" + iconValue);
        // The list's own base is used only when the song asks for it (alternativeBases 1) and the
        // base is non-empty. Otherwise "a.mp3" becomes servers_.music + "/mp3/bgmusic_64k/a.mp3".
        song.musicLocation = song.alternativeBases == 1 && !list.musicBase.empty()
                                 ? list.musicBase + song.musicLocation
                                 : servers_.music + L"/mp3/bgmusic_64k/" + song.musicLocation;
        song.lyricLocation = song.alternativeBases == 1 && !list.lyricBase.empty()
                                 ? list.lyricBase + song.lyricLocation
                                 : servers_.file + L"/lyric/lrc/" + song.lyricLocation;
        // The expected local names are built from the URLs' extensions exactly as QueueSong builds
        // them, so a finished download is found here.
        const std::wstring bucket = BucketFolder(song.songId);
        const std::wstring music =
            bucket + download::SanitizeFileName(song.songId +
                                                WithDefaultExtension(song.musicLocation, L".mp3"));
        const std::wstring lyric =
            bucket + download::SanitizeFileName(song.songId +
                                                WithDefaultExtension(song.lyricLocation, L".lrc"));
        // Both files must be present; with only the music on disk, the song keeps its URLs and is
        // not marked as downloaded.
        if (platform::FileExists(music) && platform::FileExists(lyric)) {
            song.status = 2;
            song.musicLocation = music;
            song.lyricLocation = lyric;
        } else if (auto task = tasks_.Find(song.songId + L"_mp3lrc", song.songId, kTaskSong)) {
            song.status = 1;
            song.bytesDone = task->Progress();
        }
        songs.push_back(song);
    }
}

// Switches to the icon file only when the song is still on a URL with an extension and the file
// now exists in the bucket.
void CFileRequests::AdoptIcon(CSongItem& song) const {
    const std::wstring iconExt = download::UrlExtension(song.iconLocation);
    const std::wstring icon =
        BucketFolder(song.songId) + download::SanitizeFileName(song.songId + iconExt);
    if (!song.iconOnDisk && !iconExt.empty() && platform::FileExists(icon)) {
        song.iconOnDisk = true;
        song.iconLocation = icon;
    }
}

bool CFileRequests::QueueSong(const CSongItem& song) {
    const std::wstring bucket = BucketFolder(song.songId);
    const std::wstring music =
        download::SanitizeFileName(song.songId + WithDefaultExtension(song.musicLocation, L".mp3"));
    const std::wstring lyric =
        download::SanitizeFileName(song.songId + WithDefaultExtension(song.lyricLocation, L".lrc"));
    const std::wstring taskName = song.songId + L"_mp3lrc";
    // Refused before anything is created when a song task with this name and key already exists.
    if (tasks_.Find(taskName, song.songId, kTaskSong) != nullptr) {
        return false;
    }
    platform::MakeWholePath(bucket);
    auto task =
        std::make_shared<CDownloadTask>(taskName, song.songId, kTaskSong, finish_, options_);
    task->SetSong(song);
    task->AddFile(song.musicLocation, bucket, music, song.musicSize, true);
    task->AddFile(song.lyricLocation, bucket, lyric, song.lyricSize, false);
    const std::wstring iconExt = download::UrlExtension(song.iconLocation);
    // The icon rides along with the song task only when it is still a URL with an extension and no
    // separate "_image" task exists, so it is not fetched twice.
    if (!song.iconOnDisk && song.iconLocation.find(L"://") != std::wstring::npos &&
        !iconExt.empty() &&
        tasks_.Find(song.songId + L"_image", song.songId, kTaskIcon) == nullptr) {
        task->AddFile(song.iconLocation, bucket, download::SanitizeFileName(song.songId + iconExt),
                      0, false, true);
    }
    // False when the queue is shut down or the song pool refuses the task.
    return tasks_.Queue(std::move(task), CTaskQueue::Pool::Songs);
}

bool CFileRequests::QueueUpdatePackage(const std::wstring& url, const std::wstring& folder,
                                       std::wstring& fileName) {
    // With no name given, the part of the URL from its last '/' is turned into the file name; a
    // URL without any '/' is refused.
    if (fileName.empty()) {
        const std::size_t slash = url.rfind(L'/');
        if (slash == std::wstring::npos) {
            return false;
        }
        fileName = download::UrlFileName(url.substr(slash));
    }
    // Only one task named "UpdateApp" may exist, whatever its key or type.
    if (fileName.empty() || tasks_.HasName(L"UpdateApp")) {
        return false;
    }
    auto task = std::make_shared<CDownloadTask>(L"UpdateApp", L"", kTaskUpdate, finish_, options_);
    task->AddFile(url, WithSlash(folder), fileName, 0, false);
    return tasks_.Queue(std::move(task), CTaskQueue::Pool::Catalogue);
}
