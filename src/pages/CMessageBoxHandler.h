#pragma once
// The page handler of the message box "DialogMessageBox": it shows the
// panel of the message style with the message texts, sets up the buttons
// for the message type, and opens the address of "BtnUrl" without closing.
#include <string>

#include "pages/CDialogHandler.h"

class CMessageBoxHandler : public CDialogHandler {
  public:
    static constexpr const wchar_t* kName = L"DialogMessageBox";
    static constexpr int kStyles = 4;

    CMessageBoxHandler();

    using CDialogHandler::OnLoaded;
    void OnLoaded() override;
    void OnClick(const std::wstring& name) override;

    // Opens an address with the system (replaced in tests).
    static void SetUrlOpener(bool (*opener)(const std::wstring& address));

  private:
    void ShowStyle(int style);
};
