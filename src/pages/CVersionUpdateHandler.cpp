#include "pages/CVersionUpdateHandler.h"

#include "platform/text/Format.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/IxSkinListBox.h"
#include "update/AppVersion.h"
#include "update/ContentLines.h"

CVersionUpdateHandler::CVersionUpdateHandler() : CDialogHandler(kName) {}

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
    const update::CAppVersion* version = update::GetVersionManager();
    if (auto* title = FindControl<CxSkinCtrl>(L"ml_Message_Text_1")) {
        title->SetText(Title(LookUpText(L"ml_About_NewVersion"),
                             version ? version->VersionText() : std::wstring()));
    }
    if (auto* list = FindControl<IxSkinListBox>(L"ListContent")) {
        list->ResetContent();
        for (const std::wstring& line :
             update::ContentLines(version ? version->Content() : std::wstring())) {
            list->AddString(line);
        }
    }
    CDialogHandler::OnLoaded();
}
