// The karaoke window's decisions, driven through its real dialog on the
// headless backend with a fake controller.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "karaoke/KaraokeSystem.h"
#include "karaoke/window/WindowFixture.h"
#include "platform/text/Utf.h"

namespace karaokewin_test {
namespace {

using W = CKaraokeMainWnd;

// Adds nothing to WindowFixture; each test opens the window through it and then drives the fake
// controller_, the settings, the message loop_ and dialog_.
class KaraokeWindowTest : public WindowFixture {};

TEST_F(KaraokeWindowTest, KeyStartsAtZeroAndStopsAtFourEitherWay) {
    ASSERT_TRUE(OpenWindow());
    EXPECT_EQ(Main().KeyValue()->GetText(), L"0");
    // The first press goes through the button itself: its click reaches
    // the window as a command.
    Click(Centre(Main().Button(W::kCmdKeyUp)));
    // The click gives 1, and these two direct commands bring the display to 3, so the up button is
    // still enabled one step below the top.
    Main().OnCommand(W::kCmdKeyUp);
    Main().OnCommand(W::kCmdKeyUp);
    EXPECT_EQ(Main().KeyValue()->GetText(), L"3");
    EXPECT_TRUE(Main().Button(W::kCmdKeyUp)->IsEnabled());
    Main().OnCommand(W::kCmdKeyUp);
    EXPECT_EQ(Main().KeyValue()->GetText(), L"4");
    EXPECT_FALSE(Main().Button(W::kCmdKeyUp)->IsEnabled());
    // At 4 the up button is disabled and this press is refused, so the display stays at 4 and the
    // fake's keyStep reads 8.
    Main().OnCommand(W::kCmdKeyUp);  // refused at the top
    EXPECT_EQ(controller_.keyStep, 8);
    // Eight steps down go from 4 to -4, one per command. At the bottom only the down button turns
    // off.
    for (int i = 0; i < 8; ++i) {
        Main().OnCommand(W::kCmdKeyDown);
    }
    EXPECT_EQ(Main().KeyValue()->GetText(), L"-4");
    EXPECT_FALSE(Main().Button(W::kCmdKeyDown)->IsEnabled());
    EXPECT_TRUE(Main().Button(W::kCmdKeyUp)->IsEnabled());
}

TEST_F(KaraokeWindowTest, KeyButtonsAreOffWhilePlayingAndBackAfterStop) {
    ASSERT_TRUE(OpenWindow());
    // Both key buttons are disabled while a performance plays, and stopping enables them again.
    Main().OnCommand(W::kCmdPlay);
    EXPECT_FALSE(Main().Button(W::kCmdKeyUp)->IsEnabled());
    EXPECT_FALSE(Main().Button(W::kCmdKeyDown)->IsEnabled());
    Main().OnCommand(W::kCmdStop);
    EXPECT_TRUE(Main().Button(W::kCmdKeyUp)->IsEnabled());
}

TEST_F(KaraokeWindowTest, MutedMusicStartsSilentAndTheButtonRestoresTheStoredLevel) {
    {
        // The braces destroy the seeding settings object before OpenWindow reads the same folder.
        // Channel 0 is the music and channel 1 the microphone.
        CPlayerSettings seed(temp_.Folder());
        PlayerVolumes v;
        v.musicLevel = 50;
        v.musicMuted = true;
        v.micLevel = 35;
        seed.SetValues(v);
    }
    ASSERT_TRUE(OpenWindow());
    // While muted the music channel gets 0, but the stored level of 50 is kept so that unmuting
    // can bring it back.
    EXPECT_EQ(controller_.channels[0], 0) << "Volume2 = 1 mutes the music at start";
    EXPECT_EQ(controller_.channels[1], 35);
    EXPECT_EQ(volume_->Values().musicLevel, 50);
    Main().OnCommand(W::kCmdMusic);
    EXPECT_EQ(controller_.channels[0], 50);
    EXPECT_FALSE(volume_->Values().musicMuted);
    EXPECT_EQ(Main().MusicSlider()->GetPos(), 50);
    // Muting the microphone sends 0 to its channel and moves its slider to 0 as well. Unmuting
    // restores the stored 35.
    Main().OnCommand(W::kCmdMicrophone);
    EXPECT_EQ(controller_.channels[1], 0);
    EXPECT_TRUE(volume_->Values().micMuted);
    EXPECT_EQ(Main().MicSlider()->GetPos(), 0);
    Main().OnCommand(W::kCmdMicrophone);
    EXPECT_EQ(controller_.channels[1], 35);
    // Every change reaches the settings file when it is written.
    settings_->Save();
    // The music was unmuted, and the microphone was muted and then unmuted, so both mute entries
    // are written as 0.
    EXPECT_EQ(Setting(L"Volume2"), L"0");
    EXPECT_EQ(Setting(L"Volume4"), L"0");
}

TEST_F(KaraokeWindowTest, ReplayMusicButtonWorksOnTheReplayChannel) {
    ASSERT_TRUE(OpenWindow(true));
    // In replay mode channel 2 carries the replayed music. The music button mutes that channel and
    // leaves channel 0 at 80.
    controller_.channels = {80, 60, 100};
    Main().OnCommand(W::kCmdMusic);
    EXPECT_EQ(controller_.channels[2], 0);
    EXPECT_EQ(controller_.channels[0], 80);
    EXPECT_TRUE(volume_->Values().replayMuted);
    Main().OnCommand(W::kCmdMusic);
    EXPECT_EQ(controller_.channels[2], 100);
}

TEST_F(KaraokeWindowTest, LevelSlidersSetTheirChannelThroughTheirNotifications) {
    ASSERT_TRUE(OpenWindow());
    CMySlider* music = Main().MusicSlider();
    // A press at the slider's left edge posts pressed, changed and released.
    const platform::Rect r = music->GetRect();
    const platform::Rect window = loop_.GetRect(dialog_->Window());
    // The slider's rect is relative to the window, so the window origin is added to get a screen
    // point one pixel inside its left edge. That gives a level near 0, hence the test allows up to
    // 2.
    Click({window.left + r.left + 1, window.top + (r.top + r.bottom) / 2});
    EXPECT_LE(controller_.channels[0], 2);
    EXPECT_EQ(volume_->Values().musicLevel, controller_.channels[0]);
    EXPECT_EQ(music->GetPos(), controller_.channels[0]);
    // Setting the position and calling the handler directly skips the mouse. A level set this way
    // also clears the mute flag.
    ASSERT_TRUE(Main().MicSlider()->SetPos(70));
    Main().OnSliderChanged(Main().MicSlider());
    EXPECT_EQ(controller_.channels[1], 70);
    EXPECT_FALSE(volume_->Values().micMuted);
}

TEST_F(KaraokeWindowTest, ReleasingTheReplayProgressAt95SecondsSeeksBlock5937) {
    ASSERT_TRUE(OpenWindow(true));
    CMySlider* progress = Main().ProgressSlider();
    // The maximum is the song length in ms, here 200000 (03:20).
    EXPECT_EQ(progress->Maximum(), 200000);
    Main().OnSliderPressed(progress);
    EXPECT_TRUE(Main().ProgressDragged());
    ASSERT_TRUE(progress->SetPos(95000));
    // While the slider is dragged, a change only updates the time label: 95000 ms is 95 s, shown
    // as 01:35. No seek is checked until release.
    Main().OnSliderChanged(progress);
    EXPECT_EQ(Main().PositionTime()->GetText(), L"01:35");
    // Releasing ends the drag and sends exactly one seek, to block 5937.
    Main().OnSliderReleased(progress);
    ASSERT_EQ(controller_.seeks, std::vector<int>{5937});
    EXPECT_FALSE(Main().ProgressDragged());
}

TEST_F(KaraokeWindowTest, LiveProgressNeverSeeks) {
    ASSERT_TRUE(OpenWindow());
    // In live mode the progress slider is disabled, and even direct press and release calls must
    // not seek.
    EXPECT_FALSE(Main().ProgressSlider()->IsEnabledSelf());
    Main().OnSliderPressed(Main().ProgressSlider());
    Main().OnSliderReleased(Main().ProgressSlider());
    EXPECT_TRUE(controller_.seeks.empty());
}

TEST_F(KaraokeWindowTest, PlayerEventsSetTheButtonsAndThePlayingFlag) {
    ASSERT_TRUE(OpenWindow());
    CxSkinButton* play = Main().Button(W::kCmdPlay);
    CxSkinButton* stop = Main().Button(W::kCmdStop);
    // Started turns the play button on, enables stop, sets Playing and starts the lyric area.
    controller_.Raise(W::kEventStarted);
    EXPECT_TRUE(play->IsOn());
    EXPECT_TRUE(stop->IsEnabled());
    EXPECT_TRUE(Main().Playing());
    EXPECT_TRUE(Main().Area()->Started());
    // Pause turns play off but leaves stop enabled, so the performance can still be ended.
    controller_.Raise(W::kEventPaused);
    EXPECT_FALSE(play->IsOn());
    EXPECT_TRUE(stop->IsEnabled());
    EXPECT_FALSE(Main().Playing());
    // Stopped disables stop and stops the lyric area.
    controller_.Raise(W::kEventStopped);
    EXPECT_FALSE(stop->IsEnabled());
    EXPECT_FALSE(Main().Area()->Started());
}

TEST_F(KaraokeWindowTest, EndOfSongStopsReadsTheScoresSealsOnceAndShowsTheResults) {
    WriteScoreFiles(true);
    ASSERT_TRUE(OpenWindow());
    Main().OnCommand(W::kCmdPlay);
    // The position is set to the full length, as a song that has run to its end.
    controller_.position = 200000;
    controller_.Raise(W::kEventEndOfSong);
    // End of song makes exactly one stop call and keeps the performance once.
    EXPECT_EQ(controller_.stops, 1);
    EXPECT_EQ(kept_, 1) << "the performance is kept once";
    EXPECT_TRUE(Main().Finished());
    EXPECT_FALSE(Main().Playing());
    EXPECT_FALSE(Main().Button(W::kCmdStop)->IsEnabled());
    const KaraokeResultValues& r = Main().Results();
    EXPECT_FLOAT_EQ(r.pitch, 78.5f);
    // Portamento is held to 100. Stability reads 0, at the lower bound of the same 0..100 range.
    EXPECT_FLOAT_EQ(r.portamento, 100.0f) << "partial scores are held to 0..100";
    EXPECT_FLOAT_EQ(r.stability, 0.0f);
    EXPECT_EQ(Main().Area()->Phase(), KaraokeAreaPhase::kWaiting);
    EXPECT_FALSE(Main().BackButton()->IsVisible());
    // 49 ticks of 32 ms make 1568 ms, and the back button is still hidden. Another 64 ms (1632 ms
    // in all) shows it and the results phase, so the results appear inside that window.
    Advance(49 * 32);
    EXPECT_FALSE(Main().BackButton()->IsVisible());
    Advance(64);
    EXPECT_TRUE(Main().BackButton()->IsVisible());
    EXPECT_EQ(Main().Area()->Phase(), KaraokeAreaPhase::kResults);
    // Showing the results does not keep the performance a second time.
    EXPECT_EQ(kept_, 1);
}

TEST_F(KaraokeWindowTest, MissingScoreFileKeepsNothing) {
    WriteScoreFiles(false);
    ASSERT_TRUE(OpenWindow());
    Main().OnCommand(W::kCmdPlay);
    // Without the score file nothing is kept, and even 2000 ms later the area never reaches the
    // results phase.
    controller_.Raise(W::kEventEndOfSong);
    EXPECT_EQ(kept_, 0);
    Advance(2000);
    EXPECT_NE(Main().Area()->Phase(), KaraokeAreaPhase::kResults);
}

TEST_F(KaraokeWindowTest, WaitingForTheSourcesKeepsTheLoopRunning) {
    // The fake reports its sources as not ready, so the window opens them once and then polls.
    controller_.ready = false;
    ASSERT_TRUE(OpenWindow());
    EXPECT_EQ(controller_.opens, 1);
    EXPECT_FALSE(Main().Ready());
    EXPECT_EQ(Main().Area()->Phase(), KaraokeAreaPhase::kWaiting);
    EXPECT_FALSE(Main().Button(W::kCmdPlay)->IsVisible());
    // The window keeps painting while it waits.
    const std::uint64_t paints = dialog_->PaintCount();
    Advance(200);
    // Painting goes on during the wait, so the loop is not blocked while the sources load.
    EXPECT_GT(dialog_->PaintCount(), paints);
    // Play is ignored until the sources are ready.
    Main().OnCommand(W::kCmdPlay);
    EXPECT_EQ(controller_.plays, 0) << "nothing plays before the sources are ready";
    controller_.ready = true;
    // One 32 ms tick after the sources become ready, the window shows play and the length: 200000
    // ms is 03:20.
    Advance(32);
    EXPECT_TRUE(Main().Ready());
    EXPECT_TRUE(Main().Button(W::kCmdPlay)->IsVisible());
    EXPECT_EQ(Main().LengthTime()->GetText(), L"03:20");
    EXPECT_EQ(controller_.plays, 0) << "a live performance waits for the singer";
}

TEST_F(KaraokeWindowTest, ReplayStartsByItselfWithoutKeyOrMicrophone) {
    ASSERT_TRUE(OpenWindow(true));
    // Replay plays once on opening, and it enables the progress slider. The key and microphone
    // buttons are hidden, but music stays.
    EXPECT_EQ(controller_.plays, 1);
    EXPECT_TRUE(Main().Playing());
    EXPECT_TRUE(Main().ProgressSlider()->IsEnabledSelf());
    EXPECT_FALSE(Main().Button(W::kCmdKeyUp)->IsVisible());
    EXPECT_FALSE(Main().Button(W::kCmdMicrophone)->IsVisible());
    EXPECT_TRUE(Main().Button(W::kCmdMusic)->IsVisible());
}

TEST_F(KaraokeWindowTest, ReplaySourceButtonStoresVolume7) {
    ASSERT_TRUE(OpenWindow(true));
    // In replay the effect button switches the voice-only source and stores it as Volume7.
    Main().OnCommand(W::kCmdEffect);
    EXPECT_TRUE(controller_.voiceOnly);
    EXPECT_TRUE(volume_->Values().replayVoice);
    EXPECT_TRUE(Main().Button(W::kCmdEffect)->IsOn());
    settings_->Save();
    EXPECT_EQ(Setting(L"Volume7"), L"1");
}

TEST_F(KaraokeWindowTest, LiveWindowSwitchesTheEffectsOn) {
    ASSERT_TRUE(OpenWindow());
    // A live window turns the effects on when it opens, and the effect button switches them off.
    EXPECT_TRUE(controller_.effects);
    EXPECT_TRUE(Main().Button(W::kCmdEffect)->IsOn());
    Main().OnCommand(W::kCmdEffect);
    EXPECT_FALSE(controller_.effects);
    EXPECT_FALSE(Main().Button(W::kCmdEffect)->IsOn());
}

TEST_F(KaraokeWindowTest, PositionTimerMovesTheBarTheTimeAndTheLyricArea) {
    ASSERT_TRUE(OpenWindow());
    Main().OnCommand(W::kCmdPlay);
    controller_.position = 61500;
    // One 16 ms tick copies the position to the bar, the label and the area. 61500 ms shows as
    // 01:01, because the half second is dropped.
    Advance(16);
    EXPECT_EQ(Main().ProgressSlider()->GetPos(), 61500);
    EXPECT_EQ(Main().PositionTime()->GetText(), L"01:01");
    EXPECT_EQ(Main().Area()->Position(), 61500);
    // Past the end the position is held at the duration.
    controller_.position = 250000;
    Advance(16);
    EXPECT_EQ(Main().Area()->Position(), 200000);
}

TEST_F(KaraokeWindowTest, NoSoundDeviceIsToldAndTheWindowStaysUsable) {
    // The fake fails every play call while failPlay is set.
    controller_.failPlay = true;
    ASSERT_TRUE(OpenWindow());
    Main().OnCommand(W::kCmdPlay);
    // The failure is told once with the no-device text. The window is left stopped, with the key
    // buttons usable, so a later play succeeds.
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0], language_.Text(L"IDS_NOTIFY_NO_DEVICE"));
    EXPECT_FALSE(notices_[0].empty());
    EXPECT_FALSE(Main().Playing());
    EXPECT_TRUE(Main().Button(W::kCmdKeyUp)->IsEnabled());
    controller_.failPlay = false;
    Main().OnCommand(W::kCmdPlay);
    EXPECT_TRUE(Main().Playing());
}

