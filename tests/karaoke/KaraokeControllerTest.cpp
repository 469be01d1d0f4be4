/*
 * Drives KaraokeController through whole performances against a fake engine factory, checking
 * player states, listener events, the calls the fakes record and the files left in the temp
 * folder. The fixture writes a raw backing track whose block k holds the value k + 1 and points
 * the shared karaoke context at it. It registers the factory before building the controller and
 * unregisters it only after the controller is gone. EventRecorder gathers events raised on other
 * threads, so a test can drain them with Take or block on one with WaitFor. Readiness and position
 * are polled against deadlines because playback advances on its own threads.
 */
#include "karaoke/KaraokeController.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "FakeEngine.h"
#include "karaoke/KaraokePlayer.h"
#include "karaoke/KaraokeSystem.h"
#include "karaoke/context/KaraokeContext.h"
#include "platform/text/Utf.h"
#include "support/TempDir.h"

namespace {

using karaoketest::FakeEngineFactory;
using karaoketest::TakeLibraryCalls;

// Listener that may be called from the audio threads, so every access to the event list goes
// through the mutex and each new event wakes any waiter.
class EventRecorder final : public IKaraokeControllerListener {
  public:
    void OnPlayerEvent(int event) override {
        std::lock_guard<std::mutex> guard(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }
    void OnPlayerNotify(int, int, int) override {}

    // Swapping the list out under the lock returns only the events since the previous Take and
    // leaves the recorder empty, so each assertion sees just the events of its own step.
    std::vector<int> Take() {
        std::lock_guard<std::mutex> guard(mutex_);
        std::vector<int> out;
        out.swap(events_);
        return out;
    }
    // Waits until the event is anywhere in the pending list without removing it, so a later Take
    // still returns it; returns false if the timeout passes first.
    bool WaitFor(int event, int timeoutMs = 60000) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return std::find(events_.begin(), events_.end(), event) != events_.end();
        });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> events_;
};

// Runs a shell command and returns its standard output with trailing newlines and spaces trimmed,
// so a sox answer such as "48000\n" compares equal to "48000"; gives an empty string if the pipe
// cannot be opened.
std::string RunShell(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) {
        output.pop_back();
    }
    return output;
}

class KaraokeControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        context_ = GetKaraokeContext();
        ASSERT_NE(context_, nullptr);
        // The context is shared between tests, so each setting a test depends on is set again here
        // rather than assumed from a previous test.
        context_->SetReplay(false);
        // 16 ms blocks match the 768 stereo frames per block at 48000 Hz that the WAV checks below
        // rely on.
        context_->SetBlockDuration(16);
        context_->SetTempFolder(W(tmp_ / "KTV_Temp"));
        musicPath_ = tmp_ / "music.pcm";
        WriteMusic(musicPath_, kMusicBlocks);
        context_->SetMusicPath(W(musicPath_));
        factory_.musicFile = musicPath_;
        // 400 blocks of 16 ms give the fake a duration of 6400 ms.
        factory_.durationMs = kMusicBlocks * 16;
        // The factory has to be registered before the controller is constructed so the controller
        // picks up the fakes.
        SetKaraokeEngineFactory(&factory_);
        // Drains library calls left by earlier tests, so each test's TakeLibraryCalls sees only
        // its own calls.
        TakeLibraryCalls();
        controller_ = std::make_unique<KaraokeController>();
    }

    void TearDown() override {
        // The controller goes first so it stops using the factory's fakes before the factory is
        // unregistered.
        controller_.reset();
        SetKaraokeEngineFactory(nullptr);
    }

    static std::wstring W(const std::filesystem::path& p) { return platform::FromUtf8(p.string()); }

    // Block k of the backing track carries the value k + 1.
    static void WriteMusic(const std::filesystem::path& path, int blocks) {
        std::ofstream out(path, std::ios::binary);
        // 1536 16-bit samples, that is 3072 bytes, one block of 768 stereo frames.
        std::vector<std::int16_t> block(1536);
        for (int k = 0; k < blocks; ++k) {
            std::fill(block.begin(), block.end(), static_cast<std::int16_t>(k + 1));
            out.write(reinterpret_cast<const char*>(block.data()), 3072);
        }
    }

    // Open finishes in the background; this polls IsReady every millisecond for up to 30 s and
    // fails the test if it never turns true.
    void OpenAndWaitReady() {
        controller_->Open();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!controller_->IsReady() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(controller_->IsReady());
    }

    // Polls until playback reaches at least the given position in ms, with a 60 s limit, failing
    // the test otherwise.
    void WaitForPosition(std::int64_t ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (controller_->GetPosition() < ms && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(controller_->GetPosition(), ms);
    }

    static constexpr int kMusicBlocks = 400;  // 6.4 s
    testing_support::TempDir dir_;
    // Relies on dir_ being declared above, so the temporary directory exists before its path is
    // read.
    const std::filesystem::path tmp_ = dir_.Path();
    std::filesystem::path musicPath_;
    CKaraokeContext* context_ = nullptr;
    FakeEngineFactory factory_;
    std::unique_ptr<KaraokeController> controller_;
    EventRecorder events_;
};

