#pragma once
// "Newest": the catalogue's newest songs, page by page (song list model 5).
#include "pages/CSongHandler.h"

class CNewestHandler : public CSongHandler {
  public:
    static constexpr const wchar_t* kName = L"Newest";
    static constexpr int kModel = 5;

    CNewestHandler() : CNewestHandler(kName, L"ml_Song_Newest_Prompt", kModel) {}
    int Model() const { return model_; }

  protected:
    // The other song-list pages differ only in their model.
    CNewestHandler(const wchar_t* name, const wchar_t* promptKey, int model);
    PageRequest MakeRequest() const override;

  private:
    int model_;
};