TEST_F(KaraokeWindowTest, SleepPausesAPlayingPerformance) {
    ASSERT_TRUE(OpenWindow());
    // A suspend broadcast while nothing plays makes no player call.
    loop_.Send(dialog_->Window(), CKaraokePlayerDlg::kPowerBroadcast,
               CKaraokePlayerDlg::kPowerSuspend);
    EXPECT_EQ(controller_.plays, 0) << "nothing to pause";
    Main().OnCommand(W::kCmdPlay);
    loop_.Send(dialog_->Window(), CKaraokePlayerDlg::kPowerBroadcast,
               CKaraokePlayerDlg::kPowerSuspend);
    // A suspend while playing leaves the fake's state at 2 and clears Playing.
    EXPECT_EQ(controller_.state, 2);
    EXPECT_FALSE(Main().Playing());
}

TEST_F(KaraokeWindowTest, EventFromAnotherThreadArrivesAsAMessage) {
    ASSERT_TRUE(OpenWindow());
    Main().OnCommand(W::kCmdPlay);
    ASSERT_TRUE(Main().Playing());
    // The event is raised off the window's thread. The loop is pumped with 1 ms waits until
    // Playing clears, so the change only lands once a pending message has been run.
    std::thread watcher([this] { controller_.listener_->OnPlayerEvent(W::kEventPaused); });
    while (Main().Playing()) {
        loop_.RunPending();
        backend_.Wait(1);
    }
    watcher.join();
    EXPECT_FALSE(Main().Button(W::kCmdPlay)->IsOn());
}

