#pragma once
// "MyDownload": the songs on this computer, newest on top, all at once.
// Its own search (the page's "InputKey" with Enter, or "BtnSearch") shows
// the songs whose name or singer holds the text; searching with an empty
// text returns to the whole list. "ActiveName" heads the whole list,
// "ActiveName2" the search results. "BtnImport" imports the songs of a
// folder the user chooses with the desktop's folder chooser, under the
// waiting dialog with a progress bar, then lists the page again and tells
// what became of the songs.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "pages/CFolderImport.h"
#include "pages/CSongHandler.h"

class CMyDownloadHandler : public CSongHandler {
  public:
    static constexpr const wchar_t* kName = L"MyDownload";
    // The sub-state of the page when a search found nothing.
    static constexpr int kSearchFoundNothing = 2;
    static constexpr const wchar_t* kImportButton = L"BtnImport";
    // Songs that were not imported named one by one in the closing message
    // (its text has room for a few lines); the others are counted.
    static constexpr std::size_t kFailuresNamed = 2;
    // Message-box type of a report with a close button.
    static constexpr int kTypeInformation = 64;

    CMyDownloadHandler() : CSongHandler(kName, L"ml_Song_MyDownload_Prompt", false) {}

    void OnActivate() override;
    void Refresh() override;
    void OnClick(const std::wstring& name) override;
    void OnEnter(const std::wstring& name, const std::wstring& text) override;
    bool SearchMode() const { return searchMode_; }
    // Runs the page's search for text.
    void SearchFor(const std::wstring& text);
    // Asks for a folder and imports its songs.
    void ImportFromFolder();
    // The closing message's texts for an import's outcome.
    std::pair<std::wstring, std::wstring> ImportReport(const CFolderImport::Outcome& outcome) const;
    // text with "{0}", "{1}"... replaced by the values.
    static std::wstring FillIn(std::wstring text, const std::vector<std::size_t>& values);

  protected:
    PageRequest MakeRequest() const override;
    int SubState() const override { return searchMode_ ? kSearchFoundNothing : 0; }
    const wchar_t* DeletePromptKey() const override { return L"ml_Song_DeleteSong_Prompt"; }
    bool DeleteSong(IDownloadManager& manager, const CSongItem& song) override;

  private:
    void SetSearchMode(bool on);
    std::wstring SearchText();
    std::optional<std::wstring> ChooseImportFolder();
    void ShowImportOutcome(const CFolderImport::Outcome& outcome);

    bool searchMode_ = false;
};
