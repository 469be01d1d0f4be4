#pragma once
// The main window's page handler: the window's close and minimise buttons
// (closing asks first), main-level navigation (pages that replace the whole
// catalogue browser, remembering where to go back to), and the exception
// panel that covers a page with a notice when it has nothing to show.
#include <array>
#include <cstdint>
#include <string>

#include "pages/CBaseHandler.h"
#include "pages/IMainHandler.h"

class CMainHandler : public CBaseHandler, public IMainHandler {
  public:
    static constexpr const wchar_t* kName = L"MainWindow";
    static constexpr const wchar_t* kDefaultPage = L"SongList";
    // The exit question: a yes/no question box.
    static constexpr int kStyleQuestion = 3;
    static constexpr int kTypeYesNo = 52;
    static constexpr int kAnswerYes = 6;
    // The notices of the exception panel.
    static constexpr std::array<const wchar_t*, 6> kExceptionPanels = {
        L"ExceptionNetwork",     L"ExceptionServer", L"ExceptionMyDownload",
        L"ExceptionMyDownload2", L"ExceptionMyKTV",  L"ExceptionSongList"};
    // The sub-state of "MyDownload" when a search found nothing.
    static constexpr int kSearchFoundNothing = 2;

    // The notice for a page's state, or null when the page has something
    // to show.
    static const wchar_t* ExceptionPanelFor(int resultCode, int itemCount, const std::wstring& page,
                                            int subState);

    CMainHandler();

    std::wstring GetDefaultPage() override { return kDefaultPage; }
    // Hides the exception panel, then navigates the main area; the page
    // shown gets the page it replaced as the page to go back to.
    void Navigate(const std::wstring& page, bool reload) override;
    void OnClick(const std::wstring& name) override;

    // ---- IMainHandler ----
    void Restore() override {}
    void Minimize() override;
    void Close() override;
    void ShowException(int resultCode, int itemCount, const std::wstring& page,
                       int subState) override;

  private:
    void AskAndClose();
    void PostCommand(std::uintptr_t command);
};