TEST_F(KaraokeControllerTest, AWholeShortPerformanceLeavesTwoWellFormedRecordings) {
    controller_->SetListener(&events_);
    OpenAndWaitReady();
    controller_->Play();
    ASSERT_EQ(controller_->PlayerState(), KaraokePlayer::kStatePlaying);
    // Event 1 is raised once per client that starts, so a live start yields two.
    EXPECT_EQ(events_.Take(), (std::vector<int>{1, 1})) << "capture and render each started";
    // 800 ms is 50 blocks, enough that the pause below interrupts real playback.
    WaitForPosition(800);

    controller_->Play();  // a second press pauses
    EXPECT_EQ(controller_->PlayerState(), KaraokePlayer::kStatePaused);
    // Event 2 is raised once by each of the two clients when they pause.
    EXPECT_EQ(events_.Take(), (std::vector<int>{2, 2}));
    const std::int64_t pausedAt = controller_->GetPosition();
    // Waiting 30 ms, almost two blocks, would let a still-running position move.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(controller_->GetPosition(), pausedAt) << "a paused performance stays put";

    controller_->Resume();
    EXPECT_EQ(controller_->PlayerState(), KaraokePlayer::kStatePlaying);
    EXPECT_EQ(events_.Take(), (std::vector<int>{1, 1}));
    controller_->Seek(150);  // 2.4 s
    // Both 150 blocks of 16 ms and the expected 2400 ms describe the same point, so the seek takes
    // effect before Seek returns.
    EXPECT_GE(controller_->GetPosition(), 2400);

    ASSERT_TRUE(events_.WaitFor(kPlayerEventEndOfSong)) << "the song ends by itself";
    // Only event 4 arrives here, so the song's end does not stop the clients by itself; the stop
    // events follow the explicit Stop.
    EXPECT_EQ(events_.Take(), (std::vector<int>{4}));
    controller_->Stop();  // what the window does on event 4
    EXPECT_EQ(controller_->PlayerState(), KaraokePlayer::kStateStopped);
    EXPECT_EQ(events_.Take(), (std::vector<int>{3, 3}));
    // The duration reported is at least the 6400 ms the fake was given.
    EXPECT_GE(controller_->GetDuration(), kMusicBlocks * 16);

    EXPECT_EQ(factory_.evaluation.starts, 1);
    EXPECT_EQ(factory_.evaluation.applyKeys, 1);
    EXPECT_EQ(factory_.evaluation.saves, 1);
    // Start and Resume each initialise the shifter, hence two.
    EXPECT_EQ(factory_.shifter.inits, 2) << "start and resume prepare the key shifter";
    EXPECT_EQ(factory_.shifter.channels, 2u);
    // The card's effect is disabled for the performance and recovered at its end, after the
    // library was initialised once.
    EXPECT_EQ(TakeLibraryCalls(), (std::vector<std::string>{"ConfLibInit", "DisabletKaraokeEffect",
                                                            "RecoverKaraokeEffect"}));

    const auto folder = tmp_ / "KTV_Temp";
    // The evaluation saves into the temp folder with a trailing slash appended.
    EXPECT_EQ(factory_.evaluation.savedTo, W(folder) + L"/");
    const int captured = factory_.capture->blocks.load();
    const int rendered = factory_.render->blocks.load();
    ASSERT_GT(rendered, 0);
    for (const auto& [name, blocks] :
         {std::pair<const char*, int>{"Mixed.wav", rendered}, {"Vocal.wav", captured}}) {
        SCOPED_TRACE(name);
        const auto wav = folder / name;
        ASSERT_TRUE(std::filesystem::exists(wav));
        // A 46-byte header plus 3072 bytes per block; Mixed.wav follows the blocks rendered and
        // Vocal.wav the blocks captured.
        EXPECT_EQ(std::filesystem::file_size(wav), 46u + 3072u * static_cast<unsigned>(blocks));
        // An independent reader agrees on rate, channels and length.
        EXPECT_EQ(RunShell("sox --i -r '" + wav.string() + "'"), "48000");
        EXPECT_EQ(RunShell("sox --i -c '" + wav.string() + "'"), "2");
        // sox reports samples per channel, 768 per block of 1536 interleaved samples.
        EXPECT_EQ(RunShell("sox --i -s '" + wav.string() + "'"), std::to_string(768 * blocks));
    }

    // What was heard: voice 1000 over the music blocks in order, with the
    // jump of the seek and nothing else skipped or repeated.
    const auto heard = factory_.render->Heard();
    ASSERT_FALSE(heard.empty());
    // Each heard block should be one more than the one before it; any other step counts as a jump.
    int jumps = 0;
    for (std::size_t i = 1; i < heard.size(); ++i) {
        if (heard[i] != heard[i - 1] + 1) {
            ++jumps;
            EXPECT_EQ(heard[i], 1000 + 201) << "the only jump is the seek to block 200";
        }
    }
    EXPECT_EQ(jumps, 1);
    // The voice adds 1000 to each music block, so block 0 is heard as 1001 and the last block,
    // 399, as 1400.
    EXPECT_EQ(heard.front(), 1000 + 1);
    EXPECT_EQ(heard.back(), 1000 + kMusicBlocks);

    controller_->CloseSources();
    // Zero is the result expected when the source files close normally.
    EXPECT_EQ(controller_->CloseSourceFiles(), 0);
    EXPECT_EQ(controller_->Player(), nullptr) << "the window's player ends with it";
}

