#pragma once
// The display (and, for tests that play and record, the sound server) that
// a gui test program shares between its tests: started before the first
// test, ended after the last, with the work folder removed.
//
//   const auto* const kGui = ::testing::AddGlobalTestEnvironment(
//       new testing_support::GuiEnvironment(WorkDir(), {.sound = true}));
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "support/PulseAudioServer.h"
#include "support/WatchedProcess.h"
#include "support/XvfbServer.h"

namespace testing_support {

// A work folder for one run of a gui test program, named name-<random>
// under the build tree's tmp/. Only the name: GuiEnvironment makes the
// folder when the tests start and removes it after the last, so listing the
// tests leaves nothing behind.
inline std::filesystem::path GuiWorkDir(const std::string& name) {
    return std::filesystem::path(VOKARI_BINARY_DIR) / "tmp" /
           (name + "-" + std::to_string(std::random_device{}()));
}

struct GuiOptions {
    std::string screen = "1280x800x24";
    bool sound = false;
};

class GuiEnvironment : public ::testing::Environment {
  public:
    GuiEnvironment(std::filesystem::path workDir, GuiOptions options)
        : workDir_(std::move(workDir)), options_(std::move(options)) {}

    void SetUp() override {
        std::filesystem::remove_all(workDir_);
        std::filesystem::create_directories(workDir_);
        ASSERT_EQ(Shell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && "
                        "command -v xwd >/dev/null && command -v xwininfo >/dev/null"),
                  0)
            << "the display tests need xvfb, xdotool, x11-apps and x11-utils";
        x_ = std::make_unique<XvfbServer>(workDir_, options_.screen);
        ASSERT_TRUE(x_->Running()) << "Xvfb did not start";
        x_->Export();
        if (options_.sound) {
            ASSERT_EQ(Shell("command -v pulseaudio >/dev/null && command -v pacat >/dev/null && "
                            "command -v paplay >/dev/null && command -v pactl >/dev/null"),
                      0)
                << "the sound tests need pulseaudio and pulseaudio-utils";
            sound_ = std::make_unique<PulseAudioServer>(workDir_);
            ASSERT_TRUE(sound_->Running()) << "PulseAudio did not start";
            sound_->Export();
        }
    }
    void TearDown() override {
        sound_.reset();
        x_.reset();
        std::error_code ec;
        std::filesystem::remove_all(workDir_, ec);
    }

    const XvfbServer& Display() const { return *x_; }
    // Null unless the options asked for sound.
    const PulseAudioServer* Sound() const { return sound_.get(); }

  private:
    std::filesystem::path workDir_;
    GuiOptions options_;
    std::unique_ptr<XvfbServer> x_;
    std::unique_ptr<PulseAudioServer> sound_;
};

}  // namespace testing_support
