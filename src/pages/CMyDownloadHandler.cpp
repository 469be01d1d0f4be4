/*
 * Drives the downloads page. The whole list comes from the download manager in one local request.
 * A search replaces the list through ShowSongs and sets searchMode_, which picks both the heading
 * and the sub-state the exception panel reads; activation and refresh return to the full list. An
 * import asks for a folder, runs a shared CFolderImport under a progress dialog, reloads the page
 * and reports the outcome with texts built by FillIn.
 */
#include "pages/CMyDownloadHandler.h"

#include <memory>

#include "catalogue/DownloadManager.h"
#include "pages/CSongPageServices.h"
#include "platform/text/Utf.h"
#include "platform/ui/FolderChooser.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CxSkinTextBox.h"

void CMyDownloadHandler::OnActivate() {
    // Activation always starts from the full list, so a search from an earlier visit is not shown
    // again.
    SetSearchMode(false);
    CSongHandler::OnActivate();
}

void CMyDownloadHandler::Refresh() {
    // A refresh of a page that is not active keeps its search mode; only the active page drops
    // back to the full list.
    if (Activated()) {
        SetSearchMode(false);
    }
    CSongHandler::Refresh();
}

CSongHandler::PageRequest CMyDownloadHandler::MakeRequest() const {
    PageRequest plan;
    plan.local = [](IDownloadManager& manager, Received& received) {
        // Page 0: every song at once.
        return manager.GetDownloadedSongs(0, 0, received.songs, received.lastPage);
    };
    return plan;
}

bool CMyDownloadHandler::DeleteSong(IDownloadManager& manager, const CSongItem& song) {
    // The backing track goes; the lyric and the performances stay.
    return manager.DeleteDownloadedSong(song, false);
}

void CMyDownloadHandler::OnClick(const std::wstring& name) {
    if (name == L"BtnSearch") {
        SearchFor(SearchText());
        return;
    }
    if (name == kImportButton) {
        ImportFromFolder();
        return;
    }
    CSongHandler::OnClick(name);
}

void CMyDownloadHandler::OnEnter(const std::wstring& name, const std::wstring& text) {
    if (name == kSearchBox) {
        SearchFor(text);
    }
}

std::wstring CMyDownloadHandler::SearchText() {
    auto* box = FindControl<CxSkinTextBox>(kSearchBox);
    return box ? box->GetText() : std::wstring();
}

void CMyDownloadHandler::SearchFor(const std::wstring& text) {
    // Empty text ends a running search and reloads the full list; with no search running, it tells
    // the user the search key is empty.
    if (text.empty()) {
        if (searchMode_) {
            SetSearchMode(false);
            Reload();
            return;
        }
        ShowMessage(kStyleMessage, LookUpText(L"ml_Error_Empty_MyDownload_Search_Key"),
                    std::nullopt, kTypeError);
        return;
    }
    IDownloadManager* manager = Manager();
    if (!manager) {
        return;
    }
    std::vector<CSongItem> found;
    bool lastPage = false;
    // A failed search and a search that found nothing show the same message, and the current list
    // and mode stay as they were.
    if (!manager->SearchDownloadedSongs(0, 0, text, found, lastPage) || found.empty()) {
        ShowMessage(kStyleTitleAndText, LookUpText(L"ml_Error_mydownload_search_song_empty_title"),
                    LookUpText(L"ml_Error_mydownload_search_song_emtpy_text"), kTypeError);
        return;
    }
    SetSearchMode(true);
    ShowSongs(std::move(found));
}

void CMyDownloadHandler::SetSearchMode(bool on) {
    searchMode_ = on;
    ShowControl(L"ActiveName", !on);
    ShowControl(L"ActiveName2", on);
}

std::optional<std::wstring> CMyDownloadHandler::ChooseImportFolder() {
    CLayerDialog* window = GetWindow();
    // Without a window and its loop there is nothing to open the chooser on, so no folder is
    // chosen and nothing is imported.
    if (!window || !window->Loop()) {
        return std::nullopt;
    }
    const platform::FolderChooserTexts texts{LookUpText(L"ml_Import_Choose_Title"),
                                             LookUpText(L"ml_Import_Choose_Accept"),
                                             LookUpText(L"ml_Button_Cancel")};
    return platform::ChooseFolder(*window->Loop(), window->Window(), texts);
}

