/*
 * Base for paged song lists. It loads one page at a time on a worker thread behind a modal waiting
 * dialog, turns the received songs into rows, and keeps the rows current as the catalogue client
 * reports icons, progress and finished downloads. Subclasses supply a PageRequest (a request and
 * cache name, or a local lookup) and may change how received data is shown. The loader and the
 * listener calls meet in the shared Load record under its mutex; rows_ has its own recursive
 * mutex, and screen updates from worker threads are posted to the user-interface thread through a
 * weak pointer that the destructor clears.
 */
#include "pages/CSongHandler.h"

#include <algorithm>
#include <chrono>
#include <cwctype>

#include "catalogue/DownloadManager.h"
#include "pages/CSongListView.h"
#include "pages/CSongPageServices.h"
#include "pages/IHandlerEnvironment.h"
#include "pages/IMainHandler.h"
#include "platform/folders/Folders.h"
#include "platform/text/Format.h"
#include "platform/ui/UiLoop.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CLayerWnd.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/CxSkinListCtrl2.h"

// What the loader shares with its worker thread and with the listener
// calls: fixed before the worker starts, then the answers that arrive
// while it waits, then what it received.
struct CSongHandler::Load {
    // Written by LoadPage under lock before the worker starts, then read by the worker.
    IDownloadManager* manager = nullptr;
    PageRequest plan;
    bool cache = false;
    // Counts from 1: LoadPage sets it to pagesLoaded_ + 1.
    int page = 1;
    int pageSize = kDefaultPageSize;
    int waitMs = kListWaitMs;

    std::mutex lock;
    // Set by OnListDownloaded to wake WaitForAnswer before its slice ends.
    platform::Event answered;
    // Answers (cache name, result) that arrived while a loader waited.
    bool armed = false;
    std::map<std::wstring, int> answers;
    // What the worker found.
    bool done = false;
    bool shown = false;  // false: nothing to show (time-out, given up)
    int result = 0;
    Received received;
};

// Passes the catalogue client's calls to the page's own handling, without
// going through the page's virtual functions.
class CSongHandler::Relay : public IDownloadManagerListener {
  public:
    explicit Relay(CSongHandler& page) : page_(page) {}
    void OnListDownloaded(int result, const std::wstring& name) override {
        page_.CSongHandler::OnListDownloaded(result, name);
    }
    void OnIconDownloaded(int result, const std::wstring& songId,
                          const std::wstring& path) override {
        page_.CSongHandler::OnIconDownloaded(result, songId, path);
    }
    void OnSongProgress(const std::wstring& taskName, const std::wstring& songId, std::int64_t done,
                        std::int64_t total) override {
        page_.CSongHandler::OnSongProgress(taskName, songId, done, total);
    }
    void OnSongDownloaded(int result, const std::wstring& taskName,
                          const std::wstring& songId) override {
        page_.CSongHandler::OnSongDownloaded(result, taskName, songId);
    }

  private:
    CSongHandler& page_;
};

// ---- texts ----

std::optional<std::wstring> CSongHandler::ProgressText(std::int64_t done, std::int64_t total) {
    // The divisor is the total in thousands of bytes: below 1000 bytes there
    // is nothing to divide by.
    const std::int64_t totalK = total / 1000;
    // A total of 999 bytes gives totalK 0 and no text.
    if (totalK <= 0) {
        return std::nullopt;
    }
    const std::int64_t doneK = std::max<std::int64_t>(done, 0) / 1000;
    // 2,500,000 of 10,000,000 bytes gives 2500 * 100 / 10000 = 25, so "25%"; a negative done
    // counts as 0, and the min holds a done past the total at 100%.
    const std::int64_t percent = std::min<std::int64_t>(doneK * 100 / totalK, 100);
    return platform::Format(L"{}%", percent);
}

// Year, two-digit month and day, then a 12-hour time: hour 13, minute 5, second 9 gives
// "PM01:05:09", and hours 0 and 12 both print as 00.
std::wstring CSongHandler::DateText(const SongDate& date) {
    const bool afternoon = date.hour >= 12;
    return platform::Format(L"{}/{:02}/{:02} {}{:02}:{:02}:{:02}", date.year, date.month, date.day,
                            afternoon ? L"PM" : L"AM", date.hour % 12, date.minute, date.second);
}

