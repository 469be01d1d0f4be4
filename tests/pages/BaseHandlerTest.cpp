// The page framework's base handler: navigation with the page cache,
// activation after the navigation, the child pages, the network error
// messages and the global search.
#include <gtest/gtest.h>

#include "PagesFixture.h"
#include "platform/text/Utf.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinListBox.h"
#include "ui/controls/CxSkinTextBox.h"

namespace pages_test {
namespace {

using Log = std::vector<std::wstring>;

class Navigation : public Fixture {};

// PlaceFrame loads the page at once, but its activation is posted as a task and runs only with
// RunTasks.
TEST_F(Navigation, TheFrameShowsTheDefaultPageAndActivatesItOnlyAfterTheNavigation) {
    PlaceFrame(L"Newest");
    ASSERT_NE(handler_->ContentArea(), nullptr);
    EXPECT_EQ(handler_->ContentArea()->GetRect(), kFrame);
    EXPECT_EQ(handler_->CurrentPageName(), L"Newest");
    // Loading happens inside; activation (which may open the waiting dialog)
    // waits for the loop.
    EXPECT_EQ(TakeLog(), (Log{L"Newest loaded"}));
    environment_.RunTasks();
    EXPECT_EQ(TakeLog(), (Log{L"Newest activate"}));
    // The page fills the area.
    EXPECT_EQ(handler_->CurrentPage()->GetRect(), (platform::Rect{0, 0, 400, 300}));
}

// Navigating to the current page only refreshes it: there is no second load and no activation task
// is posted.
TEST_F(Navigation, TheSamePageAgainIsRefreshedWithoutLoadingItsMarkup) {
    PlaceFrame(L"Newest");
    environment_.RunTasks();
    TakeLog();
    handler_->Navigate(L"Newest", false);
    EXPECT_EQ(TakeLog(), (Log{L"Newest refresh"}));
    EXPECT_EQ(environment_.loads[L"Newest"], 1);
    EXPECT_TRUE(environment_.tasks.empty());
}

// Only names in keepAlive are cached. Leaving a cached page hides it, while leaving any other page
// closes it, so About loads twice and Newest once, as the log traces step by step.
TEST_F(Navigation, ACachedPageReturnsWithoutReloadAndOtherPagesAreDestroyed) {
    environment_.keepAlive = {L"Newest"};
    PlaceFrame(L"Newest");
    CLayerWnd* newest = handler_->CurrentPage();
    handler_->Navigate(L"About", false);
    CLayerWnd* about = handler_->CurrentPage();
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(newest->IsVisible());
    handler_->Navigate(L"Newest", false);
    EXPECT_EQ(handler_->CurrentPage(), newest);
    EXPECT_TRUE(newest->IsVisible());
    EXPECT_EQ(environment_.loads[L"Newest"], 1);
    // "About" does not stay alive: it was destroyed and loads again.
    EXPECT_FALSE(handler_->ContentArea()->Contains(about));
    EXPECT_EQ(handler_->CachedPageNames(), (Log{L"Newest"}));
    handler_->Navigate(L"About", false);
    EXPECT_EQ(environment_.loads[L"About"], 2);
    EXPECT_EQ(TakeLog(), (Log{L"Newest loaded", L"Newest hide", L"About loaded", L"About close",
                              L"Newest show", L"Newest hide", L"About loaded"}));
}

// Reloading with true closes the cached current page and builds a new one; returning to it later
// finds the new page in the cache without a third load.
TEST_F(Navigation, ReloadingTheCachedCurrentPageBuildsItAgainAndCachesTheNewOne) {
    environment_.keepAlive = {L"Newest"};
    PlaceFrame(L"Newest");
    handler_->Navigate(L"About", false);
    handler_->Navigate(L"Newest", false);
    TakeLog();

    // The destroyed page must not be taken from the cache (under ASan a
    // reuse is a use after free).
    handler_->Navigate(L"Newest", true);
    EXPECT_EQ(environment_.loads[L"Newest"], 2);
    ASSERT_NE(Shown(), nullptr);
    // The old page closed and a new one was built in its place.
    EXPECT_EQ(TakeLog(), (Log{L"Newest close", L"Newest loaded"}));

    handler_->Navigate(L"About", false);
    handler_->Navigate(L"Newest", false);
    EXPECT_EQ(environment_.loads[L"Newest"], 2);
    EXPECT_EQ(handler_->CachedPageNames(), (Log{L"Newest"}));
}

// A failing load closes the previous page but logs no load of its own. It leaves no current page
// and hides the area until a later navigation succeeds.
TEST_F(Navigation, AFailedLoadHidesTheAreaClearsTheCurrentPageAndTheNextNavigationWorks) {
    environment_.failing = {L"Broken"};
    PlaceFrame(L"Newest");
    handler_->Navigate(L"Broken", false);
    EXPECT_EQ(handler_->CurrentPage(), nullptr);
    EXPECT_EQ(handler_->CurrentPageName(), L"");
    EXPECT_FALSE(handler_->ContentArea()->IsVisible());
    // Nothing to activate.
    environment_.RunTasks();
    EXPECT_EQ(TakeLog(), (Log{L"Newest loaded", L"Newest close"}));

    // "Newest" was the current page name before; it loads again now.
    handler_->Navigate(L"Newest", false);
    EXPECT_EQ(handler_->CurrentPageName(), L"Newest");
    EXPECT_TRUE(handler_->ContentArea()->IsVisible());
    EXPECT_EQ(environment_.loads[L"Newest"], 2);
}

// Newest's activation is skipped because About is the latest navigation, and Ranking's is skipped
// because the program is exiting when the tasks run.
TEST_F(Navigation, OnlyThePageOfTheLatestNavigationIsActivatedAndNothingOnceTheProgramEnds) {
    PlaceFrame(L"Newest");
    handler_->Navigate(L"About", false);
    environment_.RunTasks();
    EXPECT_EQ(TakeLog(),
              (Log{L"Newest loaded", L"Newest close", L"About loaded", L"About activate"}));

    handler_->Navigate(L"Ranking", false);
    environment_.exiting = true;
    environment_.RunTasks();
    EXPECT_EQ(TakeLog(), (Log{L"About close", L"Ranking loaded"}));

    // A suppressed activation skips one navigation only.
    environment_.exiting = false;
    // The suppression applies to About alone; Newest, navigated to next, is activated again.
    handler_->SuppressNextActivation();
    handler_->Navigate(L"About", false);
    environment_.RunTasks();
    handler_->Navigate(L"Newest", false);
    environment_.RunTasks();
    EXPECT_EQ(TakeLog(), (Log{L"Ranking close", L"About loaded", L"About close", L"Newest loaded",
                              L"Newest activate"}));
}

// The task posted at PlaceFrame is still queued after the dialog and its handler are destroyed,
// and running it logs no activation.
TEST_F(Navigation, AnActivationPostedByAHandlerThatIsGoneDoesNothing) {
    PlaceFrame(L"Newest");
    dialog_.reset();
    EXPECT_EQ(environment_.tasks.size(), 1u);
    environment_.RunTasks();
    EXPECT_EQ(TakeLog(), (Log{L"Newest loaded"}));
}

// Before PlaceFrame there is no content area, so Navigate loads nothing; PlaceFrame with no name
// loads nothing either.
TEST_F(Navigation, AnEmptyNameOrAMissingAreaNavigatesNowhere) {
    handler_->Navigate(L"Newest", false);
    EXPECT_TRUE(environment_.loads.empty());
    PlaceFrame();
    EXPECT_TRUE(environment_.loads.empty());
    EXPECT_EQ(handler_->CurrentPage(), nullptr);
}

// The first call runs the job, opens the prompt and returns 1. Once the program is exiting, the
// job is skipped, the call returns 2 and no second prompt is recorded.
TEST_F(Navigation, AWaitingDialogRunsItsJobButIsNotOpenedOnceTheProgramEnds) {
    int runs = 0;
    auto job = [&runs](CWaitingWorker&) { return ++runs, true; };
    EXPECT_EQ(handler_->RunWithWaitingDialog(job, nullptr, L"Loading", false, {}), 1);
    environment_.exiting = true;
    EXPECT_EQ(handler_->RunWithWaitingDialog(job, nullptr, L"Loading", false, {}), 2);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(environment_.waitingPrompts, (Log{L"Loading"}));
}

class ChildPages : public Fixture {};

// SongList's frame shows Newest by default, so Newest is a page of a child page. FindChildPage
// finds it and the embedded Status, but not Ranking, which is nowhere.
TEST_F(ChildPages, EmbeddedPagesAndFramesOfPagesAreFoundRefreshedAndBroadcastTo) {
    environment_.defaultPages[L"SongList"] = L"Newest";
    PlaceFrame(L"SongList");
    ASSERT_TRUE(handler_->EmbedPage(L"Status", {0, 0, 50, 20}, false));
    ASSERT_NE(handler_->FindChildPage(L"Status"), nullptr);
    EXPECT_EQ(handler_->FindChildPage(L"Status")->GetName(), L"Status");
    // A page shown in the frame of a child page.
    ASSERT_NE(handler_->FindChildPage(L"Newest"), nullptr);
    EXPECT_EQ(handler_->FindChildPage(L"Newest")->GetName(), L"Newest");
    EXPECT_EQ(handler_->FindChildPage(L"Ranking"), nullptr);
    TakeLog();

    // The log shows refresh and broadcast reaching only SongList and Status, each call going to
    // both in turn; Newest, inside SongList's frame, gets neither.
    handler_->Refresh();
    handler_->Broadcast(7);
    EXPECT_EQ(TakeLog(), (Log{L"SongList refresh", L"Status refresh", L"SongList broadcast 7",
                              L"Status broadcast 7"}));
    // Embedded pages keep the visibility the markup gave them.
    CLayerWnd* embedded = nullptr;
    // The embedded page is searched for among the dialog's direct children by its window name.
    for (CLayerWnd* child : dialog_->Children()) {
        if (child->GetWindowName() == L"Status") {
            embedded = child;
        }
    }
    ASSERT_NE(embedded, nullptr);
    EXPECT_FALSE(embedded->IsVisible());
}

// The page connects its own button first. Connecting the whole dialog afterwards leaves that
// button with the page's handler and gives the dialog's own button to handler_.
TEST_F(ChildPages, TheHandlersControlsReportToItButAPagesControlsToThePage) {
    auto* button = new CxSkinButton2();
    button->SetName(L"BtnOwn");
    button->CxSkinCtrl::Create({0, 0, 10, 10}, dialog_.get(), 0);
    PlaceFrame(L"Newest");
    auto* inPage = new CxSkinButton2();
    inPage->SetName(L"BtnInPage");
    inPage->CxSkinCtrl::Create({0, 0, 10, 10}, handler_->CurrentPage(), 0);
    // The page connects its own controls; its window's handler leaves them.
    dynamic_cast<CBaseHandler*>(Shown())->ConnectControls(*handler_->CurrentPage());
    handler_->ConnectControls(*dialog_);
    EXPECT_EQ(button->Listener(), static_cast<IxSkinButtonListener*>(handler_));
    EXPECT_EQ(inPage->Listener(), static_cast<IxSkinButtonListener*>(Shown()));
}

TEST_F(ChildPages, AListReportsTheChosenRowToTheHandler) {
    auto* list = new CxSkinListBox();
    list->SetName(L"Rows");
    list->CxSkinCtrl::Create({0, 100, 200, 200}, dialog_.get(), 0);
    list->AddString(L"first");
    list->AddString(L"second");
    handler_->ConnectControls(*dialog_);
    dialog_->ShowDialog(true);
    // A click on the second row (rows are 24 pixels high).
    const platform::Rect window = loop_.GetRect(dialog_->Window());
    // The list starts at y 100; skipping the first 24-pixel row and 10 more lands inside the
    // second row, index 1, hence Rows 1.
    const platform::Point at{window.left + 20, window.top + 100 + 24 + 10};
    backend_.Move(at);
    backend_.Press(at);
    backend_.Release(at);
    // The press and release are handled only when the loop runs what is pending.
    while (loop_.RunPending()) {
    }
    EXPECT_EQ(handler_->selections, (Log{L"Rows 1"}));
}

// ---- network errors ----

struct NetworkErrorCase {
    int code;
    const wchar_t* title;
    const wchar_t* text;  // null: none
    int style;
};

class NetworkErrors : public Fixture, public ::testing::WithParamInterface<NetworkErrorCase> {};

// Codes 1 and 2 expect two texts and style 1. The other codes expect one text and style 3, with
// codes 0, 3 and 5 sharing the unknown-error title.
TEST_P(NetworkErrors, EachResultCodeShowsItsTitleAndTextAtTheMessageOffsets) {
    const NetworkErrorCase& c = GetParam();
    handler_->ShowNetworkError(c.code);
    ASSERT_EQ(environment_.boxes.size(), 1u);
    const MessageBoxCall& box = environment_.boxes[0];
    // The expected texts are the dictionary keys wrapped in angle brackets.
    EXPECT_EQ(box.text1, L"<" + std::wstring(c.title) + L">");
    if (c.text) {
        EXPECT_EQ(box.text2, L"<" + std::wstring(c.text) + L">");
    } else {
        EXPECT_FALSE(box.text2.has_value());
    }
    EXPECT_EQ(box.style, c.style);
    EXPECT_EQ(box.type, 16);
    EXPECT_EQ(box.x, 360);
    EXPECT_EQ(box.y, 185);
    EXPECT_EQ(box.parent, dialog_.get());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, NetworkErrors,
    ::testing::Values(NetworkErrorCase{1, L"ml_Error_Network_Disconnect_Title",
                                       L"ml_Error_Network_Disconnect_Text", 1},
                      NetworkErrorCase{2, L"ml_Error_Network_Busy_Title",
                                       L"ml_Error_Network_Busy_Text", 1},
                      NetworkErrorCase{3, L"ml_Error_Network_Unknown", nullptr, 3},
                      NetworkErrorCase{5, L"ml_Error_Network_Unknown", nullptr, 3},
                      NetworkErrorCase{6, L"ml_Error_File_Hash", nullptr, 3},
                      NetworkErrorCase{0, L"ml_Error_Network_Unknown", nullptr, 3}));

// ---- search ----

class Search : public Fixture {
  protected:
    // The box takes the name the handler looks for, and connecting the dialog makes it known to
    // the handler.
    CxSkinTextBox* AddSearchBox() {
        auto* box = new CxSkinTextBox();
        box->SetName(CBaseHandler::kSearchBox);
        box->CxSkinCtrl::Create({0, 0, 100, 20}, dialog_.get(), 0);
        handler_->ConnectControls(*dialog_);
        return box;
    }
};

// An empty search key shows one message box and leaves the current page as it was.
TEST_F(Search, AnEmptyKeyIsReportedAtTheOffsetsAndNavigatesNowhere) {
    AddSearchBox();
    PlaceFrame(L"Newest");
    handler_->Search();
    ASSERT_EQ(environment_.boxes.size(), 1u);
    EXPECT_EQ(environment_.boxes[0].text1, L"<ml_Error_Empty_Search_Key>");
    EXPECT_EQ(environment_.boxes[0].style, 3);
    EXPECT_EQ(environment_.boxes[0].type, 16);
    EXPECT_EQ(environment_.boxes[0].x, 360);
    EXPECT_EQ(environment_.boxes[0].y, 185);
    EXPECT_EQ(handler_->CurrentPageName(), L"Newest");
}

// The key is handed to the results page right after it loads and before its activation runs.
TEST_F(Search, TheResultsPageGetsTheKeyBeforeItIsActivatedEvenWhenItIsLoadedFirst) {
    CxSkinTextBox* box = AddSearchBox();
    PlaceFrame(L"Newest");
    environment_.RunTasks();
    TakeLog();
    box->SetText(L"moon");
    // Enter in the box does what the search button does.
    handler_->OnEnter(CBaseHandler::kSearchBox, L"moon");
    environment_.RunTasks();
    EXPECT_EQ(handler_->CurrentPageName(), L"SingerSongList");
    EXPECT_EQ(TakeLog(), (Log{L"Newest close", L"SingerSongList loaded", L"SingerSongList key moon",
                              L"SingerSongList activate"}));

    // Searching again on the results page refreshes it with the new key.
    box->SetText(L"river");
    // Searching while the results page is current gives it the new key and then refreshes it, with
    // no load, no activation and no message box.
    handler_->Search();
    EXPECT_EQ(TakeLog(), (Log{L"SingerSongList key river", L"SingerSongList refresh"}));
    EXPECT_TRUE(environment_.boxes.empty());
}

// The search sets a key for SingerSongList, whose load fails. The later successful load of that
// page must get no key, so no log line may mention one.
TEST_F(Search, AKeyForAPageThatFailsToLoadIsNotGivenToALaterPage) {
    CxSkinTextBox* box = AddSearchBox();
    environment_.failing = {L"SingerSongList"};
    PlaceFrame(L"Newest");
    box->SetText(L"moon");
    handler_->Search();
    environment_.failing.clear();
    handler_->Navigate(L"SingerSongList", false);
    for (const std::wstring& line : TakeLog()) {
        EXPECT_EQ(line.find(L"key"), std::wstring::npos) << platform::ToUtf8(line);
    }
}

}  // namespace
}  // namespace pages_test
