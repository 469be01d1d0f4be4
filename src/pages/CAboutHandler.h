#pragma once
// The page handler of "About": the program's version under the title, and
// "BtnCheckVersion", which asks the version manager to check now (fetching
// the newest version unless one was received) and offers a newer version,
// or else says which version this is, or that the server did not answer.
// The button is disabled while its check runs.
#include <string>

#include "pages/CBaseHandler.h"

class CAboutHandler : public CBaseHandler {
  public:
    static constexpr const wchar_t* kName = L"About";
    static constexpr const wchar_t* kCheckButton = L"BtnCheckVersion";

    CAboutHandler();

    using CBaseHandler::OnLoaded;
    void OnLoaded() override;
    void OnClick(const std::wstring& name) override;

  private:
    void CheckVersion();
    void EnableCheckButton(bool enabled);

    bool checking_ = false;
};