std::wstring CSongHandler::ScoreText(float score) {
    // Two decimals: 9.5 gives "9.50".
    return platform::Format(L"{:.2f}", score);
}

std::wstring CSongHandler::IndexText(int row) {
    // Row numbers count from 0 and labels from 1 with at least two digits: row 0 gives "01", row
    // 123 gives "124".
    return platform::Format(L"{:02}", row + 1);
}

int CSongHandler::RowNumberFromName(const std::wstring& name) {
    // The text after the last underscore: "BtnKTV_12" gives 12, a name with no underscore gives 0,
    // and an empty, non-digit or longer suffix gives -1.
    const std::size_t underscore = name.rfind(L'_');
    if (underscore == std::wstring::npos) {
        return 0;
    }
    const std::wstring digits = name.substr(underscore + 1);
    // Nine digits at most: every such number fits an int.
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
        return -1;
    }
    return std::stoi(digits);
}

std::wstring CSongHandler::BaseName(const std::wstring& name) {
    // Removes a numeric suffix only: "BtnKTV_12" gives "BtnKTV", while "Btn_x" and "BtnBack" stay
    // as they are.
    const std::size_t underscore = name.rfind(L'_');
    if (underscore == std::wstring::npos || RowNumberFromName(name) < 0) {
        return name;
    }
    return name.substr(0, underscore);
}

// ---- life ----

CSongHandler::CSongHandler(std::wstring name, std::wstring promptKey, bool rowsAtEnd)
    : CBaseHandler(std::move(name)),
      promptKey_(std::move(promptKey)),
      rowsAtEnd_(rowsAtEnd),
      load_(std::make_shared<Load>()),
      relay_(std::make_unique<Relay>(*this)),
      self_(std::make_shared<CSongHandler*>(this)) {}

CSongHandler::~CSongHandler() {
    // Posted row changes find nothing from now on.
    *self_ = nullptr;
    // Nothing was registered if OnLoaded never found a client.
    if (!registeredWith_) {
        return;
    }
    // Once the program ends the client may be gone already: only the one
    // still there is told, and none is made for this.
    IHandlerEnvironment* environment = Environment();
    if (environment && environment->Exiting() && PeekDownloadManager() != registeredWith_) {
        return;
    }
    registeredWith_->RemoveListener(relay_.get());
}

IDownloadManager* CSongHandler::Manager() const {
    return CSongPageServices::Get().Manager();
}

void CSongHandler::SetListView(std::unique_ptr<ISongListView> view) {
    view_ = std::move(view);
    // viewGiven_ stops OnLoaded from replacing a view given here; passing null lets OnLoaded build
    // the default view again.
    viewGiven_ = view_ != nullptr;
}

void CSongHandler::OnLoaded() {
    if (!viewGiven_) {
        if (auto* list = FindControl<CxSkinListCtrl2>(kListName)) {
            list->SetListener(this);
            view_ = std::make_unique<CSongListView>(*list, *this);
        }
    }
    // Registers at most once; the client is remembered so that the destructor removes the relay
    // from that same client.
    if (HasList() && !registeredWith_) {
        if (IDownloadManager* manager = Manager()) {
            manager->AddListener(relay_.get());
            registeredWith_ = manager;
        }
    }
}

void CSongHandler::OnActivate() {
    // activated_ lets Refresh and OnNeedMore load only after the first activation.
    activated_ = true;
    visible_ = true;
    if (HasList()) {
        // Every activation starts over from the first page.
        LoadPage(true);
    }
}

void CSongHandler::Refresh() {
    // The tab of the page shown: its content again, the same document.
    if (activated_ && HasList() && !loading_) {
        LoadPage(true);
    }
}

void CSongHandler::Reload() {
    // Unlike Refresh, this also loads before the first activation; it is skipped while a load
    // runs.
    if (HasList() && !loading_) {
        LoadPage(true);
    }
}

void CSongHandler::OnShow() {
    visible_ = true;
}

void CSongHandler::OnHide() {
    visible_ = false;
}

void CSongHandler::OnClose() {
    // visible_ decides, with IsShownOnScreen, whether ApplyRowsOf shows a failure box.
    visible_ = false;
}

std::vector<CSongHandler::Row> CSongHandler::Rows() const {
    std::lock_guard<std::recursive_mutex> lock(rowsLock_);
    // A copy taken under the lock, so the caller reads it without holding rowsLock_.
    return rows_;
}

