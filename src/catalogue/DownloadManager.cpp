/*
 * Serves catalogue queries from an answer cache and keeps track of the songs downloaded into a
 * song folder, as one process-wide object. Each catalogue request builds a cache name and a query
 * URL and asks cache_ first. On a miss it queues a list task and returns false; when that task
 * ends, OnTaskListFinished checks the answer with the cache and notifies listeners. Song, icon and
 * update downloads go through files_ and tasks_, and their task callbacks update the downloaded
 * list or notify listeners. GetDownloadManager creates the single instance under a global lock,
 * and ReleaseInstance deletes it.
 */
#include "catalogue/DownloadManager.h"

#include "catalogue/CatalogueJson.h"
#include "catalogue/CatalogueNames.h"
#include "platform/debug/DebugLog.h"
#include "platform/folders/Folders.h"
#include "platform/profile/ProfileFile.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

// 14400 seconds is four hours, the age past which ExpireListCache clears the answer cache.
constexpr std::int64_t kCacheLifetimeSeconds = 14400;
// The downloaded songs list is kept in the download folder under this name.
constexpr const wchar_t* kDownloadListName = L"downloaditem.jsn";

// An empty folder stays empty rather than becoming "/".
std::wstring WithSlash(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'/') {
        folder += L'/';
    }
    return folder;
}

// Strips every trailing slash: "a//" becomes "a".
std::wstring TrimBase(std::wstring base) {
    while (!base.empty() && base.back() == L'/') {
        base.pop_back();
    }
    return base;
}

std::wstring BaseFolderOf(const std::wstring& baseFolder) {
    // An empty base falls back to the program folder; any other base gets a trailing slash.
    return baseFolder.empty() ? platform::ProgramFolder() : WithSlash(baseFolder);
}

CatalogueServers Trimmed(CatalogueServers servers) {
    servers.catalogue = TrimBase(servers.catalogue);
    servers.file = TrimBase(servers.file);
    servers.music = TrimBase(servers.music);
    return servers;
}

// List answers are refused past the largest answer accepted, while they
// download.
DownloadOptions ListTransfer(const DownloadManagerSettings& settings) {
    // List downloads use the common transfer options, with the file size capped at the largest
    // answer accepted.
    DownloadOptions options = settings.transfer;
    options.maxFileBytes = settings.maxAnswerBytes;
    return options;
}

// Guards gInstance in GetDownloadManager, PeekDownloadManager and ReleaseInstance.
std::mutex gInstanceLock;
CDownloaderManager* gInstance = nullptr;

}  // namespace

// A missing or unreadable file leaves the defaults. Each key replaces its default only when
// present and non-empty, with trailing slashes removed.
CatalogueServers LoadCatalogueServers(const std::wstring& dataFolder) {
    CatalogueServers servers;
    platform::ProfileFile file;
    if (!file.Load(WithSlash(dataFolder) + L"catalogue.ini")) {
        return servers;
    }
    if (auto v = file.Get(L"Servers", L"Catalogue"); v && !v->empty()) {
        servers.catalogue = TrimBase(*v);
    }
    if (auto v = file.Get(L"Servers", L"File"); v && !v->empty()) {
        servers.file = TrimBase(*v);
    }
    if (auto v = file.Get(L"Servers", L"Music"); v && !v->empty()) {
        servers.music = TrimBase(*v);
    }
    return servers;
}

