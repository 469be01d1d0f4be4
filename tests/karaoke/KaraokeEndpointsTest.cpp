// The program's own engine end to end on virtual sound cards: the capture
// and render clients on the platform's endpoints, the decoder reading a
// real WAV backing track, the mixer, the recordings and the key shifter.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "audio/CWaveFileWriter.h"
#include "karaoke/KaraokeController.h"
#include "karaoke/KaraokePlayer.h"
#include "karaoke/context/KaraokeContext.h"
#include "platform/audio/AudioEndpoint.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/text/Utf.h"
#include "support/TempDir.h"

namespace {

// Converts a path through its UTF-8 string into the wide string the context and writer take.
std::wstring W(const std::filesystem::path& p) {
    return platform::FromUtf8(p.string());
}

// Collects listener events under a mutex; All returns a copy and clears nothing, so a test can
// check the whole sequence at the end.
class Events final : public IKaraokeControllerListener {
  public:
    void OnPlayerEvent(int event) override {
        std::lock_guard<std::mutex> guard(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }
    void OnPlayerNotify(int, int, int) override {}
    // Blocks for up to 60 s until the event has been recorded, returning false on timeout.
    bool WaitFor(int event) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
            return std::find(events_.begin(), events_.end(), event) != events_.end();
        });
    }
    std::vector<int> All() {
        std::lock_guard<std::mutex> guard(mutex_);
        return events_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> events_;
};

// Reads a WAV file by skipping its 46-byte header and taking the rest as 16-bit samples; a file of
// 46 bytes or fewer, including a header-only one, gives an empty vector.
std::vector<std::int16_t> ReadWavSamples(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples;
    if (bytes.size() > 46) {
        samples.resize((bytes.size() - 46) / 2);
        std::memcpy(samples.data(), bytes.data() + 46, samples.size() * 2);
    }
    return samples;
}

TEST(KaraokeEndpoints, ALivePerformanceOnVirtualCardsRecordsVoiceOverTheDecodedTrack) {
    const testing_support::TempDir dir;
    const std::filesystem::path tmp = dir.Path();

    // A 2-second backing track: every frame of block k carries k + 1.
    const auto track = tmp / "track.wav";
    // 125 blocks of 16 ms make the 2000 ms duration checked below.
    constexpr int kBlocks = 125;
    {
        CWaveFileWriter writer(WaveFormat{}, false);
        ASSERT_TRUE(writer.Open(W(track)));
        std::vector<std::int16_t> block(1536);
        for (int k = 0; k < kBlocks; ++k) {
            std::fill(block.begin(), block.end(), static_cast<std::int16_t>(k + 1));
            // PushBlock returns false when the writer cannot take the block yet, so the loop
            // yields and retries until it is accepted.
            while (!writer.PushBlock(reinterpret_cast<const std::uint8_t*>(block.data()))) {
                std::this_thread::yield();
            }
        }
        // The track must be closed, and its header written, before the decoder opens it.
        writer.Close();
    }

    auto microphone = std::make_shared<platform::VirtualAudioDevice>("microphone");
    // 96000 samples, one second of 48000 Hz stereo, all holding 1000, so every sample captured
    // from the microphone is 1000.
    microphone->SetCaptureSamples(std::vector<std::int16_t>(2 * 48000, 1000), true);
    auto speakers = std::make_shared<platform::VirtualAudioDevice>("speakers");
    using platform::AudioDirection;
    using platform::AudioEndpoint;
    // The virtual devices become the default endpoints, which is where the clients look for their
    // cards.
    AudioEndpoint::SetDefault(AudioDirection::Capture,
                              AudioEndpoint::Virtual(AudioDirection::Capture, microphone));
    AudioEndpoint::SetDefault(AudioDirection::Render,
                              AudioEndpoint::Virtual(AudioDirection::Render, speakers));
    SetKaraokeEngineFactory(nullptr);  // the program's own parts

    CKaraokeContext* context = GetKaraokeContext();
    ASSERT_NE(context, nullptr);
    context->SetReplay(false);
    context->SetBlockDuration(16);
    context->SetTempFolder(W(tmp / "KTV_Temp"));
    context->SetProgramFolder(W(tmp));
    context->SetMusicPath(W(track));

    Events events;
    {
        KaraokeController controller;
        controller.SetListener(&events);
        controller.Open();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!controller.IsReady() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(controller.IsReady());
        EXPECT_EQ(controller.GetDuration(), 2000);
        controller.Play();
        ASSERT_EQ(controller.PlayerState(), KaraokePlayer::kStatePlaying);
        ASSERT_TRUE(events.WaitFor(kPlayerEventEndOfSong)) << "the song ends by itself";
        controller.Stop();
        // Stop puts the position back to 0.
        EXPECT_EQ(controller.GetPosition(), 0);
        controller.CloseSources();
        controller.CloseSourceFiles();
    }
    // Two starts, the end of song, then two stops: one start and one stop per client.
    EXPECT_EQ(events.All(), (std::vector<int>{1, 1, 4, 3, 3}));

    const auto vocal = ReadWavSamples(tmp / "KTV_Temp" / "Vocal.wav");
    // Capture may deliver more than the track's length, so only a lower bound is required.
    ASSERT_GE(vocal.size(), static_cast<std::size_t>(kBlocks) * 1536);
    for (std::size_t i = 0; i < vocal.size(); ++i) {
        ASSERT_EQ(vocal[i], 1000) << "Vocal.wav holds the raw microphone, sample " << i;
    }
    // Mixed.wav: the voice over the music, which the key shifter delays by
    // exactly 2000 frames at key 0.
    const auto mixed = ReadWavSamples(tmp / "KTV_Temp" / "Mixed.wav");
    // The mixed recording has exactly one block per block of the track, 125 times 1536 samples.
    ASSERT_EQ(mixed.size(), static_cast<std::size_t>(kBlocks) * 1536);
    for (std::size_t frame = 0; frame < mixed.size() / 2; ++frame) {
        // During the first 2000 frames only the voice is heard; after that, frame 2000 + 768 n
        // carries music block n. For example frame 2767 gives 1001 and frame 2768 gives 1002.
        const int music = frame < 2000 ? 0 : static_cast<int>((frame - 2000) / 768) + 1;
        ASSERT_EQ(mixed[2 * frame], 1000 + music) << "frame " << frame;
        ASSERT_EQ(mixed[2 * frame + 1], 1000 + music) << "frame " << frame;
    }
    // 125 blocks of 768 frames, 96000 frames, at least went out to the speakers.
    EXPECT_GE(speakers->RenderedFrames(), static_cast<std::size_t>(kBlocks) * 768);

    // Resets the default endpoints so later tests do not inherit the virtual devices.
    AudioEndpoint::SetDefault(AudioDirection::Capture, nullptr);
    AudioEndpoint::SetDefault(AudioDirection::Render, nullptr);
}

