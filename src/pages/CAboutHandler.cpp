/*
 * Fills the About page's version text when the page loads, and runs a version check when its
 * button is clicked. CheckVersion sets checking_ and disables the button, then calls the version
 * manager's CheckNow. If the handler still exists afterwards, it enables the button again and,
 * depending on the result, shows the current-version message or a network error.
 */
#include "pages/CAboutHandler.h"

#include "platform/text/Format.h"
#include "ui/controls/CxSkinCtrl.h"
#include "update/AppVersion.h"

namespace {
constexpr int kStyleSingle = 3;
constexpr int kTypeClose = 0;

// Falls back to the built-in version constant when there is no version manager, so the text is
// filled in either way.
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
    if (name == kCheckButton) {
        CheckVersion();
    }
}

void CAboutHandler::EnableCheckButton(bool enabled) {
    if (auto* button = FindControl<CxSkinCtrl>(kCheckButton)) {
        button->Enable(enabled, true);
    }
}

void CAboutHandler::CheckVersion() {
    update::CAppVersion* version = update::GetVersionManager();
    if (version == nullptr || checking_) {
        return;  // no version manager, or a click from inside the check's own dialogs
    }
    checking_ = true;
    EnableCheckButton(false);
    // The token is taken before CheckNow because only a token held across that call can show
    // whether the handler was destroyed during it.
    const std::weak_ptr<int> alive = AliveToken();
    const update::CAppVersion::CheckResult result = version->CheckNow();
    // The check ran modal dialogs, during which the page may have gone.
    if (alive.expired()) {
        // Returns without touching checking_ or the button, since both may belong to a handler
        // that no longer exists.
        return;
    }
    checking_ = false;
    EnableCheckButton(true);
    switch (result) {
        case update::CAppVersion::CheckResult::Offered:
            break;
        case update::CAppVersion::CheckResult::Current:
            ShowMessage(kStyleSingle,
                        platform::Format(L"{} V {}", LookUpText(L"ml_About_CurrentVersion"),
                                         version->ProgramVersion()),
                        std::nullopt, kTypeClose);
            break;
        case update::CAppVersion::CheckResult::NoAnswer:
            ShowNetworkError(version->VersionResult());
            break;
    }
}