// The initialisers read baseFolder_, the folders built from it, and settings_, so those members
// must be initialised before the ones that use them.
CDownloaderManager::CDownloaderManager(const std::wstring& baseFolder, int cataloguePoolSize,
                                       int songPoolSize, const DownloadManagerSettings& settings)
    : baseFolder_(BaseFolderOf(baseFolder)),
      songFolder_(baseFolder_ + L"Vokari/song/"),
      listFolder_(baseFolder_ + L"Vokari/list/"),
      downloadFolder_(baseFolder_ + L"Vokari/download/"),
      settings_(settings),
      listTransfer_(ListTransfer(settings)),
      cache_(listFolder_, settings.maxAnswerBytes),
      downloaded_(songFolder_, downloadFolder_ + kDownloadListName),
      performances_(settings.performances),
      tasks_(cataloguePoolSize, songPoolSize),
      files_(songFolder_, settings_.servers, tasks_, this, settings_.transfer) {
    settings_.servers = Trimmed(settings_.servers);
    // The folders are created before downloaded_.Load reads its list from them.
    platform::MakeWholePath(songFolder_);
    platform::MakeWholePath(listFolder_);
    platform::MakeWholePath(downloadFolder_);
    downloaded_.Load();
}

CDownloaderManager::~CDownloaderManager() {
    // Running tasks report to the parts below; they end first.
    tasks_.Shutdown();
}

// ---- listeners and tasks

void CDownloaderManager::AddListener(IDownloadManagerListener* listener) {
    listeners_.Add(listener);
}

void CDownloaderManager::RemoveListener(IDownloadManagerListener* listener) {
    listeners_.Remove(listener);
}

void CDownloaderManager::OnTaskDone(CDownloadTask* task) {
    tasks_.Remove(task);
}

// ---- cached requests

bool CDownloaderManager::CachedRequest(std::wstring& name, bool force,
                                       const std::wstring& freshName, const std::wstring& url,
                                       std::string& text) {
    // On a hit the cached text is returned with true. On a miss a list task fetches url into
    // listFolder_ under name in the catalogue pool, and false tells the caller the answer comes
    // later through OnTaskListFinished.
    if (cache_.Read(name, force, freshName, text)) {
        return true;
    }
    auto task = std::make_shared<CDownloadTask>(name, L"", kTaskList, this, listTransfer_);
    task->AddFile(url, listFolder_, name, 0, false);
    tasks_.Queue(std::move(task), CTaskQueue::Pool::Catalogue);
    return false;
}

void CDownloaderManager::OnTaskListFinished(int result, const std::wstring& name) {
    // An answer that cannot be read is a refusal, and is not kept.
    if (result == kDownloadOk && !cache_.Accept(name)) {
        platform::DebugOutput(platform::Format(L"Catalogue: malformed answer for {}\n", name));
        result = kDownloadRefused;
    }
    // Listeners receive the result after the check, so a malformed answer arrives as a refusal.
    Notify([&](IDownloadManagerListener& l) { l.OnListDownloaded(result, name); });
}

void CDownloaderManager::ReadSongs(const std::string& text, int pageSize,
                                   std::vector<CSongItem>& songs, bool& lastPage,
                                   const std::wstring& name) {
    catalogue::RawSongList list;
    // An unreadable answer is dropped from the cache; songs and lastPage stay untouched.
    if (!catalogue::ParseSongList(text, list)) {
        platform::DebugOutput("Catalogue: a cached answer cannot be read; it is dropped.\n");
        cache_.Drop(name);
        return;
    }
    if (list.rejected > 0) {
        platform::DebugOutput(platform::Format(
            "Catalogue: {} songs that cannot be used were left out.\n", list.rejected));
    }
    files_.Resolve(list, songs);
    // The page's size counts every entry the server sent, the refused ones
    // too: a full page is not the last one.
    if (static_cast<int>(list.songs.size()) + list.rejected < pageSize) {
        lastPage = true;
    }
}

void CDownloaderManager::GetSongListCacheName(std::wstring& name, int page, int pageSize,
                                              int model) {
    name = catalogue::SongListCacheName(page, pageSize, model);
}

bool CDownloaderManager::RequestSongList(std::wstring& name, int page, int pageSize, int model,
                                         std::vector<CSongItem>& songs, bool& lastPage,
                                         bool force) {
    std::string text;
    // The cache name and the query are built from the same page, size and model, so each answer is
    // cached per query.
    if (!CachedRequest(
            name, force, catalogue::SongListCacheName(page, pageSize, model),
            settings_.servers.catalogue + catalogue::SongListQuery(page, pageSize, model), text)) {
        return false;
    }
    ReadSongs(text, pageSize, songs, lastPage, name);
    return true;
}

