/*
 * Routes the catalogue browser's clicks: "BtnSearch" runs the search, each tab button navigates to
 * its page, and after every page change each tab's check mark is set to match the page shown.
 */
#include "pages/CSongListHandler.h"

#include "ui/controls/CxSkinButton2.h"

CSongListHandler::CSongListHandler() : CBaseHandler(kName) {}

void CSongListHandler::Navigate(const std::wstring& page, bool reload) {
    HideException();
    CBaseHandler::Navigate(page, reload);
}

void CSongListHandler::OnPageShown() {
    for (const auto& [button, page] : kTabs) {
        if (auto* tab = FindControl<CxSkinButton2>(button)) {
            const bool current = CurrentPageName() == page;
            // Only tabs whose check is wrong are changed, so the shown page's tab becomes checked
            // and the others unchecked.
            if (tab->GetCheck() != current) {
                tab->SetCheck(current, true);
            }
        }
    }
}

void CSongListHandler::OnClick(const std::wstring& name) {
    if (name == L"BtnSearch") {
        Search();
        return;
    }
    // A click on anything but the search button or a tab does nothing.
    for (const auto& [button, page] : kTabs) {
        if (name == button) {
            Navigate(page, false);
            return;
        }
    }
}
