#pragma once
// "SingerSongList": the songs of one singer, or the results of a search
// (the global search gives the page its key). The label "SingerSongType"
// names the singer, or says that these are search results with the query
// in the page's own search box.
#include <string>

#include "pages/CSongHandler.h"

class CSingerSongHandler : public CSongHandler {
  public:
    static constexpr const wchar_t* kName = L"SingerSongList";

    // The singer the next page made shows (the singer group page sets it
    // before it opens the page).
    static void SetNextSinger(const std::wstring& singer);

    CSingerSongHandler();

    void SetSearchKey(const std::wstring& key) override;
    void OnActivate() override;
    void Refresh() override;
    bool SearchMode() const { return searchMode_; }
    const std::wstring& Key() const { return key_; }

  protected:
    PageRequest MakeRequest() const override;
    std::wstring Prompt() const override;

  private:
    void ShowMode();

    bool searchMode_ = false;
    // The singer, or the search key.
    std::wstring key_;
};
