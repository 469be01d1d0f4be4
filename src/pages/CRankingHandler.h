#pragma once
// "Ranking": the catalogue's most sung songs (song list model 2).
#include "pages/CNewestHandler.h"

class CRankingHandler : public CNewestHandler {
  public:
    static constexpr const wchar_t* kName = L"Ranking";
    static constexpr int kModel = 2;

    CRankingHandler() : CNewestHandler(kName, L"ml_Song_Ranking_Prompt", kModel) {}
};
