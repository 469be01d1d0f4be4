/*
 * Writes the current category's label on load and turns the index buttons into pages of this
 * page's own navigation area. "All" opens the song list of the category; any other index opens the
 * group page and asks it to scroll to that index.
 */
#include "pages/CSingerListHandler.h"

#include "pages/CSingerGroupHandler.h"
#include "pages/CSingerHandler.h"
#include "pages/IHandlerEnvironment.h"
#include "ui/controls/CxSkinCtrl.h"

void CSingerListHandler::OnLoaded() {
    if (auto* label = FindControl<CxSkinCtrl>(L"SingerType")) {
        label->SetText(LookUpText(CSingerHandler::CategoryKey(CSingerHandler::CurrentCategory())));
        label->Invalidate(false);
    }
    CBaseHandler::OnLoaded();
}

void CSingerListHandler::OnClick(const std::wstring& name) {
    if (name == L"BtnBack") {
        IHandlerEnvironment* environment = Environment();
        IHandler* main = environment ? environment->MainHandler() : nullptr;
        // Without a previous page the back button does nothing.
        if (main && !PreviousPage().empty()) {
            main->Navigate(PreviousPage(), false);
        }
    } else if (name == L"BtnSearch") {
        Search();
    } else if (name.starts_with(kIndexPrefix)) {
        // "IndexB" gives "B" and "Index#" gives "#".
        ShowIndex(name.substr(std::wstring(kIndexPrefix).size()));
    }
}

void CSingerListHandler::ShowIndex(const std::wstring& index) {
    if (index == L"All") {
        Navigate(L"SingerAll", false);
        return;
    }
    // The group page is shown first so that it exists to be found; if its list is still loading,
    // the index waits inside it.
    Navigate(CSingerGroupHandler::kName, false);
    if (auto* group =
            dynamic_cast<CSingerGroupHandler*>(FindChildPage(CSingerGroupHandler::kName))) {
        group->ScrollToIndex(index);
    }
}
