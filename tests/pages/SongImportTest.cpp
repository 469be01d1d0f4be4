// Importing a folder from My downloads: the folder chooser (scripted on the
// headless backend), the import under the progress dialog into the real
// catalogue client's song folder and list, the page listed again with the
// new songs among the others, and the closing message with the counts and
// the reasons of the songs that were not imported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SongPagesFixture.h"
#include "catalogue/DownloadManager.h"
#include "pages/CMyDownloadHandler.h"
#include "pages/CSongPageServices.h"
#include "platform/text/Utf.h"
#include "songimport/DownloadManagerShelf.h"
#include "songimport/SongImporter.h"
#include "support/SongFolders.h"
#include "support/TempDir.h"

namespace pages_test {
namespace {

namespace fs = std::filesystem;
using songimport_test::PlaceSong;
using testing_support::TempDir;

// Folder of fixture song texts that PlaceSong copies from, taken from the SONGIMPORT_SONGS macro.
const fs::path kSongs = SONGIMPORT_SONGS;

// The texts the import fills in, in a form the tests can read back.
class ImportEnvironment : public SongEnvironment {
  public:
    // Keys in `texts` win. Any other key falls back to the base lookup, which the tests expect to
    // give the key in angle brackets, as with <ml_Import_Prompt> and <ml_Import_Nothing_Found>.
    std::wstring LookUpText(const std::wstring& key) override {
        const auto found = texts.find(key);
        return found != texts.end() ? found->second : SongEnvironment::LookUpText(key);
    }
    // Templates whose placeholders the import fills. With 2 new songs and none already present,
    // the title reads "2 in, 0 there". LookUpText reads this map on each call.
    std::map<std::wstring, std::wstring> texts{
        {L"ml_Import_Result_Title", L"{0} in, {1} there"},
        {L"ml_Import_Stopped", L"stopped, {0} left"},
        {L"ml_Import_More_Failures", L"{0} more"},
        {L"ml_Import_Choose_Title", L"Pick songs"},
        {L"ml_Import_Choose_Accept", L"Take"},
        {L"ml_Button_Cancel", L"Leave"},
    };
};

// The main window's handler, counting the times the empty-list notice was
// taken away.
class RecordingMain : public FakeMainHandler {
  public:
    // Each call adds one. The empty-page test expects exactly one after songs arrive on an empty
    // list.
    void HideException() override { ++hides; }
    int hides = 0;
};

// Shelves through the real client, and lets a test cancel the dialog while
// a given song is being imported.
class CancellingShelf final : public songimport::ISongShelf {
  public:
    // Wraps the real shelf over the given client, so HasSong and AddSong reach the real catalogue.
    explicit CancellingShelf(CDownloaderManager& manager) : inner_(manager) {}
    bool HasSong(const std::wstring& songId) override {
        // Counts every HasSong call and cancels on the cancelAtSong-th one, but only while
        // RunWithProgressDialog has set `worker`. With cancelAtSong 2 the second call cancels.
        // With 0 it never fires, because the count is already 1 on the first call.
        if (++asked_ == cancelAtSong && worker) {
            worker->Cancel();
        }
        return inner_.HasSong(songId);
    }
    bool AddSong(const CSongItem& song) override { return inner_.AddSong(song); }

    // Copied from ImportServices when the shelf is made; 0 means no cancel.
    int cancelAtSong = 0;
    // Set only for the length of the worker's Run and null otherwise, so a HasSong outside a run
    // cancels nothing.
    CWaitingWorker* worker = nullptr;

  private:
    songimport::DownloadManagerShelf inner_;
    int asked_ = 0;
};

// The program's import place on a real client; the progress dialog's job
// runs on the calling thread, posting its percentages to a window whose
// messages the test reads.
class ImportServices : public FakeServices, public platform::WindowHandler {
  public:
    ImportPlace SongImportPlace() override {
        // The import needs the real client's song folder, so `manager` must point at a
        // CDownloaderManager; the fixture sets it to manager2_.
        auto* real = dynamic_cast<CDownloaderManager*>(manager);
        // Each import gets a new shelf, so its HasSong count starts at zero and it takes the
        // cancelAtSong value current at this call. Changing cancelAtSong afterwards affects only
        // the next import.
        shelf = std::make_shared<CancellingShelf>(*real);
        shelf->cancelAtSong = cancelAtSong;
        return {real->SongFolder(), shelf};
    }
    std::optional<int> RunWithProgressDialog(const CWaitingWorker::Job& job,
                                             const std::wstring& prompt) override {
        // Each prompt is kept so a test can tell whether an import ran at all.
        prompts.push_back(prompt);
        CWaitingWorker worker(*loop, job, nullptr, true);
        worker.SetWindow(progressWindow);
        // Lets the shelf cancel this worker from inside the job. It is cleared after Run so the
        // shelf never keeps a pointer to the finished stack worker.
        shelf->worker = &worker;
        worker.Run();
        shelf->worker = nullptr;
        // Delivers what the worker posted to progressWindow, so `progress` is complete when this
        // returns.
        loop->RunPending();
        // A result of zero is reported as kResultCancel; any other result is passed through
        // unchanged.
        return worker.Result() == 0 ? CWaitingWorker::kResultCancel : worker.Result();
    }
    std::intptr_t OnMessage(const platform::Message& message) override {
        if (message.id == CWaitingWorker::kProgressMessage) {
            // Only progress messages are kept, as their wParam percentage. For two songs the first
            // test expects 0, 50 and 100.
            progress.push_back(static_cast<int>(message.wParam));
        }
        return 0;
    }

