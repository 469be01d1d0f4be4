#pragma once
// The karaoke window on the headless backend with a fake clock and a fake
// controller that records what the window asks of it, the program folder
// of the build (pictures and language files) and the player settings in a
// private folder.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "karaoke/window/CKaraokeLanguage.h"
#include "karaoke/window/CKaraokePlayerDlg.h"
#include "karaoke/window/CPlayerSettings.h"
#include "karaoke/window/IKaraokeWindowController.h"
#include "karaoke/window/VolumeController.h"
#include "platform/clock/Clock.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UiLoop.h"
#include "support/TempDir.h"

namespace karaokewin_test {

class FakeController final : public IKaraokeWindowController {
  public:
    void SetListener(IKaraokeControllerListener* listener) override { listener_ = listener; }
    void Play() override;
    void Pause() override {}
    void Resume() override {}
    void Stop() override;
    int Volume(VolumeRequest* request) override;
    std::int64_t GetPosition() override { return position; }
    std::int64_t GetDuration() override { return duration; }
    void Seek(int blocks) override { seeks.push_back(blocks); }
    void Open() override { ++opens; }
    void CloseSources() override { ++closes; }
    bool IsReady() override { return ready; }
    int CloseSourceFiles() override {
        ++closeFiles;
        if (onCloseSourceFiles) {
            onCloseSourceFiles();
        }
        return 0;
    }
    int KeyStep() const override { return keyStep; }
    bool KeyUp() override { return keyStep < 8 && (++keyStep, true); }
    bool KeyDown() override { return keyStep > 0 && (--keyStep, true); }
    void ToggleEffect() override;
    bool EffectsOn() const override { return effects; }
    bool ReplayVoiceOnly() const override { return voiceOnly; }
    int PlayerState() const override { return state; }

    // Raises a player event as the player would.
    void Raise(int event);

    IKaraokeControllerListener* listener_ = nullptr;
    // What the real player does when its files close (it joins its threads).
    std::function<void()> onCloseSourceFiles;
    std::array<int, 3> channels{100, 100, 100};
    std::vector<int> seeks;
    std::int64_t position = 0;
    std::int64_t duration = 200000;
    bool ready = true;
    bool failPlay = false;
    bool replay = false;
    int keyStep = 4;
    bool effects = false;
    bool voiceOnly = false;
    int state = 3;
    int plays = 0, stops = 0, opens = 0, closes = 0, closeFiles = 0;
};

class WindowFixture : public ::testing::Test {
  protected:
    WindowFixture();
    ~WindowFixture() override;

    // Opens the window (live or replay), handles what is due and lets the
    // first look at the sources pass; false when the creation failed.
    bool OpenWindow(bool replay = false);
    void Pump();
    // Lets ms pass on the fake clock and handles the timers that fall due.
    void Advance(unsigned ms);
    // A press and release at a point of the window.
    void Click(platform::Point p);
    platform::Point Centre(const CLayerWnd* element) const;
    CKaraokeMainWnd& Main() { return *dialog_->MainWnd(); }
    // Writes the three required score files (and the feature count).
    void WriteScoreFiles(bool withScore);
    std::wstring Setting(const wchar_t* key) const;

    testing_support::TempDir temp_;
    platform::HeadlessBackend backend_;
    platform::FakeClock clock_{1000};
    platform::UiLoop loop_{backend_, clock_};
    FakeController controller_;
    std::unique_ptr<CPlayerSettings> settings_;
    std::unique_ptr<VolumeController> volume_;
    CKaraokeLanguage language_;
    KaraokeWindowConfig config_;
    std::unique_ptr<CKaraokePlayerDlg> dialog_;
    std::vector<std::wstring> notices_;
    int kept_ = 0;
    int ended_ = -1;
};

// The program folder of the build: pictures and language files.
std::wstring BinFolder();

}  // namespace karaokewin_test
