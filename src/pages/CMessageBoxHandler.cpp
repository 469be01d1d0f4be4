/*
 * Prepares the message box before the dialog base sets up its buttons: it fills and shows the
 * panel "Style<n>" for the dictionary's style number. "BtnUrl" goes to a replaceable opener that
 * defaults to the shell.
 */
#include "pages/CMessageBoxHandler.h"

#include "platform/shell/ShellOpen.h"
#include "platform/text/Format.h"
#include "ui/controls/CxSkinCtrl.h"

namespace {

bool OpenWithShell(const std::wstring& address) {
    return platform::ShellOpen(address);
}

// The opener is a function-local static, so SetUrlOpener and OnClick share one pointer; passing
// null to SetUrlOpener restores the shell opener.
bool (*&UrlOpener())(const std::wstring&) {
    static bool (*opener)(const std::wstring&) = &OpenWithShell;
    return opener;
}

std::wstring StylePanel(int style) {
    return platform::Format(L"Style{}", style);
}

}  // namespace

CMessageBoxHandler::CMessageBoxHandler() : CDialogHandler(kName) {}

void CMessageBoxHandler::SetUrlOpener(bool (*opener)(const std::wstring& address)) {
    UrlOpener() = opener ? opener : &OpenWithShell;
}

void CMessageBoxHandler::OnLoaded() {
    ShowStyle(DictionaryNumber(L"ml_Message_Style"));
    CDialogHandler::OnLoaded();
}

void CMessageBoxHandler::ShowStyle(int style) {
    if (CLayerWnd* panel = FindElement(StylePanel(style))) {
        for (const wchar_t* key : {L"ml_Message_Text_1", L"ml_Message_Text_2"}) {
            if (auto* text = dynamic_cast<CxSkinCtrl*>(FindElementIn(*panel, key))) {
                text->SetText(LookUpText(key));
            }
        }
    }
    // Style 3, for example, shows Style3 and hides the other three; a style outside 1 to 4, such
    // as 0 from a non-numeric text, hides all four.
    for (int i = 1; i <= kStyles; ++i) {
        if (CLayerWnd* panel = FindElement(StylePanel(i))) {
            panel->SetVisible(i == style);
        }
    }
}

void CMessageBoxHandler::OnClick(const std::wstring& name) {
    if (name != L"BtnUrl") {
        CDialogHandler::OnClick(name);
        return;
    }
    // The box stays open.
    auto* button = FindControl<CxSkinCtrl>(name);
    const std::wstring address = button ? button->GetTag() : std::wstring();
    if (!address.empty()) {
        UrlOpener()(address);
    }
}