    platform::UiLoop* loop = nullptr;
    // Created by the fixture constructor with this object as its handler, and destroyed in the
    // fixture destructor.
    platform::WindowId progressWindow = 0;
    int cancelAtSong = 0;
    std::shared_ptr<CancellingShelf> shelf;
    std::vector<std::wstring> prompts;
    std::vector<int> progress;
};

class SongImportTest : public SongPagesFixture {
  protected:
    SongImportTest() {
        // Swaps this test's environment, main handler and services in over the ones the base
        // fixture installed. The destructor puts the base ones back.
        environment2_.loop = &loop_;
        environment2_.main = &main2_;
        CBaseHandler::SetEnvironment(&environment2_);
        services2_.manager = manager2_.get();
        services2_.loop = &loop_;
        // The window that receives the worker's progress messages, handled by services2_ itself.
        services2_.progressWindow = loop_.CreateWindow({}, &services2_);
        CSongPageServices::Install(&services2_);
    }
    ~SongImportTest() override {
        // The page lets go of the client before the client goes.
        ClosePage();
        // The progress window and the overrides are removed after the page is gone, so nothing
        // installed still points at services2_ or environment2_ once those members are destroyed.
        loop_.DestroyWindow(services2_.progressWindow);
        CSongPageServices::Install(&services_);
        CBaseHandler::SetEnvironment(&environment_);
    }