// Fixture with 4 s of silent track and a microphone of constant 500, so the tests can watch device
// states and counters without checking audio content.
class VirtualCards : public ::testing::Test {
  protected:
    void SetUp() override {
        track_ = tmp_ / "track.wav";
        CWaveFileWriter writer(WaveFormat{}, false);
        ASSERT_TRUE(writer.Open(W(track_)));
        std::vector<std::uint8_t> block(3072, 0);
        // 250 blocks of 16 ms are 4 s, long enough that no test below reaches the end of song.
        for (int k = 0; k < 250; ++k) {  // 4 s of silence
            while (!writer.PushBlock(block.data())) {
                std::this_thread::yield();
            }
        }
        writer.Close();
        microphone_->SetCaptureSamples(std::vector<std::int16_t>(2 * 4800, 500), true);
        using platform::AudioDirection;
        using platform::AudioEndpoint;
        AudioEndpoint::SetDefault(AudioDirection::Capture,
                                  AudioEndpoint::Virtual(AudioDirection::Capture, microphone_));
        AudioEndpoint::SetDefault(AudioDirection::Render,
                                  AudioEndpoint::Virtual(AudioDirection::Render, speakers_));
        SetKaraokeEngineFactory(nullptr);
        CKaraokeContext* context = GetKaraokeContext();
        context->SetReplay(false);
        context->SetBlockDuration(16);
        context->SetTempFolder(W(tmp_ / "KTV_Temp"));
        context->SetProgramFolder(W(tmp_));
        context->SetMusicPath(W(track_));
    }
    void TearDown() override {
        platform::AudioEndpoint::SetDefault(platform::AudioDirection::Capture, nullptr);
        platform::AudioEndpoint::SetDefault(platform::AudioDirection::Render, nullptr);
    }
    void OpenReady(KaraokeController& controller) {
        controller.SetListener(&events_);
        controller.Open();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!controller.IsReady() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(controller.IsReady());
    }

    testing_support::TempDir dir_;
    // dir_ is declared first, so the directory exists before its path is taken.
    const std::filesystem::path tmp_ = dir_.Path();
    std::filesystem::path track_;
    std::shared_ptr<platform::VirtualAudioDevice> microphone_ =
        std::make_shared<platform::VirtualAudioDevice>("microphone");
    std::shared_ptr<platform::VirtualAudioDevice> speakers_ =
        std::make_shared<platform::VirtualAudioDevice>("speakers");
    Events events_;
};

