#pragma once
// "MyDownload": the songs on this computer, newest on top, all at once.
// Its own search (the page's "InputKey" with Enter, or "BtnSearch") shows
// the songs whose name or singer holds the text; searching with an empty
// text returns to the whole list. "ActiveName" heads the whole list,
// "ActiveName2" the search results.
#include <string>

#include "pages/CSongHandler.h"

class CMyDownloadHandler : public CSongHandler {
  public:
    static constexpr const wchar_t* kName = L"MyDownload";
    // The sub-state of the page when a search found nothing.
    static constexpr int kSearchFoundNothing = 2;

    CMyDownloadHandler() : CSongHandler(kName, L"ml_Song_MyDownload_Prompt", false) {}

    void OnActivate() override;
    void Refresh() override;
    void OnClick(const std::wstring& name) override;
    void OnEnter(const std::wstring& name, const std::wstring& text) override;
    bool SearchMode() const { return searchMode_; }
    // Runs the page's search for text.
    void SearchFor(const std::wstring& text);

  protected:
    PageRequest MakeRequest() const override;
    int SubState() const override { return searchMode_ ? kSearchFoundNothing : 0; }
    const wchar_t* DeletePromptKey() const override { return L"ml_Song_DeleteSong_Prompt"; }
    bool DeleteSong(IDownloadManager& manager, const CSongItem& song) override;

  private:
    void SetSearchMode(bool on);
    std::wstring SearchText();

    bool searchMode_ = false;
};