    // My downloads, shown, with what the client lists.
    CMyDownloadHandler& ShowPage() {
        // Activating the page lists what the client holds and reports a state to the main handler.
        // The empty-page test expects one state with zero items.
        auto& page = MakePage<CMyDownloadHandler>();
        page.OnActivate();
        return page;
    }
    // A fixture song text in a folder of its own (with its backing track)
    // under the folder the user will choose.
    void Place(const std::string& name) { PlaceSong(kSongs, chosen_.Path(), name); }
    void ChooseNext(std::optional<std::wstring> folder) {
        // Scripts the headless backend's next folder dialog; nullopt plays a cancelled chooser.
        backend_.ScriptFolderChoice(std::move(folder));
    }
    std::wstring Chosen() const { return platform::FromUtf8(chosen_.Path().string()); }
    std::vector<CSongItem> Listed() {
        std::vector<CSongItem> songs;
        bool last = false;
        // Reads straight from the real client rather than the page, so tests can compare the two.
        manager2_->GetDownloadedSongs(0, 0, songs, last);
        return songs;
    }
    // Files under the song folder that no listed song names.
    std::vector<fs::path> Unlisted() {
        std::vector<fs::path> files;
        std::vector<std::wstring> named;
        // Every music, lyric and icon location of a listed song counts as named. Comparison is by
        // exact wide string, so a path written differently counts as unlisted.
        for (const CSongItem& song : Listed()) {
            named.insert(named.end(), {song.musicLocation, song.lyricLocation, song.iconLocation});
        }
        const fs::path songs = platform::ToUtf8(manager2_->SongFolder());
        std::error_code ec;
        // Any error, including a missing song folder, ends the walk and keeps the files found so
        // far.
        for (fs::recursive_directory_iterator it(songs, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::wstring path = platform::FromUtf8(it->path().string());
            if (it->is_regular_file() &&
                std::find(named.begin(), named.end(), path) == named.end()) {
                files.push_back(it->path());
            }
        }
        return files;
    }
    const MessageBoxCall& OnlyBox() {
        // EXPECT rather than ASSERT, so a wrong count is reported without stopping the test.
        EXPECT_EQ(environment2_.boxes.size(), 1u);
        return environment2_.boxes.back();
    }

    TempDir home_;
    TempDir chosen_;
    // The real client under test, rooted in home_. It is declared after home_, so it is destroyed
    // before home_ goes. Its song folder is where imports land.
    std::unique_ptr<CDownloaderManager> manager2_ =
        std::make_unique<CDownloaderManager>(home_.Folder(), 1, 1, DownloadManagerSettings{});
    RecordingMain main2_;
    ImportEnvironment environment2_;
    ImportServices services2_;
};

TEST_F(SongImportTest, ChosenFolderIsImportedAndItsSongsAreListedWithTheOthers) {
    // A song already on this computer.
    TempDir earlier;
    const fs::path first = PlaceSong(kSongs, earlier.Path(), "sing.txt");
    // Imported directly, bypassing the page, so the page already shows one song before the chooser
    // is used.
    songimport::DownloadManagerShelf shelf(*manager2_);
    songimport::SongImporter(manager2_->SongFolder(), shelf)
        .Import(platform::FromUtf8(first.string()));
    auto& page = ShowPage();
    ASSERT_EQ(list_->RowCount(), 1);

    Place("normal.txt");
    Place("kinds.txt");
    ChooseNext(Chosen());
    // Runs the whole flow on this thread: chooser, progress dialog with the import, relisting, and
    // the closing box.
    page.OnClick(CMyDownloadHandler::kImportButton);

    ASSERT_EQ(backend_.FolderRequests().size(), 1u);
    const auto& request = backend_.FolderRequests()[0];
    EXPECT_EQ(request.parent, dialog_->Window()) << "modal to the page's window";
    EXPECT_EQ(request.texts.title, L"Pick songs");
    EXPECT_EQ(request.texts.accept, L"Take");
    EXPECT_EQ(request.texts.cancel, L"Leave");
    // The prompt key is not in `texts`, so its fallback form is expected.
    EXPECT_EQ(services2_.prompts, std::vector<std::wstring>{L"<ml_Import_Prompt>"});
    EXPECT_EQ(services2_.progress, (std::vector<int>{0, 50, 100}));

    // The one earlier song plus the two imported.
    ASSERT_EQ(Listed().size(), 3u);
    EXPECT_EQ(list_->RowCount(), 3) << "the page was listed again";
    const std::vector<std::wstring> rows = list_->Songs();
    EXPECT_NE(std::find(rows.begin(), rows.end(), L"Paper Boats"), rows.end());
    for (const int row : list_->order) {
        EXPECT_TRUE(list_->Shown(row, L"BtnKTV")) << "an imported song is sung like the others";
    }
    const MessageBoxCall& box = OnlyBox();
    // The title template is filled with 2 imported and 0 already present. No failures leaves the
    // details empty.
    EXPECT_EQ(box.text1, L"2 in, 0 there");
    EXPECT_EQ(box.text2, L"");
    EXPECT_EQ(box.type, CMyDownloadHandler::kTypeInformation);
    // Every file copied into the song folder belongs to a listed song.
    EXPECT_TRUE(Unlisted().empty());
}

TEST_F(SongImportTest, EmptyPageLosesItsEmptyListNoticeWhenSongsCameIn) {
    auto& page = ShowPage();
    ASSERT_EQ(main2_.states.size(), 1u);
    EXPECT_EQ(main2_.states[0].items, 0) << "the empty-list notice";
    Place("normal.txt");
    ChooseNext(Chosen());
    page.OnClick(CMyDownloadHandler::kImportButton);
    EXPECT_EQ(list_->RowCount(), 1);
    // Exactly one hide, after the list went from empty to one row.
    EXPECT_EQ(main2_.hides, 1);
}

TEST_F(SongImportTest, CancelledChooserDoesNothing) {
    Place("normal.txt");
    auto& page = ShowPage();
    // Counted after showing, so any relisting caused by the click would add to it.
    const std::size_t prompts = environment2_.waitingPrompts.size();
    ChooseNext(std::nullopt);
    page.OnClick(CMyDownloadHandler::kImportButton);
    EXPECT_EQ(backend_.FolderRequests().size(), 1u);
    EXPECT_TRUE(services2_.prompts.empty()) << "no import ran";
    EXPECT_EQ(environment2_.waitingPrompts.size(), prompts) << "the page was not listed again";
    EXPECT_TRUE(environment2_.boxes.empty());
    EXPECT_TRUE(Listed().empty());
    // Nothing was copied into the song folder.
    EXPECT_EQ(songimport_test::FilesBelow(platform::ToUtf8(manager2_->SongFolder())), 0);
}

// One row of the parameterised report test: the songs to place, the number of earlier imports of
// the same folder, and the box expected from the last import.
struct ReportCase {
    const char* what;
    std::vector<std::string> songs;
    int importsBefore;  // imports of the same folder before the one looked at
    std::wstring title;
    std::wstring details;
    int type;
};

class SongImportReports : public SongImportTest,
                          public ::testing::WithParamInterface<ReportCase> {};

TEST_P(SongImportReports, MessageCountsTheSongsAndSaysWhyOthersWereNot) {
    const ReportCase& c = GetParam();
    for (const std::string& song : c.songs) {
        Place(song);
    }
    auto& page = ShowPage();
    // Runs importsBefore + 1 imports. With importsBefore 1, the second import finds both songs
    // already there.
    for (int i = 0; i <= c.importsBefore; ++i) {
        ChooseNext(Chosen());
        page.OnClick(CMyDownloadHandler::kImportButton);
    }
    // Each import shows one box.
    ASSERT_EQ(environment2_.boxes.size(), static_cast<std::size_t>(c.importsBefore + 1));
    const MessageBoxCall& box = environment2_.boxes.back();
    EXPECT_EQ(box.style, CBaseHandler::kStyleTitleAndText);
    EXPECT_EQ(box.text1, c.title);
    EXPECT_EQ(box.text2, c.details);
    EXPECT_EQ(box.type, c.type);
    EXPECT_TRUE(Unlisted().empty()) << "a song that failed left nothing behind";
}

// In the two-bad-songs case the details list broken-line before missing-audio, although the songs
// are placed the other way round. Failed songs are not counted in the title.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SongImportReports,
    ::testing::Values(
        ReportCase{"one bad song",
                   {"normal.txt", "broken-line.txt"},
                   0,
                   L"1 in, 0 there",
                   L"broken-line/broken-line.txt: bad timing line 7",
                   16},
        ReportCase{"two bad songs",
                   {"missing-audio.txt", "broken-line.txt", "kinds.txt"},
                   0,
                   L"1 in, 0 there",
                   L"broken-line/broken-line.txt: bad timing line 7\n"
                   L"missing-audio/missing-audio.txt: no audio",
                   16},
        ReportCase{
            "the same folder again", {"normal.txt", "kinds.txt"}, 1, L"0 in, 2 there", L"", 64}),
    [](const auto& info) {
        // Builds test names from `what` with spaces turned into underscores; "one bad song"
        // becomes one_bad_song.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(SongImportTest, BadSongsBeyondTheFirstFewAreCounted) {
    // The same broken text three times, in folders of their own.
    for (const char* folder : {"a", "b", "c"}) {
        // Each copy sits under its own subfolder, so the three failures have three different
        // relative paths.
        PlaceSong(kSongs, chosen_.Path() / folder, "broken-line.txt");
    }
    auto& page = ShowPage();
    ChooseNext(Chosen());
    page.OnClick(CMyDownloadHandler::kImportButton);
    // Two failures are named, and the third is only counted through ml_Import_More_Failures.
    EXPECT_EQ(OnlyBox().text2,
              L"a/broken-line/broken-line.txt: bad timing line 7\n"
              L"b/broken-line/broken-line.txt: bad timing line 7\n"
              L"1 more");
}

TEST_F(SongImportTest, FolderWithoutSongsSaysSo) {
    auto& page = ShowPage();
    // chosen_ is left empty.
    ChooseNext(Chosen());
    page.OnClick(CMyDownloadHandler::kImportButton);
    // The key is absent from `texts`, hence the fallback form.
    EXPECT_EQ(OnlyBox().text1, L"<ml_Import_Nothing_Found>");
    EXPECT_EQ(OnlyBox().type, CBaseHandler::kTypeError);
}

TEST_F(SongImportTest, CancelWhileASongIsWrittenFinishesThatSongAndStopsBeforeTheNext) {
    Place("kinds.txt");
    Place("normal.txt");
    Place("sing.txt");
    auto& page = ShowPage();
    // The user cancels while the second song is being imported.
    services2_.cancelAtSong = 2;
    // The shelf made for this import takes cancelAtSong 2.
    ChooseNext(Chosen());
    page.OnClick(CMyDownloadHandler::kImportButton);

    EXPECT_EQ(Listed().size(), 2u) << "the song under way was finished, the third not begun";
    EXPECT_TRUE(Unlisted().empty()) << "no file of a song without its record";
    EXPECT_EQ(list_->RowCount(), 2);
    // 33 is one song of three in whole percent; no report follows the cancel.
    EXPECT_EQ(services2_.progress, (std::vector<int>{0, 33})) << "nothing after the cancel";
    const MessageBoxCall& box = OnlyBox();
    // Two songs imported before stopping; the third is counted as left through ml_Import_Stopped.
    EXPECT_EQ(box.text1, L"2 in, 0 there");
    EXPECT_EQ(box.text2, L"stopped, 1 left");
    EXPECT_EQ(box.type, CBaseHandler::kTypeError);

    // The rest comes in with the next import; the first two are there.
    services2_.cancelAtSong = 0;
    // The reset takes effect because SongImportPlace makes a fresh shelf for this import.
    ChooseNext(Chosen());
    page.OnClick(CMyDownloadHandler::kImportButton);
    // The two from before now count as already there.
    EXPECT_EQ(environment2_.boxes.back().text1, L"1 in, 2 there");
    EXPECT_EQ(list_->RowCount(), 3);
}

}  // namespace
}  // namespace pages_test