void CDownloaderManager::GetTypeGroupCacheName(std::wstring& name) {
    name = catalogue::TypeGroupCacheName();
}

bool CDownloaderManager::RequestTypeGroup(std::wstring& name, int selector,
                                          std::vector<CSongTypeEntry>& entries, bool force) {
    std::string text;
    if (!CachedRequest(name, force, catalogue::TypeGroupCacheName(),
                       settings_.servers.catalogue + catalogue::TypeGroupQuery(), text)) {
        return false;
    }
    // A type group that cannot be read is dropped from the cache, yet the call still returns true.
    if (!catalogue::ParseTypeGroup(text, selector, entries)) {
        cache_.Drop(name);
    }
    return true;
}

void CDownloaderManager::GetSongsByTypeCacheName(std::wstring& name, int page, int pageSize,
                                                 int songType) {
    name = catalogue::SongsByTypeCacheName(page, pageSize, songType);
}

bool CDownloaderManager::RequestSongsByType(std::wstring& name, int page, int pageSize,
                                            int songType, std::vector<CSongItem>& songs,
                                            bool& lastPage, bool force) {
    std::string text;
    if (!CachedRequest(
            name, force, catalogue::SongsByTypeCacheName(page, pageSize, songType),
            settings_.servers.catalogue + catalogue::SongsByTypeQuery(page, pageSize, songType),
            text)) {
        return false;
    }
    ReadSongs(text, pageSize, songs, lastPage, name);
    return true;
}

void CDownloaderManager::GetSingerSongsCacheName(std::wstring& name, int page, int pageSize,
                                                 const std::wstring& escapedSinger) {
    name = catalogue::SingerSongsCacheName(page, pageSize, escapedSinger);
}

bool CDownloaderManager::RequestSingerSongs(std::wstring& name, int page, int pageSize,
                                            const std::wstring& singer,
                                            std::vector<CSongItem>& songs, bool& lastPage,
                                            bool force) {
    // The singer is escaped once and used in both the cache name and the query.
    const std::wstring escaped = catalogue::EscapeText(singer);
    std::string text;
    if (!CachedRequest(
            name, force, catalogue::SingerSongsCacheName(page, pageSize, escaped),
            settings_.servers.catalogue + catalogue::SingerSongsQuery(page, pageSize, escaped),
            text)) {
        return false;
    }
    ReadSongs(text, pageSize, songs, lastPage, name);
    return true;
}

void CDownloaderManager::GetSearchResultCacheName(std::wstring& name, int page, int pageSize,
                                                  const std::wstring& escapedWord) {
    name = catalogue::SearchResultCacheName(page, pageSize, escapedWord);
}

bool CDownloaderManager::RequestSearchResult(std::wstring& name, int page, int pageSize,
                                             const std::wstring& word,
                                             std::vector<CSongItem>& songs, bool& lastPage,
                                             bool force) {
    const std::wstring escaped = catalogue::EscapeText(word);
    std::string text;
    if (!CachedRequest(
            name, force, catalogue::SearchResultCacheName(page, pageSize, escaped),
            settings_.servers.catalogue + catalogue::SearchResultQuery(page, pageSize, escaped),
            text)) {
        return false;
    }
    ReadSongs(text, pageSize, songs, lastPage, name);
    return true;
}

void CDownloaderManager::GetSearchWordsCacheName(std::wstring& name, int page, int pageSize,
                                                 const std::wstring& escapedWord) {
    name = catalogue::SearchWordsCacheName(page, pageSize, escapedWord);
}

