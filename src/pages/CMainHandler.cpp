/*
 * Handles the main window's behaviour. Title-bar clicks ask before closing, and minimise, hide or
 * exit become commands posted to the window's loop. Navigate wraps the base navigation: it hides
 * the exception panel and gives the new page the page it replaced. ShowException picks a notice
 * with ExceptionPanelFor, shows only that notice inside the panel and, for a failed request, fills
 * in its title and detail texts.
 */
#include "pages/CMainHandler.h"

#include "catalogue/ResultMessageKeys.h"
#include "pages/CPageSettings.h"
#include "pages/IHandlerEnvironment.h"
#include "platform/ui/UiLoop.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CxSkinCtrl.h"

const wchar_t* CMainHandler::ExceptionPanelFor(int resultCode, int itemCount,
                                               const std::wstring& page, int subState) {
    // A failed request wins over the item count: code 2 picks the server notice and every other
    // nonzero code picks the network notice.
    if (resultCode != 0) {
        return resultCode == 2 ? L"ExceptionServer" : L"ExceptionNetwork";
    }
    if (itemCount > 0) {
        return nullptr;
    }
    // "MyDownload" gets its second notice when the sub-state is kSearchFoundNothing; any other
    // page, such as "Newest" with 0 items, gets "ExceptionSongList".
    if (page == L"MyDownload") {
        return subState == kSearchFoundNothing ? L"ExceptionMyDownload2" : L"ExceptionMyDownload";
    }
    return page == L"MyKTV" ? L"ExceptionMyKTV" : L"ExceptionSongList";
}

CMainHandler::CMainHandler() : CBaseHandler(kName) {}

void CMainHandler::Navigate(const std::wstring& page, bool reload) {
    HideException();
    const std::wstring previous = CurrentPageName();
    CBaseHandler::Navigate(page, reload);
    // The back target is set only when navigation really arrived at a different page; a reload of
    // the same page or a navigation that did not land leaves the old one.
    if (CurrentPageName() == page && previous != page) {
        if (auto* shown = dynamic_cast<CBaseHandler*>(FindChildPage(page))) {
            shown->SetPreviousPage(previous);
        }
    }
}

void CMainHandler::OnClick(const std::wstring& name) {
    if (name == L"BtnClose" || name == L"BtnCancel") {
        AskAndClose();
    } else if (name == L"BtnMinimize") {
        Minimize();
    }
}

void CMainHandler::AskAndClose() {
    IHandlerEnvironment* environment = Environment();
    if (!environment || environment->Exiting()) {
        return;
    }
    const int answer =
        ShowMessage(kStyleQuestion, LookUpText(L"ml_Exit_Application"), std::nullopt, kTypeYesNo);
    // The program may have begun to end while the question was open.
    if (answer == kAnswerYes && !environment->Exiting()) {
        Close();
    }
}

void CMainHandler::Minimize() {
    PostCommand(main_window::kCmdMinimize);
}

void CMainHandler::Close() {
    // With the tray enabled, closing only hides the window; otherwise the program exits.
    PostCommand(CPageSettings::TrayEnabled() ? main_window::kCmdHide : main_window::kCmdExit);
}

void CMainHandler::PostCommand(std::uintptr_t command) {
    CLayerDialog* window = GetWindow();
    // Without a window or its loop the command is dropped.
    if (window && window->Loop()) {
        window->Loop()->Post(window->Window(), platform::msg::kCommand, command);
    }
}

void CMainHandler::ShowException(int resultCode, int itemCount, const std::wstring& page,
                                 int subState) {
    const wchar_t* chosen = ExceptionPanelFor(resultCode, itemCount, page, subState);
    CLayerWnd* panel = FindElement(kExceptionPanel);
    if (!chosen || !panel) {
        return;
    }
    // Every known notice except the chosen one is hidden, so a notice from an earlier exception
    // does not stay visible.
    for (const wchar_t* name : kExceptionPanels) {
        if (CLayerWnd* notice = FindElementIn(*panel, name)) {
            notice->SetVisible(name == std::wstring_view(chosen));
        }
    }
    if (resultCode != 0) {
        // A failed request: the notice says what the network error message says.
        const ResultMessageKeys keys = ResultMessageKeysFor(resultCode);
        CLayerWnd* notice = FindElementIn(*panel, chosen);
        if (auto* title =
                notice ? dynamic_cast<CxSkinCtrl*>(FindElementIn(*notice, L"title")) : nullptr) {
            title->SetText(LookUpText(keys.titleKey));
        }
        if (auto* detail =
                notice ? dynamic_cast<CxSkinCtrl*>(FindElementIn(*notice, L"detail")) : nullptr) {
            // A result with no text key clears the detail, so an earlier message does not remain.
            detail->SetText(keys.textKey ? LookUpText(keys.textKey) : std::wstring());
        }
    }
    panel->SetVisible(true);
    panel->InvalidateRect(nullptr);
}
