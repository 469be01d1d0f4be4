#pragma once
// The base of the song pages: the rows of the page's list "ResourceList",
// filled page by page from the catalogue client, and the row buttons
// (download, cancel and resume, sing, replay, delete).
//
// Threads. The loader runs on the waiting dialog's worker thread and
// touches nothing but its own load record and the catalogue client; the
// rows are built from what it received on the user-interface thread once
// the dialog has closed. The catalogue client's listener calls arrive on
// its worker threads: each records what changed in the row records under
// the rows lock and posts the change to the user-interface thread, which
// alone touches the list's controls and shows message boxes (never while
// the rows lock is held).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/SongItem.h"
#include "pages/CBaseHandler.h"
#include "pages/ISongListView.h"
#include "platform/thread/Event.h"
#include "ui/controls/IxSkinListCtrl2Listener.h"

class IDownloadManager;
class CWaitingWorker;
class IMainHandler;

class CSongHandler : public CBaseHandler, public IxSkinListCtrl2Listener {
  public:
    static constexpr const wchar_t* kListName = L"ResourceList";
    static constexpr int kDefaultPageSize = 10;
    // A song's status: not on disk, downloading, on disk.
    static constexpr int kIdle = 0;
    static constexpr int kDownloading = 1;
    static constexpr int kOnDisk = 2;
    // Message boxes: a question (3) and two texts with a question (2), with
    // yes and no buttons (52); the answer yes.
    static constexpr int kStyleQuestion = 3;
    static constexpr int kStyleTwoTexts = 2;
    static constexpr int kTypeYesNo = 52;
    static constexpr int kAnswerYes = 6;
    // How often a waiting loader looks whether its dialog gave up.
    static constexpr int kWaitSliceMs = 50;

    struct Row {
        int number = 0;
        CSongItem song;
        // What "BtnDownload" shows while the song downloads.
        std::wstring progress;
    };

    // ---- texts of a row ----
    // "%d%%" of (done / 1000) * 100 / (total / 1000) in integers, held to
    // 0..100; nothing for a total below 1000 bytes.
    static std::optional<std::wstring> ProgressText(std::int64_t done, std::int64_t total);
    // "2015/01/03 AM00:05:09"; noon and after are "PM", hours modulo 12.
    static std::wstring DateText(const SongDate& date);
    static std::wstring ScoreText(float score);
    // Row number + 1, two digits at least.
    static std::wstring IndexText(int row);
    // The number after the last "_" of a control's name: its row; 0 when
    // there is none. -1 when what follows the "_" is not a row number.
    static int RowNumberFromName(const std::wstring& name);
    // The control's name without its row suffix.
    static std::wstring BaseName(const std::wstring& name);

    CSongHandler(std::wstring name, std::wstring promptKey, bool rowsAtEnd);
    ~CSongHandler() override;

    // ---- IHandler ----
    using CBaseHandler::OnLoaded;
    void OnLoaded() override;
    void OnActivate() override;
    void Refresh() override;
    void OnShow() override;
    void OnHide() override;
    void OnClose() override;
    void OnClick(const std::wstring& name) override;

    // ---- IxSkinListCtrl2Listener ----
    void OnItemActivated(const std::wstring&, int) override {}
    // The list was scrolled to its end: the next page, unless it was the last.
    void OnNeedMore(const std::wstring& name) override;

    // ---- IDownloadManagerListener (worker threads) ----
    void OnListDownloaded(int result, const std::wstring& name) override;
    void OnIconDownloaded(int result, const std::wstring& songId,
                          const std::wstring& path) override;
    void OnSongProgress(const std::wstring& taskName, const std::wstring& songId, std::int64_t done,
                        std::int64_t total) override;
    void OnSongDownloaded(int result, const std::wstring& taskName,
                          const std::wstring& songId) override;

    // ---- state, for the program and tests ----
    // A list view in place of the page's own list control.
    void SetListView(std::unique_ptr<ISongListView> view);
    ISongListView* ListView() const { return view_.get(); }
    std::vector<Row> Rows() const;
    int PagesLoaded() const { return pagesLoaded_; }
    bool LastPage() const { return lastPage_; }
    void SetListWaitMs(int ms) { listWaitMs_ = ms; }
    const std::wstring& PromptKey() const { return promptKey_; }
    // Loads the page again from its first page (rows cleared).
    void Reload();