std::wstring CSongHandler::Prompt() const {
    return LookUpText(promptKey_);
}

IMainHandler* CSongHandler::MainWindowHandler() const {
    IHandlerEnvironment* environment = Environment();
    return environment ? dynamic_cast<IMainHandler*>(environment->MainHandler()) : nullptr;
}

void CSongHandler::ReportState(int resultCode) {
    if (IMainHandler* main = MainWindowHandler()) {
        main->ShowException(resultCode, ItemCount(), GetName(), SubState());
    }
}

void CSongHandler::NavigateBack() {
    IHandlerEnvironment* environment = Environment();
    IHandler* main = environment ? environment->MainHandler() : nullptr;
    if (main && !previousPage_.empty()) {
        main->Navigate(previousPage_, false);
    }
}

void CSongHandler::SetControlText(const std::wstring& control, const std::wstring& text) {
    if (auto* found = FindControl<CxSkinCtrl>(control)) {
        found->SetText(text);
        found->Invalidate(false);
    }
}

void CSongHandler::ShowControl(const std::wstring& control, bool visible) {
    if (auto* found = FindControl<CxSkinCtrl>(control)) {
        found->SetVisible(visible);
        found->Invalidate(false);
    }
}

bool CSongHandler::IsShownOnScreen() const {
    const CLayerWnd* element = RootElement();
    if (!element) {
        return false;
    }
    // Shown only if the root element and every parent above it are visible; a page without a root
    // counts as hidden.
    for (; element; element = element->Parent()) {
        if (!element->IsVisible()) {
            return false;
        }
    }
    return true;
}

// ---- loading ----

void CSongHandler::LoadPage(bool first) {
    IHandlerEnvironment* environment = Environment();
    IDownloadManager* manager = Manager();
    // Nothing loads while the program is exiting, or without an environment or a catalogue client.
    if (!environment || !manager || environment->Exiting()) {
        return;
    }
    if (first) {
        // A first page clears the rows, the counters and the view, so rows start again at number 0
        // and page 1 is asked for.
        std::lock_guard<std::recursive_mutex> lock(rowsLock_);
        rows_.clear();
        nextRow_ = 0;
        pagesLoaded_ = 0;
        lastPage_ = false;
        if (view_) {
            view_->Clear();
        }
    }
    const int listSize = view_ ? view_->PageSize() : 0;
    {
        std::lock_guard<std::mutex> lock(load_->lock);
        load_->manager = manager;
        load_->plan = MakeRequest();
        load_->cache = CSongPageServices::Get().CacheEnabled();
        // After two loaded pages, page 3 is asked for.
        load_->page = pagesLoaded_ + 1;
        // A list without a page size would never reach its last page.
        load_->pageSize = listSize > 0 ? listSize : kDefaultPageSize;
        load_->waitMs = listWaitMs_;
        load_->done = false;
    }
    // loading_ stops Refresh, Reload and OnNeedMore from starting a second load while the dialog
    // runs.
    loading_ = true;
    if (view_) {
        view_->SetLoading(true);
    }
    const std::shared_ptr<Load> load = load_;
    // Later pages place the dialog over the list; a first page passes an empty rect.
    const platform::Rect over = first || !view_ ? platform::Rect{} : view_->ScreenRect();
    const std::wstring prompt = first ? Prompt() : LookUpText(L"ml_Song_Add_Prompt");
    // Returns when the dialog ends. The worker holds its own reference to the Load record, not to
    // the page.
    RunWithWaitingDialog(
        [load](CWaitingWorker& worker) {
            RunLoader(worker, *load);
            return true;
        },
        nullptr, prompt, false, over);

    bool shown = false;
    int result = 0;
    Received received;
    {
        std::lock_guard<std::mutex> lock(load_->lock);
        // A dialog that gave up before its worker finished shows nothing.
        if (load_->done) {
            shown = load_->shown;
            result = load_->result;
            received = std::move(load_->received);
            // Reset so that a later load does not take these results again.
            load_->done = false;
        }
    }
    loading_ = false;
    if (view_) {
        view_->SetLoading(false);
    }
    // The program may have begun to end while the dialog was open.
    if (!shown || Exiting()) {
        return;
    }
    // On an error the rows stay as they are, and the main window hears of it only when the page is
    // empty.
    if (result != 0) {
        if (ItemCount() == 0) {
            ReportState(result);
        }
        return;
    }
    // Only a shown, successful page advances the counter, so a page that fails is asked for again
    // next time.
    ++pagesLoaded_;
    lastPage_ = received.lastPage;
    ShowReceived(received);
    if (ItemCount() == 0) {
        ReportState(0);
    }
}