TEST_F(VirtualCards, ARefusedFormatFailsThePlayAndLeavesNothingOpen) {
    struct Case {
        const char* name;
        bool refuseCapture;
        bool refuseRender;
    };
    // Each case makes one device refuse the format, reusing the fixture's devices for both cases.
    for (const Case c : {Case{"microphone", true, false}, Case{"speakers", false, true}}) {
        SCOPED_TRACE(c.name);
        microphone_->RefuseFormat(c.refuseCapture);
        speakers_->RefuseFormat(c.refuseRender);
        KaraokeController controller;
        OpenReady(controller);
        controller.Play();
        EXPECT_EQ(controller.PlayerState(), KaraokePlayer::kStateStopped);
        EXPECT_EQ(std::filesystem::file_size(tmp_ / "KTV_Temp" / "Mixed.wav"), 46u)
            << "the recording was closed with its header";
        // A failed start must leave neither device running, or the retry below could not take them
        // again.
        EXPECT_FALSE(microphone_->Running());
        EXPECT_FALSE(speakers_->Running());
        microphone_->RefuseFormat(false);
        speakers_->RefuseFormat(false);
        // Same controller, same devices: a failed start leaves it able to start again.
        controller.Play();  // the devices are free again
        EXPECT_EQ(controller.PlayerState(), KaraokePlayer::kStatePlaying);
        controller.Stop();
        controller.CloseSources();
        controller.CloseSourceFiles();
    }
}

TEST_F(VirtualCards, PauseGivesTheDevicesUpAndResumeOpensThemAgain) {
    KaraokeController controller;
    OpenReady(controller);
    controller.Play();
    ASSERT_EQ(controller.PlayerState(), KaraokePlayer::kStatePlaying);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // 320 ms is 20 blocks of real playback before pausing.
    while (controller.GetPosition() < 320 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    controller.Pause();
    EXPECT_EQ(controller.PlayerState(), KaraokePlayer::kStatePaused);
    EXPECT_FALSE(microphone_->Running());
    EXPECT_FALSE(speakers_->Running());
    const std::int64_t at = controller.GetPosition();
    EXPECT_GE(at, 320);
    controller.Resume();
    EXPECT_EQ(controller.PlayerState(), KaraokePlayer::kStatePlaying);
    // Two initialisations each, one for Play and one for Resume, so Pause really released the
    // devices.
    EXPECT_EQ(microphone_->Initializations(), 2u);
    EXPECT_EQ(speakers_->Initializations(), 2u);
    // Shares the 30 s deadline above; 160 ms more is 10 blocks past the paused position.
    while (controller.GetPosition() < at + 160 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(controller.GetPosition(), at + 160) << "the music goes on from where it paused";
    controller.Stop();
    // Each client raises start, pause, start and stop, so every event comes in pairs.
    EXPECT_EQ(events_.All(), (std::vector<int>{1, 1, 2, 2, 1, 1, 3, 3}));
    controller.CloseSources();
    controller.CloseSourceFiles();
}

// Pausing and stopping while the audio threads are moving periods: the
// streams stop only after their threads have ended (ThreadSanitizer sees
// any overlap), and every cycle gives the cards up and takes them again.
TEST_F(VirtualCards, QuickPausesAndAStopWhileTheCardsRunEndCleanly) {
    KaraokeController controller;
    OpenReady(controller);
    controller.Play();
    ASSERT_EQ(controller.PlayerState(), KaraokePlayer::kStatePlaying);
    constexpr int kCycles = 8;
    // One 60 s deadline covers all the cycles together.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        const std::int64_t from = controller.GetPosition();
        // Waiting for 32 ms, two blocks, of progress makes sure the audio threads are moving
        // periods when Pause arrives.
        while (controller.GetPosition() < from + 32 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        controller.Pause();
        ASSERT_EQ(controller.PlayerState(), KaraokePlayer::kStatePaused) << "cycle " << cycle;
        EXPECT_FALSE(speakers_->Running());
        controller.Resume();
        ASSERT_EQ(controller.PlayerState(), KaraokePlayer::kStatePlaying) << "cycle " << cycle;
    }
    // Lets the last resume run a little before the stop, so the stop also meets running threads.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    controller.Stop();
    EXPECT_FALSE(microphone_->Running());
    EXPECT_FALSE(speakers_->Running());
    // One initialisation for Play and one for each Resume: 1 + 8 = 9.
    EXPECT_EQ(speakers_->Initializations(), 1u + kCycles);
    EXPECT_EQ(microphone_->Initializations(), 1u + kCycles);
    controller.CloseSources();
    controller.CloseSourceFiles();
}

}  // namespace