// The last kept performance is sealed from the temp folder: a live start
// waits for that before it empties the folder for the new recordings.
TEST_F(KaraokeControllerTest, ALiveStartWaitsForTheSealingBeforeItEmptiesTheTempFolder) {
    // The current seams are kept so they can be restored right after the start and no later test
    // sees the spy.
    const KaraokeSystemSeams kept = GetKaraokeSystemSeams();
    const auto member = tmp_ / "KTV_Temp" / "Vocal.wav";
    std::filesystem::create_directories(member.parent_path());
    std::ofstream(member) << "the last performance";
    std::vector<bool> memberThere;
    KaraokeSystemSeams seams = kept;
    // Records, each time the sealing is awaited, whether the old recording is still present; a
    // single true means the wait happened once and before the folder was cleared.
    seams.finishHistoryWork = [&] { memberThere.push_back(std::filesystem::exists(member)); };
    SetKaraokeSystemSeams(seams);
    OpenAndWaitReady();
    controller_->Play();
    SetKaraokeSystemSeams(kept);
    ASSERT_EQ(controller_->PlayerState(), KaraokePlayer::kStatePlaying);
    EXPECT_EQ(memberThere, std::vector<bool>{true}) << "waited once, before the folder was emptied";
    controller_->Stop();
}

TEST_F(KaraokeControllerTest, AStartThatFailsUndoesItselfAndTheNextOneWorks) {
    struct Case {
        const char* name;
        AudioResult capture;
        AudioResult render;
    };
    // Each case makes one client refuse its format in turn, with a fresh controller each time.
    for (const Case c : {Case{"capture refused", kAudioUnsupportedFormat, kAudioOk},
                         Case{"render refused", kAudioOk, kAudioUnsupportedFormat}}) {
        SCOPED_TRACE(c.name);
        factory_.captureInitFailure = c.capture;
        factory_.renderInitFailure = c.render;
        auto controller = std::make_unique<KaraokeController>();
        controller->SetListener(&events_);
        controller->Open();
        // Drops the calls made during Open so only the start's calls are compared.
        TakeLibraryCalls();
        controller->Play();
        EXPECT_EQ(controller->PlayerState(), KaraokePlayer::kStateStopped);
        EXPECT_EQ(TakeLibraryCalls(),
                  (std::vector<std::string>{"DisabletKaraokeEffect", "RecoverKaraokeEffect"}))
            << "the card gets its effect back";
        const auto mixed = tmp_ / "KTV_Temp" / "Mixed.wav";
        ASSERT_TRUE(std::filesystem::exists(mixed));
        // The mixed recording was opened and then closed holding only its 46-byte header.
        EXPECT_EQ(std::filesystem::file_size(mixed), 46u) << "closed, with its header";

        factory_.captureInitFailure = kAudioOk;
        factory_.renderInitFailure = kAudioOk;
        // Clients already created by the factory still carry the failure, so it is cleared on them
        // too before retrying.
        factory_.capture->failInitialize = kAudioOk;
        factory_.render->failInitialize = kAudioOk;
        controller->Play();
        EXPECT_EQ(controller->PlayerState(), KaraokePlayer::kStatePlaying);
        controller->Stop();
        EXPECT_EQ(controller->PlayerState(), KaraokePlayer::kStateStopped);
        controller->Stop();  // stopping a stopped player does nothing
        // Drains the events and library calls of this case so the next case starts from nothing.
        events_.Take();
        TakeLibraryCalls();
    }
}