// The song ends on the player's watcher thread just as the window closes;
// closing the player joins that thread, so it must not be waiting for the
// window.
TEST_F(KaraokeWindowTest, ClosingAsTheSongEndsOnTheWatcherThreadDoesNotHang) {
    ASSERT_TRUE(OpenWindow());
    Main().OnCommand(W::kCmdPlay);
    std::promise<void> raised;
    std::future<void> watcherDone = raised.get_future();
    // Set before the call, so the main thread knows the watcher has entered the listener.
    std::atomic<bool> calling{false};
    std::thread watcher([&] {
        calling = true;
        controller_.listener_->OnPlayerEvent(W::kEventEndOfSong);
        raised.set_value();
    });
    while (!calling) {
        std::this_thread::yield();
    }
    // The sleep gives the watcher time to be inside OnPlayerEvent when the dialog is destroyed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // well inside the call
    bool joined = false;
    // The hook runs while the dialog closes the source files. It waits up to 10 s for the
    // watcher's call to return, without the loop running, and records whether it did.
    controller_.onCloseSourceFiles = [&] {
        joined = watcherDone.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    };
    // Destroying the dialog runs its shutdown and with it the hook.
    dialog_.reset();
    // The hook captures locals of this test, so it is cleared before they go out of scope.
    controller_.onCloseSourceFiles = nullptr;
    // If the watcher is still waiting on the window, running the pending messages lets it finish,
    // so join below cannot hang the test.
    loop_.RunPending();  // lets a watcher still waiting go
    watcher.join();
    EXPECT_TRUE(joined) << "the watcher waited for the window that was joining it";
    EXPECT_EQ(controller_.closeFiles, 1);
}

