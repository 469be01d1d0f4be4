#pragma once
// "MyKTV": the kept performances, newest on top, all at once: each one's
// title, score and time; replay it or delete it.
#include "pages/CSongHandler.h"

class CMyKTVHandler : public CSongHandler {
  public:
    static constexpr const wchar_t* kName = L"MyKTV";

    CMyKTVHandler() : CSongHandler(kName, L"ml_Song_MyKTV_Prompt", false) {}

  protected:
    PageRequest MakeRequest() const override;
    const wchar_t* DeletePromptKey() const override { return L"ml_Song_DeleteKTV_Prompt"; }
    bool DeleteSong(IDownloadManager& manager, const CSongItem& song) override;
};
