/*
 * Implements the fakes the song page tests drive. The catalogue client answers from scripted cache
 * files, or else queues the request and may answer at once. List and group views record what rows
 * and groups show, the main handler records navigations, and the environment queues posted tasks
 * for the test thread. The fixture hosts one page on a panel of a headless dialog. Catalogue state
 * is shared between the test thread and listener threads under `lock`, while `notifying` keeps
 * notifications and RemoveListener from overlapping. A page is built through MakePage and Adopt,
 * and is closed with ClosePage before the dialog and services go away.
 */
#include "SongPagesFixture.h"

#include <algorithm>

#include "pages/CSongPageServices.h"
#include "ui/cml/CCmlHandlerHolder.h"
#include "ui/controls/CxSkinPanel.h"

namespace pages_test {

// ---- catalogue client ----

void FakeDownloadManager::AddListener(IDownloadManagerListener* listener) {
    // Only `lock` is taken, so a listener may add another listener while being told. The new one
    // hears from the next notification on, because ForEachListener works on a copy.
    std::lock_guard<std::mutex> guard(lock);
    listeners.push_back(listener);
}

void FakeDownloadManager::RemoveListener(IDownloadManagerListener* listener) {
    // Taking `notifying` first waits out any notification in progress, so the removed listener is
    // not called after this returns. The order, notifying then lock, matches ForEachListener.
    std::lock_guard<std::mutex> told(notifying);
    std::lock_guard<std::mutex> guard(lock);
    std::erase(listeners, listener);
}

std::vector<FakeDownloadManager::Call> FakeDownloadManager::Calls() {
    std::lock_guard<std::mutex> guard(lock);
    // Returns a copy, so the test can read it while other threads keep recording.
    return calls_;
}

bool FakeDownloadManager::Serve(const Call& call, const std::wstring& fresh, std::wstring& name,
                                std::vector<CSongItem>& songs, bool& lastPage) {
    // Holds the result to announce once `lock` is released.
    std::optional<int> answer;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Every request is recorded, whether it is served from a file or queued.
        calls_.push_back(call);
        const auto file = files.find(name);
        if (file != files.end()) {
            // A hit appends the scripted songs, sets lastPage, and returns true without any
            // notification. `name` is left as passed.
            songs.insert(songs.end(), file->second.songs.begin(), file->second.songs.end());
            lastPage = file->second.lastPage;
            return true;
        }
        // A miss rewrites `name` to the fresh cache name and queues it.
        name = fresh;
        queued.push_back(name);
        answer = answerAtOnce;
    }
    if (answer) {
        // Notifies outside `lock`, because NotifyList takes `notifying` and `lock` itself and
        // std::mutex is not recursive. Listeners hear of it before this returns false.
        NotifyList(*answer, name);
    }
    return false;
}

void FakeDownloadManager::GetSongListCacheName(std::wstring& name, int page, int pageSize,
                                               int model) {
    // Example: model 3, page 2, page size 10 gives songlist_3_2_10.jsn. Serve uses this only as
    // the fresh name on a miss.
    name = L"songlist_" + std::to_wstring(model) + L"_" + std::to_wstring(page) + L"_" +
           std::to_wstring(pageSize) + L".jsn";
}

bool FakeDownloadManager::RequestSongList(std::wstring& name, int page, int pageSize, int model,
                                          std::vector<CSongItem>& songs, bool& lastPage, bool) {
    std::wstring fresh;
    GetSongListCacheName(fresh, page, pageSize, model);
    // The cache name passed in decides hit or miss; the name built from the arguments matters only
    // for a miss.
    return Serve({L"songlist", name, page, pageSize, model, L""}, fresh, name, songs, lastPage);
}

bool FakeDownloadManager::RequestTypeGroup(std::wstring& name, int selector,
                                           std::vector<CSongTypeEntry>& entries, bool) {
    // Songs in a scripted typegroup file are discarded; a hit returns `singers` instead.
    std::vector<CSongItem> none;
    bool last = false;
    if (!Serve({L"typegroup", name, 0, 0, selector, L""}, L"typegroup.jsn", name, none, last)) {
        return false;
    }
    // Taken again because Serve has already released it.
    std::lock_guard<std::mutex> guard(lock);
    entries = singers;
    return true;
}

void FakeDownloadManager::GetSongsByTypeCacheName(std::wstring& name, int page, int pageSize,
                                                  int songType) {
    name = L"bytype_" + std::to_wstring(songType) + L"_" + std::to_wstring(page) + L"_" +
           std::to_wstring(pageSize) + L".jsn";
}