void CMyDownloadHandler::ImportFromFolder() {
    const std::optional<std::wstring> folder = ChooseImportFolder();
    // A cancelled chooser, or a program that is already ending, starts no import.
    if (!folder || Exiting()) {
        return;
    }
    ISongPageServices& services = CSongPageServices::Get();
    ISongPageServices::ImportPlace place = services.SongImportPlace();
    if (!place.shelf) {
        return;
    }
    // The job keeps the record alive: after a cancel its worker may still
    // be finishing the song it was writing.
    auto import = std::make_shared<CFolderImport>(*folder, place.songFolder, place.shelf);
    const CWaitingWorker::Job job = [import](CWaitingWorker& worker) {
        return import->Run(worker);
    };
    const std::wstring prompt = LookUpText(L"ml_Import_Prompt");
    // When the services' progress dialog does not run the job, the plain waiting dialog runs the
    // same job instead.
    if (!services.RunWithProgressDialog(job, prompt)) {
        RunWithWaitingDialog(job, nullptr, prompt, false, {});
    }
    // The program may have begun to end while the dialog was open; in that case the page is
    // neither reloaded nor reported on.
    if (Exiting()) {
        return;
    }
    SetSearchMode(false);
    Reload();
    if (ItemCount() > 0) {
        // The empty-list notice of a page that had no songs goes.
        HideException();
    }
    // Result copies the outcome under the import's lock, so a worker still finishing a song after
    // a cancel cannot change the counts during the copy.
    ShowImportOutcome(import->Result());
}

void CMyDownloadHandler::ShowImportOutcome(const CFolderImport::Outcome& outcome) {
    if (outcome.found == 0) {
        ShowMessage(kStyleMessage, LookUpText(L"ml_Import_Nothing_Found"), std::wstring(),
                    kTypeError);
        return;
    }
    const auto [title, details] = ImportReport(outcome);
    // The information type is used only when nothing failed and nothing was left. For example, 5
    // found with 4 imported and 1 failed uses the error type.
    const bool allIn = outcome.failed.empty() && outcome.left == 0;
    ShowMessage(kStyleTitleAndText, title, details, allIn ? kTypeInformation : kTypeError);
}

std::pair<std::wstring, std::wstring> CMyDownloadHandler::ImportReport(
    const CFolderImport::Outcome& outcome) const {
    const std::wstring title = FillIn(LookUpText(L"ml_Import_Result_Title"),
                                      {static_cast<std::size_t>(outcome.imported),
                                       static_cast<std::size_t>(outcome.alreadyThere)});
    std::vector<std::wstring> lines;
    if (outcome.left > 0) {
        lines.push_back(FillIn(LookUpText(L"ml_Import_Stopped"), {outcome.left}));
    }
    // With 5 failures and kFailuresNamed at 2, two lines name songs and a third line fills {0}
    // with 3.
    const std::size_t named = std::min(outcome.failed.size(), kFailuresNamed);
    for (std::size_t i = 0; i < named; ++i) {
        const CFolderImport::Failure& failure = outcome.failed[i];
        lines.push_back(failure.name + L": " + platform::FromUtf8(failure.result.Text()));
    }
    if (outcome.failed.size() > named) {
        lines.push_back(
            FillIn(LookUpText(L"ml_Import_More_Failures"), {outcome.failed.size() - named}));
    }
    std::wstring details;
    for (const std::wstring& line : lines) {
        details += (details.empty() ? L"" : L"\n") + line;
    }
    return {title, details};
}

std::wstring CMyDownloadHandler::FillIn(std::wstring text, const std::vector<std::size_t>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::wstring mark = L"{" + std::to_wstring(i) + L"}";
        const std::wstring value = std::to_wstring(values[i]);
        // Searching resumes after the inserted value, so that value is never matched again. For
        // example, "{0} new, {1} there" with {3, 1} becomes "3 new, 1 there".
        for (std::size_t at = text.find(mark); at != std::wstring::npos;
             at = text.find(mark, at + value.size())) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}