bool CDownloaderManager::RequestSearchWords(std::wstring& name, int page, int pageSize,
                                            const std::wstring& word,
                                            std::vector<std::wstring>& words, bool& lastPage,
                                            bool force) {
    const std::wstring escaped = catalogue::EscapeText(word);
    std::string text;
    if (!CachedRequest(
            name, force, catalogue::SearchWordsCacheName(page, pageSize, escaped),
            settings_.servers.catalogue + catalogue::SearchWordsQuery(page, pageSize, escaped),
            text)) {
        return false;
    }
    // Words are appended to the list, so only the new ones count toward the page: 5 before and 15
    // after with pageSize 20 leaves 10, so this is the last page.
    const std::size_t before = words.size();
    if (!catalogue::ParseSearchWords(text, words)) {
        // A malformed answer is dropped, and true is still returned with words and lastPage
        // unchanged.
        cache_.Drop(name);
        return true;
    }
    if (static_cast<int>(words.size() - before) < pageSize) {
        lastPage = true;
    }
    return true;
}

void CDownloaderManager::GetVersionCacheName(std::wstring& name) {
    name = catalogue::VersionCacheName();
}

bool CDownloaderManager::RequestVersion(std::wstring& name, const std::wstring& currentVersion,
                                        CVersionRecord& record, bool force) {
    std::string text;
    if (!CachedRequest(name, force, catalogue::VersionCacheName(),
                       settings_.servers.catalogue + catalogue::VersionQuery(currentVersion),
                       text)) {
        return false;
    }
    // As with the type group, a version answer that cannot be read is dropped, and the call still
    // reports true.
    if (!catalogue::ParseVersion(text, record)) {
        cache_.Drop(name);
    }
    return true;
}

void CDownloaderManager::ClearListCache() {
    cache_.Clear();
}

// ---- the downloaded songs

bool CDownloaderManager::GetDownloadedSongs(int page, int pageSize, std::vector<CSongItem>& songs,
                                            bool& lastPage) {
    // Each stored song on the page has its icon refreshed through the callback.
    songs = downloaded_.Page(page, pageSize, lastPage,
                             [&](CSongItem& stored) { files_.RefreshStoredIcon(stored); });
    return true;
}

bool CDownloaderManager::FindDownloadedSong(const std::wstring& songId, CSongItem& song) {
    return downloaded_.Find(songId, song,
                            [&](CSongItem& stored) { files_.RefreshStoredIcon(stored); });
}

bool CDownloaderManager::SearchDownloadedSongs(int page, int pageSize, const std::wstring& text,
                                               std::vector<CSongItem>& songs, bool& lastPage) {
    // Search results are returned without the icon refresh that Page and Find apply.
    songs = downloaded_.Search(page, pageSize, text, lastPage);
    return true;
}

bool CDownloaderManager::DownloadSong(const CSongItem& song) {
    // The id becomes part of a file name, so it is checked before anything is queued.
    if (!catalogue::IsPlainSongId(song.songId)) {
        platform::DebugOutput("Downloads: a song id that cannot name a file is refused.\n");
        return false;
    }
    // QueueSong is handed to downloaded_.IfAbsent, and its answer is returned.
    return downloaded_.IfAbsent(song.songId, [&] { return files_.QueueSong(song); });
}

bool CDownloaderManager::CancelSongDownload(const CSongItem& song) {
    // The song's task is cancelled by the name songId + "_mp3lrc" and the song id as key.
    return tasks_.Cancel(song.songId + L"_mp3lrc", song.songId, kTaskSong);
}

void CDownloaderManager::OnTaskSongProgress(const std::wstring& name, const std::wstring& key,
                                            std::int64_t done, std::int64_t total) {
    Notify([&](IDownloadManagerListener& l) { l.OnSongProgress(name, key, done, total); });
}

void CDownloaderManager::OnTaskSongFinished(int result, const std::wstring& name,
                                            const std::wstring& key) {
    // Only a successful song whose task is still found is added to the downloaded list. Listeners
    // are told of every result.
    if (result == kDownloadOk) {
        if (auto task = tasks_.Find(name, key, kTaskSong)) {
            if (std::optional<CSongItem> song = task->Song()) {
                song->status = 2;
                song->kind = 0;
                // The icon may have come by its own task meanwhile.
                files_.AdoptIcon(*song);
                downloaded_.Add(*song);
            }
        }
    }
    Notify([&](IDownloadManagerListener& l) { l.OnSongDownloaded(result, name, key); });
}

