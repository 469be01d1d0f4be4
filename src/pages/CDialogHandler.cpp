/*
 * Runs a message-box dialog page. On load it shows either the Yes/No buttons or the Close button,
 * according to the dictionary's message type, and labels them with texts taken from the
 * environment. A click or dialog command naming one of four buttons ends the dialog with that
 * button's result.
 */
#include "pages/CDialogHandler.h"

#include <cwctype>

#include "pages/IHandlerEnvironment.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/IxSkinDialog.h"

namespace {

CLayerWnd* FindById(CLayerWnd& element, int id) {
    if (element.GetId() == id) {
        return &element;
    }
    for (CLayerWnd* child : element.Children()) {
        if (CLayerWnd* found = FindById(*child, id)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

CDialogHandler::CDialogHandler(std::wstring name) : CBaseHandler(std::move(name)) {}

int CDialogHandler::DictionaryNumber(const std::wstring& key) const {
    // Leading blanks, a sign and digits, as the C library reads a number.
    const std::wstring text = LookUpText(key);
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) {
        ++i;
    }
    const bool negative = i < text.size() && text[i] == L'-';
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) {
        ++i;
    }
    long long value = 0;
    // Digits are read until a non-digit appears or value reaches 1000000000. For example, " -42x"
    // gives -42, and "12345678901" stops after ten digits at 1234567890.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9' && value < 1000000000LL; ++i) {
        value = value * 10 + (text[i] - L'0');
    }
    return static_cast<int>(negative ? -value : value);
}

void CDialogHandler::OnLoaded() {
    SetUpButtons();
    CBaseHandler::OnLoaded();
}

void CDialogHandler::SetUpButtons() {
    IHandlerEnvironment* environment = Environment();
    auto take = [environment](const wchar_t* key) {
        return environment ? environment->TakeText(key) : std::wstring();
    };
    auto show = [this](const wchar_t* name, bool visible) {
        if (CLayerWnd* button = FindElement(name)) {
            button->SetVisible(visible);
        }
    };
    auto label = [this](const wchar_t* name, const std::wstring& text) {
        auto* button = FindControl<CxSkinCtrl>(name);
        if (button && !text.empty()) {
            button->SetText(text);
        }
    };
    // Any kButtonBits bit in the message type selects the Yes/No pair; otherwise only Close is
    // shown. A button keeps its document label when the taken text is empty.
    if ((DictionaryNumber(L"ml_Message_Type") & kButtonBits) != 0) {
        show(L"BtnClose", false);
        label(L"BtnYes", take(L"ml_Message_Btn_1"));
        label(L"BtnNo", take(L"ml_Message_Btn_2"));
    } else {
        show(L"BtnYes", false);
        show(L"BtnNo", false);
        label(L"BtnClose", take(L"ml_Message_Btn_1"));
    }
}

void CDialogHandler::EndDialog(int result) {
    // Does nothing when the window is not an IxSkinDialog.
    if (auto* dialog = dynamic_cast<IxSkinDialog*>(GetWindow())) {
        dialog->EndDialog(result);
    }
}

void CDialogHandler::OnDialogCancel() {
    EndDialog(kResultCancel);
}

void CDialogHandler::OnDialogYes() {
    EndDialog(kResultYes);
}

void CDialogHandler::OnDialogNo() {
    EndDialog(kResultNo);
}

void CDialogHandler::OnDialogClose() {
    EndDialog(kResultClose);
}

bool CDialogHandler::Dispatch(const std::wstring& name) {
    if (name == L"BtnClose") {
        OnDialogClose();
    } else if (name == L"BtnWinClose") {
        // The window's own close button cancels rather than giving the Close result.
        OnDialogCancel();
    } else if (name == L"BtnYes") {
        OnDialogYes();
    } else if (name == L"BtnNo") {
        OnDialogNo();
    } else {
        return false;
    }
    return true;
}

void CDialogHandler::OnClick(const std::wstring& name) {
    Dispatch(name);
}

int CDialogHandler::OnDialogCommand(int, int id, int) {
    CLayerWnd* root = RootElement();
    CLayerWnd* control = root ? FindById(*root, id) : nullptr;
    // The command's id is looked up under the root and routed through the same names as clicks.
    // Returns 0 when handled, and -1 for an unknown id or a name that is not one of the four
    // buttons.
    return control && Dispatch(control->GetWindowName()) ? 0 : -1;
}
