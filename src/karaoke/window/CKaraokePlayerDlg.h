#pragma once
// The host of the karaoke window: a borderless dialog of 1550 x 820
// (large layout) or 1024 x 680 pixels, centred on the screen, dragged by
// any spot that is not a control. It holds CKaraokeMainWnd, hands it the
// window's commands, player events, slider notifications, timers and the
// power message, and is the controller's listener: player events from other
// threads reach the window as a synchronous message.
#include <cstdint>
#include <memory>

#include "karaoke/KaraokeSystem.h"
#include "karaoke/context/IKaraokeAreaView.h"
#include "karaoke/window/CKaraokeMainWnd.h"
#include "karaoke/window/KaraokeWindowConfig.h"
#include "platform/power/SleepWatcher.h"
#include "ui/controls/CxSkinDialog.h"

class CKaraokePlayerDlg : public CxSkinDialog,
                          public IKaraokeDialog,
                          public IKaraokeControllerListener {
  public:
    static constexpr int kLargeWidth = 1550;
    static constexpr int kLargeHeight = 820;
    static constexpr int kSmallWidth = 1024;
    static constexpr int kSmallHeight = 680;
    // wParam: the player event 1 ... 4.
    static constexpr std::uint32_t kPlayerEventMessage = 1125;
    // The power message; wParam kPowerSuspend when the system is about to sleep.
    static constexpr std::uint32_t kPowerBroadcast = 0x218;
    static constexpr std::uintptr_t kPowerSuspend = 4;

    CKaraokePlayerDlg(platform::UiLoop& loop, const KaraokeWindowConfig& config,
                      std::unique_ptr<IKaraokeAreaView> view);
    ~CKaraokePlayerDlg() override;

    // Opens the window and builds its content; false (after telling the
    // user) when that failed: the dialog is then closed again.
    bool OpenWindow();
    // Opens, runs modally until closed and shuts the performance down;
    // the dialog's result.
    int Run();

    // Ends the dialog with result (both as a skinned dialog and as the
    // window manager's open dialog).
    void EndDialog(int result) override;

    void OnPlayerEvent(int event) override;
    void OnPlayerNotify(int, int, int) override {}

    CKaraokeMainWnd* MainWnd() const { return main_; }
    static platform::Size ClientSize(bool largeLayout);

  protected:
    void OnInitDialog() override;
    bool OnWindowMessage(const platform::Message& message, std::intptr_t& result) override;

  private:
    CMySlider* LiveSlider(std::uintptr_t pointer) const;

    const KaraokeWindowConfig& config_;
    std::unique_ptr<IKaraokeAreaView> view_;
    std::unique_ptr<platform::SleepWatcher> sleepWatcher_;
    CKaraokeMainWnd* main_ = nullptr;
    bool failed_ = false;
};
