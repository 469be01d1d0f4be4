/*
 * Runs the karaoke dialog in tests on a headless backend and a fake clock, with FakeController
 * standing in for the player. FakeController counts calls, keeps volume, key and effect state, and
 * reports events to the listener the window registers. WindowFixture puts the controller,
 * language, settings and a temporary record folder into the window's config. OpenWindow then
 * builds and shows the dialog, and Pump, Advance and Click drive the loop after that.
 * WriteScoreFiles and Setting write and read files in the temporary folder.
 */
#include "karaoke/window/WindowFixture.h"

#include <fstream>

#include "evaluation/ScoreFiles.h"
#include "platform/profile/ProfileFile.h"
#include "platform/text/Utf.h"

namespace karaokewin_test {

std::wstring BinFolder() {
    // The build defines VOKARI_BIN_DIR in UTF-8, and the trailing slash lets callers append file
    // names directly.
    return platform::FromUtf8(VOKARI_BIN_DIR) + L"/";
}

void FakeController::Play() {
    ++plays;
    if (failPlay) {
        return;
    }
    // From the starting state 3, a Play raises 1, a second raises 2 and a third raises 1 again;
    // with failPlay set, only the count grows.
    Raise(state == 1 ? 2 : 1);
}

void FakeController::Stop() {
    ++stops;
    // A stop while already in state 3 raises nothing, so listeners get no repeated event.
    if (state != 3) {
        Raise(3);
    }
}

void FakeController::Raise(int event) {
    if (event == 1) {
        state = 1;
    } else if (event == 2) {
        state = 2;
    } else {
        state = 3;
    }
    // The state changes before the listener hears of it, so a listener that reads PlayerState sees
    // the new value.
    if (listener_ != nullptr) {
        listener_->OnPlayerEvent(event);
    }
}

int FakeController::Volume(VolumeRequest* request) {
    // Only channels 0 to 2 exist, and a set accepts 0 to 100; a rejected request returns -1 and
    // changes nothing.
    if (request == nullptr || request->channel < 0 || request->channel > 2) {
        return -1;
    }
    if (request->set) {
        if (request->value < 0 || request->value > 100) {
            return -1;
        }
        channels[static_cast<std::size_t>(request->channel)] = request->value;
    } else {
        request->value = channels[static_cast<std::size_t>(request->channel)];
    }
    return 0;
}

void FakeController::ToggleEffect() {
    // Which flag flips depends on the replay flag that OpenWindow copies in.
    if (replay) {
        voiceOnly = !voiceOnly;
    } else {
        effects = !effects;
    }
}

WindowFixture::WindowFixture() {
    backend_.SetScreen({1920, 1080}, 96);
    config_.controller = &controller_;
    config_.language = &language_;
    config_.languageCode = L"Enu";
    config_.programFolder = BinFolder();
    config_.recordFolder = [this] { return temp_.Folder() + L"record/"; };
    // Counts in kept_ each time the window asks, and always answers yes.
    config_.keepPerformance = [this] { return ++kept_ > 0; };
    config_.notify = [this](const std::wstring& text) { notices_.push_back(text); };
}

WindowFixture::~WindowFixture() {
    // Destroys the dialog first, while notices_, kept_ and ended_ still exist, because its
    // teardown may still call the config's callbacks; by member order, those would otherwise be
    // gone before it.
    dialog_.reset();
}

bool WindowFixture::OpenWindow(bool replay) {
    // Each open makes fresh settings on the temporary folder and a volume controller over them.
    settings_ = std::make_unique<CPlayerSettings>(temp_.Folder());
    volume_ = std::make_unique<VolumeController>(settings_.get());
    config_.volume = volume_.get();
    config_.replay = replay;
    controller_.replay = replay;
    dialog_ = std::make_unique<CKaraokePlayerDlg>(loop_, config_, nullptr);
    const bool opened = dialog_->OpenWindow();
    if (opened) {
        dialog_->ShowDialog(true);
        // The end callback is set only once the dialog has opened, since Main reaches through the
        // created dialog.
        Main().endDialog = [this](int result) { ended_ = result; };
    }
    Pump();
    if (opened) {
        Advance(CKaraokeMainWnd::kWaitMs);  // one look at the sources
    }
    return opened;
}

void WindowFixture::Pump() {
    while (loop_.RunPending()) {
    }
}

void WindowFixture::Advance(unsigned ms) {
    // Steps of 16 ms round up: Advance(40) runs steps at 0, 16 and 32, moving the clock by 48 ms,
    // and Advance(0) does nothing.
    for (unsigned step = 0; step < ms; step += 16) {
        clock_.Advance(16);
        Pump();
    }
}

platform::Point WindowFixture::Centre(const CLayerWnd* element) const {
    const platform::Rect r = element->GetRect();
    const platform::Rect window = loop_.GetRect(dialog_->Window());
    // The element's rectangle is relative to the window: a rectangle {10, 20, 110, 60} in a window
    // at (100, 50) gives (160, 90).
    return {window.left + (r.left + r.right) / 2, window.top + (r.top + r.bottom) / 2};
}

void WindowFixture::Click(platform::Point p) {
    // Moving the clock past the double-click interval keeps two Clicks in a row from counting as a
    // double click.
    clock_.Advance(platform::UiLoop::kDoubleClickMs + 1);
    backend_.Move(p);
    backend_.Press(p);
    Pump();
    backend_.Release(p);
    Pump();
}

void WindowFixture::WriteScoreFiles(bool withScore) {
    // The same folder that recordFolder gives the window.
    const std::filesystem::path folder = temp_.Path() / "record";
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
    };
    write("PitchData.txt", evaluation::PitchDataText(nullptr, 0, 0));
    evaluation::FeatureReport report;
    report.radar = {78.5f, 40.0f, 130.0f, 12.0f, -3.0f, 81.25f};
    write("VocalFeatureTrack.txt", evaluation::FeatureTrackText(report));
    if (withScore) {
        // Without withScore, the score file is left out, so tests can have a record folder without
        // a score.
        write("Score.txt", evaluation::ScoreText(77.0f, {}));
    }
    write("MaxFeatureCount.txt", evaluation::MaxFeatureCountText(0));
}

std::wstring WindowFixture::Setting(const wchar_t* key) const {
    platform::ProfileFile file;
    file.Load(temp_.Folder() + CPlayerSettings::kFileName);
    // Reads the file again on each call, so it sees only what the settings have written; a missing
    // key gives (none).
    return file.Get(CPlayerSettings::kSection, key).value_or(L"(none)");
}

}  // namespace karaokewin_test