bool CDownloaderManager::AddImportedSong(const CSongItem& song) {
    // Nothing is reported when the list refuses the song. An accepted import is reported as a
    // download named songId + "_import".
    if (!downloaded_.Add(song)) {
        return false;
    }
    Notify([&](IDownloadManagerListener& l) {
        l.OnSongDownloaded(kDownloadOk, song.songId + L"_import", song.songId);
    });
    return true;
}

bool CDownloaderManager::DeleteDownloadedSong(const CSongItem& song, bool deleteAll) {
    if (!downloaded_.Remove(song.songId, deleteAll)) {
        return false;
    }
    // Only a full delete also removes the song's recorded performances.
    if (deleteAll) {
        performances_.DeleteForSong(song.songId);
    }
    return true;
}

bool CDownloaderManager::GetPerformances(int page, int pageSize, std::vector<CSongItem>& records,
                                         bool& lastPage) {
    records = performances_.Page(page, pageSize, lastPage);
    return true;
}

bool CDownloaderManager::DeletePerformance(const CSongItem& record) {
    return performances_.Delete(record);
}

// ---- icons and update packages

void CDownloaderManager::OnTaskIconFinished(int result, const std::wstring& key,
                                            const std::wstring& path) {
    Notify([&](IDownloadManagerListener& l) { l.OnIconDownloaded(result, key, path); });
}

bool CDownloaderManager::DownloadUpdatePackage(const std::wstring& url, const std::wstring& folder,
                                               std::wstring& fileName) {
    return files_.QueueUpdatePackage(url, folder, fileName);
}

void CDownloaderManager::OnTaskUpdateProgress(std::int64_t done, std::int64_t total) {
    Notify([&](IDownloadManagerListener& l) { l.OnUpdateProgress(done, total); });
}

void CDownloaderManager::OnTaskUpdateFinished(int result, const std::wstring& url,
                                              const std::wstring& folder,
                                              const std::wstring& file) {
    Notify([&](IDownloadManagerListener& l) { l.OnUpdateDownloaded(result, url, folder, file); });
}

bool CDownloaderManager::IsSongDownloadBusy() {
    return tasks_.SongsBusy();
}

// The global is cleared only when it points to this object. The object deletes itself, so it must
// not be used after this call.
void CDownloaderManager::ReleaseInstance() {
    std::lock_guard lock(gInstanceLock);
    if (gInstance == this) {
        gInstance = nullptr;
    }
    delete this;
}

IDownloadManager* GetDownloadManager(const std::wstring& baseFolder, int cataloguePoolSize,
                                     int songPoolSize, const DownloadManagerSettings* settings) {
    std::lock_guard lock(gInstanceLock);
    // Only the first call creates the manager; later calls return it and ignore their arguments.
    // Without settings, the servers come from catalogue.ini under baseFolder + "Vokari/".
    if (gInstance == nullptr) {
        DownloadManagerSettings s;
        if (settings != nullptr) {
            s = *settings;
        } else {
            s.servers = LoadCatalogueServers(WithSlash(baseFolder) + L"Vokari/");
        }
        gInstance = new CDownloaderManager(baseFolder, cataloguePoolSize, songPoolSize, s);
    }
    return gInstance;
}

IDownloadManager* PeekDownloadManager() {
    std::lock_guard lock(gInstanceLock);
    return gInstance;
}

bool ExpireListCache(IDownloadManager& manager, std::int64_t lastClearing, std::int64_t now) {
    // With lastClearing 1000, a now of 15400 is exactly 14400 later and nothing is cleared, while
    // 15401 clears the cache. The return value tells whether clearing took place.
    if (now - lastClearing <= kCacheLifetimeSeconds) {
        return false;
    }
    manager.ClearListCache();
    return true;
}
