/*
 * Fills the version-update dialog when its document has loaded: it hides the window-close button
 * for a forced offer, writes the title with the new version and fills the list with the change
 * lines. The same title and lines are written to the debug log, and the base dialog handler's
 * loading runs last.
 */
#include "pages/CVersionUpdateHandler.h"

#include <vector>

#include "platform/debug/DebugLog.h"
#include "platform/text/Format.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/IxSkinListBox.h"
#include "update/AppVersion.h"
#include "update/ContentLines.h"

CVersionUpdateHandler::CVersionUpdateHandler() : CDialogHandler(kName) {}

// Example: "New" and "X" give "New V X".
std::wstring CVersionUpdateHandler::Title(const std::wstring& newVersionText,
                                          const std::wstring& version) {
    return platform::Format(L"{} V {}", newVersionText, version);
}

void CVersionUpdateHandler::OnLoaded() {
    // A forced update cannot be turned down by closing the window either.
    if (DictionaryNumber(L"ml_Message_Type") == 0) {
        if (CLayerWnd* close = FindElement(L"BtnWinClose")) {
            close->SetVisible(false);
        }
    }
    // Without a version manager the title ends in an empty version and the list stays empty.
    const update::CAppVersion* version = update::GetVersionManager();
    const std::wstring title = Title(LookUpText(L"ml_About_NewVersion"),
                                     version ? version->VersionText() : std::wstring());
    if (auto* text = FindControl<CxSkinCtrl>(L"ml_Message_Text_1")) {
        text->SetText(title);
    }
    const std::vector<std::wstring> lines =
        update::ContentLines(version ? version->Content() : std::wstring());
    if (auto* list = FindControl<IxSkinListBox>(L"ListContent")) {
        list->ResetContent();
        for (const std::wstring& line : lines) {
            list->AddString(line);
        }
    }
    // What the user was offered, in the program's log.
    std::wstring logged = L"Update offer: " + title;
    // Example: title T and lines a and b are logged as "Update offer: T | a | b".
    for (const std::wstring& line : lines) {
        logged += L" | " + line;
    }
    platform::DebugOutput(logged + L"\n");
    CDialogHandler::OnLoaded();
}
