#pragma once
// "SingerAll": every song of the chosen singer category, page by page.
#include "pages/CSongHandler.h"

class CSingerAllHandler : public CSongHandler {
  public:
    static constexpr const wchar_t* kName = L"SingerAll";

    CSingerAllHandler() : CSongHandler(kName, L"ml_Song_All_Prompt", true) {}

  protected:
    PageRequest MakeRequest() const override;
};