TEST_F(KaraokeControllerTest, WithoutDevicesNothingHangsAndPlayStaysStopped) {
    factory_.withDevices = false;
    controller_->SetListener(&events_);
    controller_->Open();
    // Without devices Open completes at once, so IsReady is checked without polling.
    EXPECT_TRUE(controller_->IsReady()) << "the window must not wait for ever";
    controller_->Play();
    EXPECT_EQ(controller_->PlayerState(), KaraokePlayer::kStateStopped);
    EXPECT_EQ(controller_->GetPosition(), 0);
    // A start with no devices raises no events at all.
    EXPECT_TRUE(events_.Take().empty());
}

TEST_F(KaraokeControllerTest, ASourceThatCannotBeOpenedGivesDurationZeroAndReady) {
    factory_.resolveFails = true;
    controller_->SetListener(&events_);
    controller_->Open();
    EXPECT_TRUE(controller_->IsReady());
    EXPECT_EQ(controller_->GetDuration(), 0);
}

TEST_F(KaraokeControllerTest, DurationIsProbedAgainOnlyUntilTheFirstStart) {
    controller_->SetListener(&events_);
    OpenAndWaitReady();
    const int before = factory_.resolves.load();
    EXPECT_EQ(controller_->GetDuration(), kMusicBlocks * 16);
    EXPECT_EQ(controller_->GetDuration(), kMusicBlocks * 16);
    // Before any start each GetDuration resolves the source again, two calls adding two resolves.
    EXPECT_EQ(factory_.resolves.load(), before + 2);
    controller_->Play();
    const int started = factory_.resolves.load();
    // After Play the duration is held by the started player, so changing the fake's value and
    // calling again must not resolve anew.
    factory_.durationMs = 5;  // the file changed: a started player keeps its value
    EXPECT_EQ(controller_->GetDuration(), kMusicBlocks * 16);
    EXPECT_EQ(factory_.resolves.load(), started);
    controller_->Stop();
}

TEST_F(KaraokeControllerTest, VolumeRequestsAndTheirReadBack) {
    struct Case {
        VolumeRequest request;
        int result;
        int valueAfter;
    };
    VolumeRequest early{true, kVolumeMusic, 50};
    EXPECT_EQ(controller_->Volume(&early), -3) << "no player before a window";
    controller_->SetListener(&events_);
    // Each case gives the call's result and the value left in the request: a set of 101 is refused
    // with -1 and the value stays as sent, a get overwrites value with the stored level, channel 1
    // reads back 0, and a get on channel 7 returns 0 while leaving the 5 untouched.
    const Case cases[] = {
        {{true, 2, 101}, -1, 101}, {{true, 0, 100}, 0, 100}, {{false, 0, 0}, 0, 100},
        {{true, 0, 29}, 0, 29},    {{false, 0, 0}, 0, 29},   {{false, 7, 5}, 0, 5},
        {{true, 2, 64}, 0, 64},    {{false, 2, 0}, 0, 64},   {{false, 1, 9}, 0, 0},
    };
    for (Case c : cases) {
        EXPECT_EQ(controller_->Volume(&c.request), c.result);
        EXPECT_EQ(c.request.value, c.valueAfter);
    }
    // The next window's mixer starts with the levels the user chose.
    controller_->CloseSourceFiles();
    controller_->SetListener(&events_);
    VolumeRequest music{false, kVolumeMusic, 0};
    VolumeRequest replay{false, kVolumeReplay, 0};
    EXPECT_EQ(controller_->Volume(&music), 0);
    EXPECT_EQ(controller_->Volume(&replay), 0);
    EXPECT_EQ(music.value, 29);
    EXPECT_EQ(replay.value, 64);
}