void CSongHandler::ShowReceived(const Received& received) {
    BuildRows(received);
}

int CSongHandler::ItemCount() const {
    std::lock_guard<std::recursive_mutex> lock(rowsLock_);
    return static_cast<int>(rows_.size());
}

void CSongHandler::RunLoader(CWaitingWorker& worker, Load& load) {
    Received received;
    bool local = false;
    {
        std::lock_guard<std::mutex> lock(load.lock);
        local = static_cast<bool>(load.plan.local);
    }
    // A local lookup waits for nothing: it always counts as shown and as the last page, and
    // finding nothing gives an empty page.
    if (local) {
        const bool found = load.plan.local(*load.manager, received);
        std::lock_guard<std::mutex> lock(load.lock);
        load.shown = true;
        load.result = 0;
        load.received = found ? std::move(received) : Received{};
        load.received.lastPage = true;
        load.done = true;
        return;
    }
    LoadFromCatalogue(worker, load);
}

void CSongHandler::LoadFromCatalogue(CWaitingWorker& worker, Load& load) {
    std::wstring name;
    // Without a cache or cacheName, the name starts empty; the request receives it by reference.
    if (load.cache && load.plan.cacheName) {
        name = load.plan.cacheName(*load.manager, load.page, load.pageSize);
    }
    {
        // Answers to earlier requests are of no use to this one.
        std::lock_guard<std::mutex> lock(load.lock);
        load.armed = true;
        load.answers.clear();
        load.answered.Reset();
    }
    Received received;
    bool shown = false;
    int result = 0;
    // A request that returns true has filled received at once; for a false one the loader waits
    // for the list answer under the same name.
    if (load.plan.request &&
        load.plan.request(*load.manager, name, load.page, load.pageSize, received)) {
        shown = true;
    } else if (const std::optional<int> answer = WaitForAnswer(worker, load, name)) {
        result = *answer;
        shown = true;
        // A non-zero answer reaches LoadPage as an error code with no data.
        if (result == 0) {
            // The answer is in the cache file now; a second call that finds
            // it gone (cleared meanwhile) has queued it again: nothing to
            // show this time.
            received = {};
            shown = load.plan.request(*load.manager, name, load.page, load.pageSize, received);
        }
    }
    std::lock_guard<std::mutex> lock(load.lock);
    // Disarming lets OnListDownloaded drop answers that come in after this load.
    load.armed = false;
    load.answers.clear();
    load.shown = shown;
    load.result = result;
    load.received = std::move(received);
    load.done = true;
}

std::optional<int> CSongHandler::WaitForAnswer(CWaitingWorker& worker, Load& load,
                                               const std::wstring& name) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(load.waitMs);
    // Looks for the answer, then waits on the event for kWaitSliceMs or the time left, whichever
    // is shorter, so a cancel is noticed within one slice even when no answer comes.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(load.lock);
            const auto answer = load.answers.find(name);
            if (answer != load.answers.end()) {
                // An answer that arrived after arming but before the wait began is found on the
                // first pass.
                return answer->second;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (worker.Cancelled() || left <= 0) {
            return std::nullopt;
        }
        load.answered.Wait(static_cast<int>(std::min<long long>(left, kWaitSliceMs)));
    }
}

void CSongHandler::OnNeedMore(const std::wstring& name) {
    // Only the main song list asks for more, and nothing loads past the last page, during a load
    // or before activation.
    if (name != kListName || lastPage_ || loading_ || !activated_) {
        return;
    }
    LoadPage(false);
}

// Shows a given list in place of any loaded pages; it is marked as the last page so scrolling asks
// for no more.
void CSongHandler::ShowSongs(std::vector<CSongItem> songs) {
    {
        std::lock_guard<std::recursive_mutex> lock(rowsLock_);
        rows_.clear();
        nextRow_ = 0;
        if (view_) {
            view_->Clear();
        }
    }
    Received received;
    received.songs = std::move(songs);
    received.lastPage = true;
    lastPage_ = true;
    BuildRows(received);
}

