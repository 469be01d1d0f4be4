/*
 * Hosts CKaraokeMainWnd in a dialog sized by the layout choice. The constructor fixes the dialog
 * size. OnInitDialog creates the window and centres it, then registers this object as the
 * controller's listener. It creates and builds the main window, and may start a sleep watcher. A
 * build failure is recorded in failed_, which OpenWindow reports. Run opens the dialog, runs it
 * modally and then shuts the main window down. OnWindowMessage routes commands, player events,
 * slider notifications, timers, the power message and close to main_.
 */
#include "karaoke/window/CKaraokePlayerDlg.h"

#include "karaoke/context/CxSkinControlsException.h"
#include "karaoke/window/IKaraokeWindowController.h"
#include "platform/debug/DebugLog.h"
#include "platform/ui/UiMessages.h"

namespace msg = platform::msg;

CKaraokePlayerDlg::CKaraokePlayerDlg(platform::UiLoop& loop, const KaraokeWindowConfig& config,
                                     std::unique_ptr<IKaraokeAreaView> view)
    : CxSkinDialog(loop), config_(config), view_(std::move(view)) {
    const platform::Size size = ClientSize(config.largeLayout);
    SetDialogSize(size.width, size.height);
    SetTitle(L"Vokari");
}

// The sleep watcher is dropped first, before the main window's shutdown.
CKaraokePlayerDlg::~CKaraokePlayerDlg() {
    sleepWatcher_.reset();
    if (main_ != nullptr) {
        main_->Shutdown();
    }
}

platform::Size CKaraokePlayerDlg::ClientSize(bool largeLayout) {
    return largeLayout ? platform::Size{kLargeWidth, kLargeHeight}
                       : platform::Size{kSmallWidth, kSmallHeight};
}

void CKaraokePlayerDlg::OnInitDialog() {
    Create();
    const platform::Size size = ClientSize(config_.largeLayout);
    const platform::Size screen = Loop()->ScreenSize();
    // Centring matches the notify box. For the large layout on a 1920 x 1080 screen the dialog is
    // placed at (185, 130).
    const int x = std::max(0, (screen.width - size.width) / 2);
    const int y = std::max(0, (screen.height - size.height) / 2);
    Loop()->SetRect(Window(), {x, y, x + size.width, y + size.height});

    // Events that arrive before main_ exists reach OnWindowMessage, which ignores them while main_
    // is null.
    config_.controller->SetListener(this);
    main_ = new CKaraokeMainWnd(config_, std::move(view_));
    main_->Create({0, 0, size.width, size.height}, this, 0);
    // The main window's requests to close go through this class's EndDialog override, so the
    // window manager is also cleared.
    main_->endDialog = [this](int result) { EndDialog(result); };
    try {
        main_->Build();
    } catch (const CxSkinControlsException& e) {
        // The user is told, and the whole dialog ends: a host without its
        // content would stay open with nothing to close it by.
        platform::DebugOutput(e.Message() + L"\n");
        if (config_.notify) {
            config_.notify(e.Message());
        }
        // OpenWindow reads this flag after Open returns and then reports failure.
        failed_ = true;
        return;
    }
    if (config_.watchSleep) {
        platform::UiLoop* loop = Loop();
        const platform::WindowId window = Window();
        // The callback captures the loop and window handle, not this. It posts the suspend message
        // instead of calling into the dialog.
        sleepWatcher_ = std::make_unique<platform::SleepWatcher>(
            [loop, window] { loop->Post(window, kPowerBroadcast, kPowerSuspend); });
    }
}

bool CKaraokePlayerDlg::OpenWindow() {
    return Open() && !failed_;
}

int CKaraokePlayerDlg::Run() {
    // Returns 0 when opening failed. Shutdown still runs whenever a main window was created.
    const int result = OpenWindow() ? DoModal() : 0;
    if (main_ != nullptr) {
        main_->Shutdown();
    }
    // Hides a dialog that is still open, for example after its build failed.
    if (IsOpen()) {
        ShowDialog(false);
    }
    return result;
}

void CKaraokePlayerDlg::EndDialog(int result) {
    CxSkinDialog::EndDialog(result);
    // Whatever ends the dialog, the window manager must stop pointing at it.
    if (CKaraokeMainWndManager* manager = CKaraokeMainWndManager::PeekInstance()) {
        if (manager->GetDialog() == this) {
            manager->SetDialog(nullptr);
        }
    }
}

void CKaraokePlayerDlg::OnPlayerEvent(int event) {
    // On this thread a direct call. From the player's watcher thread (the
    // end of the song) a posted message: the watcher must not wait for this
    // thread, which joins the watcher when the window closes the player.
    platform::UiLoop* loop = Loop();
    // The event travels in wParam either way and is handled in the kPlayerEventMessage case.
    if (loop->OnLoopThread()) {
        loop->Send(Window(), kPlayerEventMessage, static_cast<std::uintptr_t>(event));
    } else {
        loop->Post(Window(), kPlayerEventMessage, static_cast<std::uintptr_t>(event));
    }
}

// The pointer comes from a posted slider message, and that slider may have been destroyed since.
// IsLiveElement is checked before any comparison. Only the main window's three sliders are
// returned.
CMySlider* CKaraokePlayerDlg::LiveSlider(std::uintptr_t pointer) const {
    const auto* element = reinterpret_cast<const void*>(pointer);
    if (main_ == nullptr || !IsLiveElement(element)) {
        return nullptr;
    }
    for (CMySlider* slider : {main_->ProgressSlider(), main_->MusicSlider(), main_->MicSlider()}) {
        if (slider == element) {
            return slider;
        }
    }
    return nullptr;
}

bool CKaraokePlayerDlg::OnWindowMessage(const platform::Message& m, std::intptr_t& result) {
    result = 0;
    // Until OnInitDialog has created the main window, no message is handled here.
    if (main_ == nullptr) {
        return false;
    }
    switch (m.id) {
        case msg::kCommand:
            main_->OnCommand(static_cast<int>(m.wParam));
            return true;
        case kPlayerEventMessage:
            main_->OnPlayerEvent(static_cast<int>(m.wParam));
            return true;
        case CMySlider::kChanged:
            if (CMySlider* slider = LiveSlider(m.wParam)) {
                main_->OnSliderChanged(slider);
            }
            return true;
        case CMySlider::kPressed:
            // kPressed carries the slider in lParam, while kChanged and kReleased carry it in
            // wParam, matching how CMySlider posts them.
            if (CMySlider* slider = LiveSlider(static_cast<std::uintptr_t>(m.lParam))) {
                main_->OnSliderPressed(slider);
            }
            return true;
        case CMySlider::kReleased:
            if (CMySlider* slider = LiveSlider(m.wParam)) {
                main_->OnSliderReleased(slider);
            }
            return true;
        case msg::kTimer:
            // The main window's answer is returned, so timers it does not own fall to the default
            // handling.
            return main_->OnWindowTimer(m.wParam);
        case kPowerBroadcast:
            if (m.wParam == kPowerSuspend) {
                main_->OnSuspend();
            }
            return true;
        case msg::kClose:
            // Closing ends the dialog with 0, the same result Run gives when opening fails.
            EndDialog(0);
            return true;
        default:
            return false;
    }
}
