#pragma once
// The catalogue browser: its tab buttons switch the pages of its own
// navigation area (the button of the page shown stays checked), its search
// box and button run the global search.
// The browser stays alive while a page replaces it, so that going back
// finds it as it was.
#include <array>
#include <string>
#include <utility>

#include "pages/CBaseHandler.h"

class CSongListHandler : public CBaseHandler {
  public:
    static constexpr const wchar_t* kName = L"SongList";
    static constexpr const wchar_t* kDefaultPage = L"Newest";
    // Tab button and the page it shows.
    static constexpr std::array<std::pair<const wchar_t*, const wchar_t*>, 6> kTabs = {{
        {L"BtnNewest", L"Newest"},
        {L"BtnRanking", L"Ranking"},
        {L"BtnSinger", L"Singer"},
        {L"BtnMyDownload", L"MyDownload"},
        {L"BtnMyKTV", L"MyKTV"},
        {L"BtnAbout", L"About"},
    }};

    CSongListHandler();

    std::wstring GetDefaultPage() override { return kDefaultPage; }
    bool KeepAlive() override { return true; }
    // Every navigation takes the exception panel away first.
    void Navigate(const std::wstring& page, bool reload) override;
    void OnPageShown() override;
    void OnClick(const std::wstring& name) override;
};
