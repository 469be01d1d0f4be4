#pragma once
// "Singer": the three singer categories. A category button chooses the
// category the singer pages show and opens "SingerList" in the main area.
#include <string>

#include "pages/CBaseHandler.h"

class CSingerHandler : public CBaseHandler {
  public:
    static constexpr const wchar_t* kName = L"Singer";
    enum Category { kMale = 0, kFemale = 1, kAll = 2 };

    // The category the singer pages show (user-interface thread).
    static int CurrentCategory();
    static void SetCategory(int category);
    // What the server is sent for a category: the singer-category selector
    // and the song type (1, 2 and 3 for male, female and all).
    static int SelectorOf(int category);
    static int SongTypeOf(int category);
    // "ml_Singer_Male", "ml_Singer_Female" or "ml_Singer_All".
    static const wchar_t* CategoryKey(int category);

    CSingerHandler() : CBaseHandler(kName) {}
    void OnClick(const std::wstring& name) override;
};