bool FakeDownloadManager::RequestSongsByType(std::wstring& name, int page, int pageSize,
                                             int songType, std::vector<CSongItem>& songs,
                                             bool& lastPage, bool) {
    std::wstring fresh;
    GetSongsByTypeCacheName(fresh, page, pageSize, songType);
    return Serve({L"bytype", name, page, pageSize, songType, L""}, fresh, name, songs, lastPage);
}

void FakeDownloadManager::GetSingerSongsCacheName(std::wstring& name, int page, int pageSize,
                                                  const std::wstring& escapedSinger) {
    // The singer is used as passed, with no escaping done here.
    name = L"singer_" + escapedSinger + L"_" + std::to_wstring(page) + L"_" +
           std::to_wstring(pageSize) + L".jsn";
}

bool FakeDownloadManager::RequestSingerSongs(std::wstring& name, int page, int pageSize,
                                             const std::wstring& singer,
                                             std::vector<CSongItem>& songs, bool& lastPage, bool) {
    std::wstring fresh;
    GetSingerSongsCacheName(fresh, page, pageSize, singer);
    // The same singer text goes into both the cache name and the call record.
    return Serve({L"singer", name, page, pageSize, 0, singer}, fresh, name, songs, lastPage);
}

void FakeDownloadManager::GetSearchResultCacheName(std::wstring& name, int page, int pageSize,
                                                   const std::wstring& escapedWord) {
    name = L"search_" + escapedWord + L"_" + std::to_wstring(page) + L"_" +
           std::to_wstring(pageSize) + L".jsn";
}

bool FakeDownloadManager::RequestSearchResult(std::wstring& name, int page, int pageSize,
                                              const std::wstring& word,
                                              std::vector<CSongItem>& songs, bool& lastPage, bool) {
    std::wstring fresh;
    GetSearchResultCacheName(fresh, page, pageSize, word);
    return Serve({L"search", name, page, pageSize, 0, word}, fresh, name, songs, lastPage);
}

bool FakeDownloadManager::GetDownloadedSongs(int, int, std::vector<CSongItem>& songs,
                                             bool& lastPage) {
    std::lock_guard<std::mutex> guard(lock);
    // Page arguments are ignored: every downloaded song comes back as one last page.
    songs = downloaded;
    lastPage = true;
    return true;
}

bool FakeDownloadManager::FindDownloadedSong(const std::wstring& songId, CSongItem& song) {
    std::lock_guard<std::mutex> guard(lock);
    const auto found = std::find_if(downloaded.begin(), downloaded.end(),
                                    [&](const CSongItem& s) { return s.songId == songId; });
    if (found == downloaded.end()) {
        return false;
    }
    song = *found;
    return true;
}

bool FakeDownloadManager::SearchDownloadedSongs(int, int, const std::wstring& text,
                                                std::vector<CSongItem>& songs, bool& lastPage) {
    std::lock_guard<std::mutex> guard(lock);
    for (const CSongItem& song : downloaded) {
        // Case-sensitive substring match on either name or singer.
        if (song.name.find(text) != std::wstring::npos ||
            song.singer.find(text) != std::wstring::npos) {
            // Appends without clearing `songs`; the result is whether `songs` ends up non-empty.
            songs.push_back(song);
        }
    }
    lastPage = true;
    return !songs.empty();
}

bool FakeDownloadManager::DownloadSong(const CSongItem& song) {
    std::lock_guard<std::mutex> guard(lock);
    // Records the request and answers with startResult; `downloaded` is not changed.
    started.push_back(song.songId);
    return startResult;
}

bool FakeDownloadManager::CancelSongDownload(const CSongItem& song) {
    std::lock_guard<std::mutex> guard(lock);
    cancelled.push_back(song.songId);
    return cancelResult;
}

bool FakeDownloadManager::DeleteDownloadedSong(const CSongItem& song, bool deleteAll) {
    std::lock_guard<std::mutex> guard(lock);
    deletedSongs.push_back(song.songId);
    // Stays true once any call has asked to delete all.
    deleteAllSeen = deleteAllSeen || deleteAll;
    // Removes every song with that id, so a later GetDownloadedSongs no longer lists it.
    std::erase_if(downloaded, [&](const CSongItem& s) { return s.songId == song.songId; });
    return true;
}

bool FakeDownloadManager::GetPerformances(int, int, std::vector<CSongItem>& records,
                                          bool& lastPage) {
    std::lock_guard<std::mutex> guard(lock);
    records = performances;
    lastPage = true;
    return true;
}