TEST_F(KaraokeWindowTest, CloseEndsTheDialogAndClearsTheManagersPointer) {
    ASSERT_TRUE(OpenWindow());
    CKaraokeMainWndManager* manager = CKaraokeMainWndManager::GetInstance();
    manager->SetDialog(dialog_.get());
    // Ending the dialog clears the manager's pointer to it.
    dialog_->EndDialog(0);
    EXPECT_EQ(manager->GetDialog(), nullptr);
    // The singleton is released so that later tests start without it.
    CKaraokeMainWndManager::ReleaseInstance();
}

TEST_F(KaraokeWindowTest, ShutdownStopsAndClosesTheSources) {
    ASSERT_TRUE(OpenWindow());
    Main().OnCommand(W::kCmdPlay);
    // Destroying a playing dialog leaves the fake's state at 3. It closes the player and its files
    // once each and removes the listener.
    dialog_.reset();
    EXPECT_EQ(controller_.state, 3);
    EXPECT_EQ(controller_.closes, 1);
    EXPECT_EQ(controller_.closeFiles, 1);
    EXPECT_EQ(controller_.listener_, nullptr);
}

TEST_F(KaraokeWindowTest, MissingLanguageFileIsToldAndTheDialogDoesNotStay) {
    // The build's pictures, but no "lang" folder.
    std::filesystem::create_directory_symlink(platform::ToUtf8(BinFolder()) + "Skin",
                                              temp_.Path() / "skin");
    config_.programFolder = temp_.Folder();
    // OpenWindow fails with one notice naming the language file path it looked for.
    EXPECT_FALSE(OpenWindow());
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0], L"Language file " + temp_.Folder() + L"lang/OndwickCht.dll not exsit.");
}