// ---- rows ----

void CSongHandler::BuildRows(const Received& received) {
    std::lock_guard<std::recursive_mutex> lock(rowsLock_);
    for (const CSongItem& song : received.songs) {
        Row row;
        // Without a view, rows are numbered 0, 1, 2 from nextRow_; with one, the view's number is
        // used, and a negative number drops the song.
        row.number = view_ ? view_->AddRow(rowsAtEnd_) : nextRow_;
        if (row.number < 0) {
            continue;
        }
        nextRow_ = std::max(nextRow_, row.number + 1);
        row.song = song;
        // An icon that arrived before its row is applied now.
        if (const auto icon = arrivedIcons_.find(song.songId); icon != arrivedIcons_.end()) {
            row.song.iconLocation = icon->second;
            row.song.iconOnDisk = true;
        }
        if (row.song.status == kDownloading) {
            // A song already downloading shows its percentage, or "0%" when the total is under
            // 1000 bytes.
            row.progress = ProgressText(row.song.bytesDone, row.song.musicSize).value_or(L"0%");
        }
        // When rowsAtEnd_ is false each song goes to the front, so rows_ holds a page in reverse
        // order.
        if (rowsAtEnd_) {
            rows_.push_back(std::move(row));
            FillRow(rows_.back());
        } else {
            rows_.insert(rows_.begin(), std::move(row));
            FillRow(rows_.front());
        }
    }
}

CSongHandler::Row* CSongHandler::FindRow(int number) {
    // Callers here hold rowsLock_; the pointer is good only until rows_ changes.
    const auto row = std::find_if(rows_.begin(), rows_.end(),
                                  [number](const Row& r) { return r.number == number; });
    return row == rows_.end() ? nullptr : &*row;
}

void CSongHandler::FillRow(const Row& row) {
    if (!view_) {
        return;
    }
    const CSongItem& song = row.song;
    view_->SetText(row.number, L"index", IndexText(row.number));
    // The icon is used only while its file still exists; otherwise the skin's empty picture is
    // shown.
    const bool icon = !song.iconLocation.empty() && platform::FileExists(song.iconLocation);
    view_->SetPicture(
        row.number, L"img",
        icon ? song.iconLocation : CSongPageServices::Get().SkinFolder() + L"Song/Empty.png");
    // Rows of kind 1 show title, score and date and get no download or karaoke buttons; other
    // kinds show name and singer plus the buttons.
    if (song.kind == 1) {
        view_->SetText(row.number, L"song", song.title);
        view_->SetText(row.number, L"score", ScoreText(song.score));
        view_->SetText(row.number, L"date", DateText(song.date));
        return;
    }
    view_->SetText(row.number, L"song", song.name);
    view_->SetText(row.number, L"singer", song.singer);
    ShowButtons(row);
}

void CSongHandler::ShowButtons(const Row& row) {
    // Only one of the two buttons shows; while downloading, the download button's text is the
    // progress.
    const bool onDisk = row.song.status == kOnDisk;
    view_->SetVisible(row.number, L"BtnDownload", !onDisk);
    view_->SetVisible(row.number, L"BtnKTV", onDisk);
    if (!onDisk) {
        view_->SetText(
            row.number, L"BtnDownload",
            row.song.status == kDownloading ? row.progress : LookUpText(L"ml_Song_Download"));
    }
}

// ---- listener calls (worker threads) ----

void CSongHandler::OnListDownloaded(int result, const std::wstring& name) {
    std::lock_guard<std::mutex> lock(load_->lock);
    // Answers are kept only while a loader is armed; outside a load they are dropped.
    if (load_->armed) {
        load_->answers[name] = result;
        load_->answered.Set();
    }
}

void CSongHandler::OnIconDownloaded(int result, const std::wstring& songId,
                                    const std::wstring& path) {
    // A failed icon leaves the row's picture as it is.
    if (result != 0) {
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(rowsLock_);
        // The catalogue client fetches a page's icons while the page still
        // builds its rows: one that arrives first waits for its row.
        arrivedIcons_[songId] = path;
        for (Row& row : rows_) {
            if (row.song.songId == songId) {
                row.song.iconLocation = path;
                row.song.iconOnDisk = true;
            }
        }
    }
    // The screen update runs later on the user-interface thread.
    PostRowsOf(songId, false);
}