TEST_F(KaraokeControllerTest, KeyStepsFollowTheTableAndANewWindowStartsAtZero) {
    struct Entry {
        int semitones;
        std::uint32_t ratio;
    };
    for (const Entry e :
         {Entry{-12, 0x8000}, Entry{-11, 34717}, Entry{0, 0x10000}, Entry{4, 0x1428A},
          Entry{11, 123716}, Entry{12, 0x20000}, Entry{13, 0x20000}, Entry{-40, 0x8000}}) {
        EXPECT_EQ(KeyRatio(e.semitones), e.ratio) << e.semitones;
    }
    // The inverse is in a different scale: 32768 at key 0 and half of that, 16384, an octave up.
    EXPECT_EQ(InverseKeyRatio(0), 32768u);
    EXPECT_EQ(InverseKeyRatio(12), 16384u);

    controller_->SetListener(&events_);
    EXPECT_EQ(controller_->KeyStep(), KaraokeController::kKeyStepZero);
    // Steps up until KeyUp refuses; the stop at 4 semitones is the upper limit checked next.
    while (controller_->KeyUp()) {
    }
    EXPECT_EQ(controller_->KeySemitones(), 4);
    EXPECT_FALSE(controller_->CanKeyUp());
    // Each key change reaches both the evaluation and the key shifter, as the step down to 3 also
    // shows.
    EXPECT_EQ(factory_.evaluation.key, 4);
    EXPECT_EQ(factory_.shifter.value, 4);
    EXPECT_TRUE(controller_->KeyDown());
    EXPECT_EQ(factory_.shifter.value, 3);

    controller_->CloseSourceFiles();
    controller_->SetListener(&events_);  // the next window
    EXPECT_EQ(controller_->KeySemitones(), 0);
    // A new window resets the key to 0 and passes that 0 to the evaluation and the shifter as
    // well.
    EXPECT_EQ(factory_.evaluation.key, 0) << "scored at the key that is shown";
    EXPECT_EQ(factory_.shifter.value, 0);

    context_->SetReplay(true);
    EXPECT_FALSE(controller_->KeyUp()) << "a replay has no key change";
    EXPECT_EQ(controller_->KeySemitones(), 0);
    context_->SetReplay(false);
}

TEST_F(KaraokeControllerTest, TheEffectButtonSwitchesEffectsLiveAndTheSourceInAReplay) {
    controller_->SetListener(&events_);
    EXPECT_TRUE(factory_.evaluation.effects);
    controller_->ToggleEffect();
    EXPECT_FALSE(factory_.evaluation.effects);
    controller_->ToggleEffect();
    EXPECT_TRUE(factory_.evaluation.effects);

    context_->SetReplay(true);
    // In a replay the button flips whether only the voice is played, in both the controller and
    // the player's mixer, rather than the live effects.
    controller_->ToggleEffect();
    EXPECT_TRUE(factory_.evaluation.effects) << "untouched in a replay";
    EXPECT_TRUE(controller_->ReplayVoiceOnly());
    EXPECT_TRUE(controller_->Player()->Mixer()->IsReplayVoiceOnly());
    controller_->ToggleEffect();
    EXPECT_FALSE(controller_->Player()->Mixer()->IsReplayVoiceOnly());
    context_->SetReplay(false);
}

TEST_F(KaraokeControllerTest, AReplayPlaysBothRecordingsWithoutCaptureOrRecording) {
    const auto vocal = tmp_ / "vocal.pcm";
    // The vocal recording gets the same block layout, block k holding k + 1.
    WriteMusic(vocal, kMusicBlocks);
    factory_.vocalFile = vocal;
    context_->SetReplay(true);
    context_->SetVocalPath(W(vocal));
    controller_->SetListener(&events_);
    OpenAndWaitReady();
    controller_->Play();
    // A replay starts no capture client, so only one start event arrives.
    EXPECT_EQ(events_.Take(), (std::vector<int>{1})) << "only the render client runs";
    ASSERT_TRUE(events_.WaitFor(kPlayerEventEndOfSong));
    controller_->Stop();
    EXPECT_EQ(factory_.capture->blocks.load(), 0);
    EXPECT_EQ(factory_.evaluation.starts, 0);
    // A replay writes no new mixed recording into the temp folder.
    EXPECT_FALSE(std::filesystem::exists(tmp_ / "KTV_Temp" / "Mixed.wav"));
    const auto heard = factory_.render->Heard();
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(kMusicBlocks));
    // Exactly one heard value per block, and the last equals 400 with no 1000 voice offset added,
    // so the replay ends on block 399.
    EXPECT_EQ(heard.back(), kMusicBlocks) << "the mixed recording, in order";
    context_->SetReplay(false);
}

}  // namespace
