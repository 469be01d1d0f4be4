#pragma once
// A button that keeps clicking while it is held: after the keyboard delay
// it clicks once, then at the keyboard repeat rate, for as long as the
// pointer stays over it. The repeats run on the window's loop timers, so
// the listener is always called on the user-interface thread. Every tick
// is one click; the release that ends a repeat sequence adds none, and a
// release before the first tick gives exactly one.
#include <cstdint>

#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/IxSkinRepeatButton.h"

class CxSkinRepeatButton : public CxSkinButton2, public IxSkinRepeatButton {
  public:
    ~CxSkinRepeatButton() override;

    // The keyboard settings the periods come from: delay 0..3 and speed
    // 0..31 (defaults 1 and 31: 500 ms, then 28 ms).
    static void SetKeyboardSettings(int delay, int speed);
    static unsigned InitialPeriodMs();
    static unsigned RepeatPeriodMs();

    bool IsRepeating() override { return timer_ != 0; }
    CxSkinCtrl* Clone() override;

    void LButtonDown(std::uint32_t flags, int x, int y) override;
    void LButtonUp(std::uint32_t flags, int x, int y) override;
    void MouseLeave() override;
    void OnTimer(std::uintptr_t id) override;

  private:
    void Stop();
    bool PointerOver();

    std::uintptr_t timer_ = 0;
    bool firstTick_ = false;
};
