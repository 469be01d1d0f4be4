#include "pages/CMyDownloadHandler.h"

#include "catalogue/DownloadManager.h"
#include "ui/controls/CxSkinTextBox.h"

void CMyDownloadHandler::OnActivate() {
    SetSearchMode(false);
    CSongHandler::OnActivate();
}

void CMyDownloadHandler::Refresh() {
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