TEST_F(KaraokeWindowTest, BothLayoutsHaveTheirSizeAndThePanelAtTheBottom) {
    for (bool large : {false, true}) {
        config_.largeLayout = large;
        ASSERT_TRUE(OpenWindow());
        const platform::Rect r = loop_.GetRect(dialog_->Window());
        // The small layout is 1024 by 680 and the large one 1550 by 820.
        EXPECT_EQ(r.Width(), large ? 1550 : 1024);
        EXPECT_EQ(r.Height(), large ? 820 : 680);
        const platform::Rect area = Main().Area()->GetRect();
        // The lyric area is inset by 2 and stops 90 above the bottom: {2, 2, 1022, 590} for the
        // small layout.
        EXPECT_EQ(area, (platform::Rect{2, 2, r.Width() - 2, r.Height() - 90}));
        for (int id : {W::kCmdPlay, W::kCmdStop, W::kCmdKeyUp, W::kCmdMusic, W::kCmdClose}) {
            const platform::Rect b = Main().Button(id)->GetRect();
            // Each control button lies in the bottom 90 pixels and within the window's width.
            EXPECT_GE(b.top, r.Height() - 90) << id;
            EXPECT_LE(b.right, r.Width()) << id;
        }
        // The dialog is destroyed before the next layout opens its own window.
        dialog_.reset();
    }
}

}  // namespace
}  // namespace karaokewin_test
