/*
 * Keeps the chosen singer category in one static shared by all singer pages, maps it to the
 * numbers sent to the server and to its label key, and turns each category button into a category
 * change plus a fresh "SingerList" in the main area.
 */
#include "pages/CSingerHandler.h"

#include "pages/IHandlerEnvironment.h"

namespace {
int& CategorySlot() {
    // The singer pages start on every singer until a category button is pressed.
    static int category = CSingerHandler::kAll;
    return category;
}
}  // namespace

int CSingerHandler::CurrentCategory() {
    return CategorySlot();
}

void CSingerHandler::SetCategory(int category) {
    // Any value other than male or female, such as 7 or -1, falls back to kAll.
    CategorySlot() = category == kMale || category == kFemale ? category : kAll;
}

int CSingerHandler::SelectorOf(int category) {
    // Selector and song type are the same number for each category.
    return SongTypeOf(category);
}

int CSingerHandler::SongTypeOf(int category) {
    switch (category) {
        case kMale:
            return 1;
        case kFemale:
            return 2;
        // Every other value, kAll included, gives 3.
        default:
            return 3;
    }
}

const wchar_t* CSingerHandler::CategoryKey(int category) {
    switch (category) {
        case kMale:
            return L"ml_Singer_Male";
        case kFemale:
            return L"ml_Singer_Female";
        default:
            return L"ml_Singer_All";
    }
}

void CSingerHandler::OnClick(const std::wstring& name) {
    int category = -1;
    if (name == L"BtnSingerMale") {
        category = kMale;
    } else if (name == L"BtnSingerFemale") {
        category = kFemale;
    } else if (name == L"BtnSingerAll") {
        category = kAll;
    } else if (name == L"BtnSearch") {
        // Search leaves the category unchanged and opens no list.
        Search();
        return;
    } else {
        return;
    }
    SetCategory(category);
    IHandlerEnvironment* environment = Environment();
    IHandler* main = environment ? environment->MainHandler() : nullptr;
    if (main) {
        // A fresh list for the category, even when it was open before.
        main->Navigate(L"SingerList", true);
    }
}