  protected:
    // The answer of one request for a page of songs.
    struct Received {
        std::vector<CSongItem> songs;
        // The singer pages' answer: singer category entries.
        std::vector<CSongTypeEntry> singers;
        bool lastPage = false;
    };
    // How the page asks for its songs. Made on the user-interface thread
    // and run on the loader's, so each function holds copies of what it
    // needs and never the handler.
    struct PageRequest {
        // The request: true when it was answered from the cache file `name`
        // (songs filled); false when a download of `name` was queued.
        std::function<bool(IDownloadManager&, std::wstring& name, int page, int pageSize,
                           Received&)>
            request;
        // The cache file name of the request (asked only with caching on).
        std::function<std::wstring(IDownloadManager&, int page, int pageSize)> cacheName;
        // Pages of songs on this computer: all at once, nothing to wait for.
        std::function<bool(IDownloadManager&, Received&)> local;
    };
    virtual PageRequest MakeRequest() const { return {}; }
    // Whether this page asks the catalogue (pages that only wrap others
    // do not).
    virtual bool HasList() const { return true; }
    // The page's sub-state for the exception panel.
    virtual int SubState() const { return 0; }
    // The delete question's second text key, and the deletion itself;
    // pages without deletion return null.
    virtual const wchar_t* DeletePromptKey() const { return nullptr; }
    virtual bool DeleteSong(IDownloadManager& manager, const CSongItem& song);

    // Shows what a page's request received; the base builds song rows.
    virtual void ShowReceived(const Received& received);
    // The number of items the page shows (for the exception panel).
    virtual int ItemCount() const;
    // The prompt of the waiting dialog for the first page.
    virtual std::wstring Prompt() const;
    // Rows replaced by songs (a search on the page), without a request.
    void ShowSongs(std::vector<CSongItem> songs);
    // Tells the main window's handler what the page shows.
    void ReportState(int resultCode);
    IMainHandler* MainWindowHandler() const;
    IDownloadManager* Manager() const;
    bool Activated() const { return activated_; }
    // A control of the page (not of a row) shows text / is shown.
    void SetControlText(const std::wstring& control, const std::wstring& text);
    void ShowControl(const std::wstring& control, bool visible);
    // The page and every element above it are visible.
    bool IsShownOnScreen() const;
    // The main handler navigates back to the page this one replaced.
    void NavigateBack();

    std::wstring promptKey_;
    bool rowsAtEnd_;

  private:
    struct Load;
    class Relay;

    // Runs the loader for the next page under the waiting dialog, then
    // builds its rows. first: the page's first page, rows cleared before.
    void LoadPage(bool first);
    // The loader's request, its wait and its second call (worker thread).
    static void RunLoader(CWaitingWorker& worker, Load& load);
    static void LoadFromCatalogue(CWaitingWorker& worker, Load& load);
    // Waits for the answer to the request of name; its result, or nothing
    // on time-out or when the dialog gave up.
    static std::optional<int> WaitForAnswer(CWaitingWorker& worker, Load& load,
                                            const std::wstring& name);
    void BuildRows(const Received& received);
    void FillRow(const Row& row);
    void ShowButtons(const Row& row);
    // The record of row number, or null (rows lock held).
    Row* FindRow(int number);
    // Posts a change of the rows of songId to the user-interface thread.
    void PostRowsOf(const std::wstring& songId, bool failed);
    void ApplyRowsOf(const std::wstring& songId, bool failed);

    void OnDownloadClicked(int number);
    void OnKaraokeClicked(int number);
    void OnDeleteClicked(int number);
    void OnPlayClicked(int number);
    // Runs a performance with the page's window disabled.
    void WhileDisabled(const std::function<void()>& performance);

    std::unique_ptr<ISongListView> view_;
    bool viewGiven_ = false;
    mutable std::recursive_mutex rowsLock_;
    std::vector<Row> rows_;
    // Icons on disk by song id, kept for rows not built yet (rowsLock_).
    std::map<std::wstring, std::wstring> arrivedIcons_;
    int nextRow_ = 0;
    std::shared_ptr<Load> load_;
    int pagesLoaded_ = 0;
    bool lastPage_ = false;
    bool activated_ = false;
    bool loading_ = false;
    std::atomic<bool> visible_{false};
    // The catalogue client this page listens to, through the relay: a
    // member whose type does not change while the page's classes are
    // destroyed, so that a call arriving then never meets a half-destroyed
    // handler.
    IDownloadManager* registeredWith_ = nullptr;
    std::unique_ptr<Relay> relay_;
    // Tasks posted from worker threads do nothing once the handler is gone.
    std::shared_ptr<CSongHandler*> self_;
};
