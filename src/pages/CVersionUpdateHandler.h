#pragma once
// The page handler of "DialogVersionUpdate", the offer of a newer program
// version: the title says the version, the list holds its changes one per
// line, and the buttons are the message type's (the close button alone for
// a forced update, whose window-close button is hidden too, else yes and
// no). It reads the version and its changes from the version manager.
#include <string>

#include "pages/CDialogHandler.h"

class CVersionUpdateHandler : public CDialogHandler {
  public:
    static constexpr const wchar_t* kName = L"DialogVersionUpdate";

    CVersionUpdateHandler();

    using CDialogHandler::OnLoaded;
    void OnLoaded() override;

    // The title: "<ml_About_NewVersion> V <version>".
    static std::wstring Title(const std::wstring& newVersionText, const std::wstring& version);
};
