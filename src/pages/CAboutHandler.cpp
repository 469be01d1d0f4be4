#include "pages/CAboutHandler.h"

#include "platform/text/Format.h"
#include "ui/controls/CxSkinCtrl.h"
#include "update/AppVersion.h"

namespace {
constexpr int kStyleSingle = 3;
constexpr int kTypeClose = 0;

std::wstring ProgramVersion() {
    const update::CAppVersion* version = update::GetVersionManager();
    return version ? version->ProgramVersion() : std::wstring(update::kProgramVersion);
}
}  // namespace

CAboutHandler::CAboutHandler() : CBaseHandler(kName) {}

void CAboutHandler::OnLoaded() {
    if (auto* text = FindControl<CxSkinCtrl>(L"txtVer")) {
        text->SetText(platform::Format(L"{} V {}", L"", ProgramVersion()));
    }
    CBaseHandler::OnLoaded();
}

void CAboutHandler::OnClick(const std::wstring& name) {
    if (name == L"BtnCheckVersion") {
        CheckVersion();
    }
}

void CAboutHandler::CheckVersion() {
    update::CAppVersion* version = update::GetVersionManager();
    if (version == nullptr || version->CheckNow()) {
        return;  // no version manager, or the offer was shown
    }
    ShowMessage(kStyleSingle,
                platform::Format(L"{} V {}", LookUpText(L"ml_About_CurrentVersion"),
                                 version->ProgramVersion()),
                std::nullopt, kTypeClose);
}