bool FakeDownloadManager::DeletePerformance(const CSongItem& record) {
    std::lock_guard<std::mutex> guard(lock);
    // Only records the number; `performances` still holds the record.
    deletedRecords.push_back(record.recordNumber);
    return true;
}

template <class Call>
void ForEachListener(FakeDownloadManager& manager, Call&& call) {
    // Held for the whole notification so RemoveListener cannot return partway through it.
    std::lock_guard<std::mutex> told(manager.notifying);
    std::vector<IDownloadManagerListener*> listeners;
    {
        std::lock_guard<std::mutex> guard(manager.lock);
        // Listeners are called from a copy taken under `lock`, and `lock` is not held during the
        // calls, so a listener may call client methods that take it.
        listeners = manager.listeners;
    }
    for (IDownloadManagerListener* listener : listeners) {
        call(*listener);
    }
}

void FakeDownloadManager::NotifyList(int result, const std::wstring& name) {
    ForEachListener(*this, [&](IDownloadManagerListener& l) { l.OnListDownloaded(result, name); });
}

void FakeDownloadManager::NotifyProgress(const std::wstring& songId, std::int64_t done,
                                         std::int64_t total) {
    ForEachListener(*this, [&](IDownloadManagerListener& l) {
        // The task id passed to listeners is "task" here and in NotifySong.
        l.OnSongProgress(L"task", songId, done, total);
    });
}

void FakeDownloadManager::NotifySong(int result, const std::wstring& songId) {
    ForEachListener(
        *this, [&](IDownloadManagerListener& l) { l.OnSongDownloaded(result, L"task", songId); });
}

void FakeDownloadManager::NotifyIcon(int result, const std::wstring& songId,
                                     const std::wstring& path) {
    ForEachListener(*this,
                    [&](IDownloadManagerListener& l) { l.OnIconDownloaded(result, songId, path); });
}

// ---- list ----

int FakeListView::AddRow(bool atEnd) {
    // Row numbers keep growing and are not reused until Clear; rows[number] creates an empty row.
    const int number = next++;
    rows[number];
    if (atEnd) {
        order.push_back(number);
    } else {
        // Example: AddRow(true), AddRow(true), AddRow(false) gives the order 2, 0, 1.
        order.insert(order.begin(), number);
    }
    return number;
}

bool FakeListView::DeleteRow(int row) {
    const auto at = std::find(order.begin(), order.end(), row);
    // An unknown or already deleted row returns false and changes nothing.
    if (at == order.end()) {
        return false;
    }
    order.erase(at);
    rows.erase(row);
    return true;
}

void FakeListView::Clear() {
    order.clear();
    rows.clear();
    // Numbering restarts at 0 after a clear.
    next = 0;
}

void FakeListView::SetText(int row, const std::wstring& control, const std::wstring& text) {
    // Setting text on a row that does not exist creates it in `rows` without putting it in
    // `order`.
    rows[row].texts[control] = text;
}

void FakeListView::SetVisible(int row, const std::wstring& control, bool visible) {
    rows[row].visible[control] = visible;
}

void FakeListView::SetPicture(int row, const std::wstring& control, const std::wstring& path) {
    rows[row].pictures[control] = path;
}

std::wstring FakeListView::Text(int row, const std::wstring& control) {
    const auto found = rows.find(row);
    if (found == rows.end()) {
        return {};
    }
    const auto text = found->second.texts.find(control);
    return text == found->second.texts.end() ? std::wstring() : text->second;
}

bool FakeListView::Shown(int row, const std::wstring& control) {
    const auto found = rows.find(row);
    if (found == rows.end()) {
        return false;
    }
    const auto visible = found->second.visible.find(control);
    // A control that was never set counts as shown; a missing row does not.
    return visible == found->second.visible.end() || visible->second;
}

std::vector<std::wstring> FakeListView::Songs() {
    std::vector<std::wstring> songs;
    for (int row : order) {
        // Top to bottom by `order`, with an empty text for rows that have no song text.
        songs.push_back(Text(row, L"song"));
    }
    return songs;
}

int FakeGroupView::AddGroup(const std::wstring& title) {
    groups.push_back({title, {}});
    // A group id is its position in `groups`.
    return static_cast<int>(groups.size()) - 1;
}

int FakeGroupView::AddSinger(int group, const std::wstring& singer) {
    // at() throws std::out_of_range for an unknown group. The returned id counts singers across
    // all groups, not within one group.
    groups.at(static_cast<std::size_t>(group)).second.push_back(singer);
    return next++;
}