void CSongHandler::OnSongProgress(const std::wstring&, const std::wstring& songId,
                                  std::int64_t done, std::int64_t total) {
    // Worked out before the lock; with no text (a total under 1000 bytes) the row keeps its
    // previous progress text.
    const std::optional<std::wstring> text = ProgressText(done, total);
    {
        std::lock_guard<std::recursive_mutex> lock(rowsLock_);
        for (Row& row : rows_) {
            // A late report does not put an on-disk row back into downloading.
            if (row.song.songId == songId && row.song.status != kOnDisk) {
                row.song.status = kDownloading;
                row.song.bytesDone = done;
                if (text) {
                    row.progress = *text;
                }
            }
        }
    }
    PostRowsOf(songId, false);
}

void CSongHandler::OnSongDownloaded(int result, const std::wstring&, const std::wstring& songId) {
    // The downloaded copy carries the files' places on this computer; it is
    // looked up before the rows lock is taken.
    CSongItem downloaded;
    bool found = false;
    if (result == 0) {
        if (IDownloadManager* manager = Manager()) {
            found = manager->FindDownloadedSong(songId, downloaded);
        }
    }
    bool failed = false;
    {
        std::lock_guard<std::recursive_mutex> lock(rowsLock_);
        for (Row& row : rows_) {
            if (row.song.songId != songId) {
                continue;
            }
            // On success a found copy replaces the whole song, and the row becomes on disk either
            // way; a failure returns it to idle and asks for the failure box.
            if (result == 0) {
                if (found) {
                    row.song = downloaded;
                }
                row.song.status = kOnDisk;
            } else {
                row.song.status = kIdle;
                row.progress.clear();
                failed = true;
            }
        }
    }
    PostRowsOf(songId, failed);
}

void CSongHandler::PostRowsOf(const std::wstring& songId, bool failed) {
    IHandlerEnvironment* environment = Environment();
    if (!environment) {
        return;
    }
    // Only a weak reference travels: if the page is gone, or its destructor has cleared the
    // pointer, the task does nothing.
    const std::weak_ptr<CSongHandler*> self = self_;
    environment->PostTask([self, songId, failed] {
        const std::shared_ptr<CSongHandler*> alive = self.lock();
        if (alive && *alive) {
            (*alive)->ApplyRowsOf(songId, failed);
        }
    });
}

void CSongHandler::ApplyRowsOf(const std::wstring& songId, bool failed) {
    std::wstring songName;
    {
        std::lock_guard<std::recursive_mutex> lock(rowsLock_);
        for (const Row& row : rows_) {
            if (row.song.songId == songId) {
                // Several rows may share a song id; each is redrawn, and the last one's name goes
                // into the message.
                FillRow(row);
                songName = row.song.name;
            }
        }
    }
    // The rows lock is released: the box may stay open while downloads
    // go on reporting. Only the page the user sees tells of a failure.
    const bool shown = visible_ && IsShownOnScreen();
    if (failed && shown) {
        ShowMessage(kStyleTwoTexts, songName, LookUpText(L"ml_Error_song_download"), kTypeError);
    }
}

// ---- row buttons ----

void CSongHandler::OnClick(const std::wstring& name) {
    const std::wstring base = BaseName(name);
    const int number = RowNumberFromName(name);
    // Back and search work with or without a suffix; row buttons are ignored when the suffix is
    // not a number.
    if (base == L"BtnBack") {
        NavigateBack();
    } else if (base == L"BtnSearch") {
        Search();
    } else if (number < 0) {
        return;
    } else if (base == L"BtnDownload") {
        OnDownloadClicked(number);
    } else if (base == L"BtnKTV") {
        OnKaraokeClicked(number);
    } else if (base == L"BtnPlay") {
        OnPlayClicked(number);
    } else if (base == L"BtnDelete") {
        OnDeleteClicked(number);
    }
}