// ---- main handler ----

void FakeMainHandler::Navigate(const std::wstring& page, bool reload) {
    // Example: Navigate(L"Home", true) records "Home reload".
    navigations.push_back(page + (reload ? L" reload" : L""));
}

void FakeMainHandler::NavigateWithSearch(const std::wstring& page, const std::wstring& key) {
    navigations.push_back(page + L" search " + key);
}

// ---- environment ----

void SongEnvironment::PostTask(std::function<void()> task) {
    // Only queued; nothing runs until the test calls RunPosted.
    std::lock_guard<std::mutex> guard(postLock_);
    posted_.push_back(std::move(task));
}

int SongEnvironment::RunPosted() {
    int ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> guard(postLock_);
            if (posted_.empty()) {
                return ran;
            }
            // Each task is taken out under the lock and run after the lock is released, so a task
            // may post more tasks, which this same call then runs. It returns how many ran once
            // the queue is found empty.
            task = std::move(posted_.front());
            posted_.pop_front();
        }
        task();
        ++ran;
    }
}

std::size_t SongEnvironment::Pending() {
    std::lock_guard<std::mutex> guard(postLock_);
    return posted_.size();
}

// ---- fixture ----

SongPagesFixture::SongPagesFixture() : dialog_(std::make_unique<CxSkinDialog>(loop_)) {
    // loop_ is declared before dialog_, so it already exists when the dialog is built in the
    // initialiser.
    environment_.loop = &loop_;
    environment_.main = &main_;
    CBaseHandler::SetEnvironment(&environment_);
    services_.manager = &manager_;
    // Installed globally, so a page made later reaches manager_ through services_ unless a derived
    // fixture installs its own.
    CSongPageServices::Install(&services_);
    dialog_->SetDialogSize(800, 600);
    // The size is set before Create, and the dialog is opened so a page on it counts as shown.
    dialog_->Create();
    dialog_->Open();
}

SongPagesFixture::~SongPagesFixture() {
    // The page goes before the dialog because its panel is a child of the dialog; the globals are
    // cleared last.
    ClosePage();
    dialog_.reset();
    CSongPageServices::Install(nullptr);
    CBaseHandler::SetEnvironment(nullptr);
}

void SongPagesFixture::Adopt(std::unique_ptr<CSongHandler> handler) {
    // The handler owns the list; list_ keeps a raw pointer that stays valid until ClosePage.
    auto list = std::make_unique<FakeListView>();
    list_ = list.get();
    handler->SetListView(std::move(list));
    handler->SetListWaitMs(2000);
    // Raw pointer: the panel is destroyed through CLayerWnd::DestroyElement in ClosePage.
    panel_ = new CxSkinPanel();
    panel_->SetName(handler->GetName());
    panel_->CxSkinCtrl::Create({0, 0, 600, 400}, dialog_.get(), 0);
    // The pointer is taken before the handler is moved into the holder.
    page_ = handler.get();
    // The holder takes ownership of the handler. The returned listener is then attached to the
    // panel and told the document is loaded, in that order.
    IEventListener* attached = CCmlHandlerHolder::Attach(*panel_, std::move(handler));
    attached->Attach(panel_);
    attached->NotifyLoaded();
}

void SongPagesFixture::ClosePage() {
    // Does nothing when no page is open, so both the derived and base destructors may call it.
    if (panel_) {
        CLayerWnd::DestroyElement(panel_);
        panel_ = nullptr;
        // All three pointers dangle once the panel is destroyed, so they are cleared together.
        page_ = nullptr;
        list_ = nullptr;
    }
}

CSongItem SongPagesFixture::Song(const std::wstring& id, const std::wstring& name, int status) {
    CSongItem song;
    song.songId = id;
    song.name = name;
    // Example: Song(L"s1", L"Song 1") has singer "Singer of Song 1", status 0 and music size 4000.
    song.singer = L"Singer of " + name;
    song.status = status;
    song.musicSize = 4000;
    return song;
}

std::vector<CSongItem> SongPagesFixture::Songs(int first, int count) {
    std::vector<CSongItem> songs;
    // Example: Songs(3, 2) gives s3 "Song 3" and s4 "Song 4".
    for (int n = first; n < first + count; ++n) {
        songs.push_back(Song(L"s" + std::to_wstring(n), L"Song " + std::to_wstring(n)));
    }
    return songs;
}

}  // namespace pages_test