void CSongHandler::OnDownloadClicked(int number) {
    IDownloadManager* manager = Manager();
    if (!manager) {
        return;
    }
    std::unique_lock<std::recursive_mutex> lock(rowsLock_);
    Row* row = FindRow(number);
    // Only rows of kind 0 can be downloaded.
    if (!row || row->song.kind != 0) {
        return;
    }
    if (row->song.status == kIdle) {
        // Held across the start, so that a download that finishes at once
        // is not overwritten by the "0%" of its start.
        if (manager->DownloadSong(row->song)) {
            row->song.status = kDownloading;
            row->progress = L"0%";
        }
        // Redrawn even when the start fails, so the button shows the row's state.
        FillRow(*row);
        return;
    }
    if (row->song.status != kDownloading) {
        return;
    }
    // The song is copied because the lock is let go while the question is open.
    const CSongItem song = row->song;
    if (!manager->CancelSongDownload(song)) {
        return;
    }
    // Released so that listener calls can go on updating rows while the modal box runs.
    lock.unlock();
    const int answer = ShowMessage(kStyleQuestion, LookUpText(L"ml_Song_Download_Cancel_Prompt"),
                                   std::nullopt, kTypeYesNo);
    lock.lock();
    // The row may have gone while the question was open.
    row = FindRow(number);
    if (!row) {
        return;
    }
    // Yes leaves the download stopped; any other answer starts it again.
    if (answer == kAnswerYes) {
        row->song.status = kIdle;
        row->progress.clear();
    } else if (!manager->DownloadSong(row->song)) {
        // The stopped task has not ended yet: the row says so, and the next
        // click starts it again.
        row->song.status = kIdle;
        row->progress.clear();
    }
    FillRow(*row);
}

void CSongHandler::OnKaraokeClicked(int number) {
    KaraokeSongInfo info;
    {
        std::lock_guard<std::recursive_mutex> lock(rowsLock_);
        const Row* row = FindRow(number);
        // Only on-disk songs play; their paths are copied under the lock and used after it.
        if (!row || row->song.status != kOnDisk) {
            return;
        }
        info.songId = row->song.songId;
        info.musicPath = row->song.musicLocation;
        info.lyricPath = row->song.lyricLocation;
    }
    WhileDisabled([&info] { CSongPageServices::Get().StartKaraoke(info); });
}

void CSongHandler::WhileDisabled(const std::function<void()>& performance) {
    // The window takes no input while the performance's own window runs.
    CLayerDialog* window = GetWindow();
    platform::UiLoop* loop = window ? window->Loop() : nullptr;
    const platform::WindowId id = window ? window->Window() : 0;
    if (loop && id) {
        loop->Enable(id, false);
    }
    performance();
    // Re-enabled only if the window still exists after the performance.
    if (loop && id && loop->IsWindow(id)) {
        loop->Enable(id, true);
    }
}

void CSongHandler::OnPlayClicked(int number) {
    int record = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(rowsLock_);
        const Row* row = FindRow(number);
        if (!row || row->song.kind != 1) {
            return;
        }
        // Only rows of kind 1 play; the record number is narrowed to int.
        record = static_cast<int>(row->song.recordNumber);
    }
    WhileDisabled([record] { CSongPageServices::Get().StartPlayback(record); });
}

bool CSongHandler::DeleteSong(IDownloadManager&, const CSongItem&) {
    // Returning false means the base page never removes a row after its question.
    return false;
}

void CSongHandler::OnDeleteClicked(int number) {
    const wchar_t* promptKey = DeletePromptKey();
    IDownloadManager* manager = Manager();
    // A null prompt key means the page offers no delete.
    if (!promptKey || !manager) {
        return;
    }
    CSongItem song;
    {
        std::lock_guard<std::recursive_mutex> lock(rowsLock_);
        const Row* row = FindRow(number);
        if (!row) {
            return;
        }
        song = row->song;
    }
    const std::wstring& title = song.kind == 1 ? song.title : song.name;
    if (ShowMessage(kStyleTwoTexts, title, LookUpText(promptKey), kTypeYesNo) != kAnswerYes) {
        return;
    }
    // The row goes only after the delete succeeds, and it is matched by number again because the
    // lock was let go during the question.
    if (!DeleteSong(*manager, song)) {
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(rowsLock_);
        std::erase_if(rows_, [number](const Row& r) { return r.number == number; });
        if (view_) {
            view_->DeleteRow(number);
        }
    }
    // A page emptied by the delete reports its empty state like a loaded empty page.
    if (ItemCount() == 0) {
        ReportState(0);
    }
}
