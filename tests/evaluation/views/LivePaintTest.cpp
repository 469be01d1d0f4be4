// The live pitch graph painted without pause on the user-interface thread
// while a performance runs on virtual sound cards: the capture thread feeds
// the process-wide score engine, which appends to the lists the graph reads.
// Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <thread>
#include <vector>

#include "ViewFixtures.h"
#include "audio/AudioClients.h"
#include "audio/CWaveFileWriter.h"
#include "evaluation/EngineFunctions.h"
#include "evaluation/Melody.h"
#include "evaluation/ScoreEngine.h"
#include "evaluation/views/LivePitchGraphData.h"
#include "evaluation/views/ResultAreaView.h"
#include "karaoke/KaraokeController.h"
#include "karaoke/KaraokePlayer.h"
#include "karaoke/context/KaraokeContext.h"
#include "platform/audio/AudioEndpoint.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/text/Utf.h"
#include "support/TempDir.h"

namespace {

// The context and the wave writer take wide strings, so each path goes through UTF-8.
std::wstring W(const std::filesystem::path& p) {
    return platform::FromUtf8(p.string());
}

// Records that the song ended; the flag is atomic because the paint loop polls it while the
// controller reports player events.
class EndOfSong final : public IKaraokeControllerListener {
  public:
    void OnPlayerEvent(int event) override {
        if (event == kPlayerEventEndOfSong) {
            ended_.store(true);
        }
    }
    void OnPlayerNotify(int, int, int) override {}
    bool Ended() const { return ended_.load(); }

  private:
    std::atomic<bool> ended_{false};
};

// A quiet backing track of the given length.
void WriteTrack(const std::filesystem::path& path, int blocks) {
    CWaveFileWriter writer(WaveFormat{}, false);
    ASSERT_TRUE(writer.Open(W(path)));
    std::vector<std::int16_t> block(1536, 0);
    for (int k = 0; k < blocks; ++k) {
        // PushBlock returns false while it cannot take the block, so the loop yields and retries
        // until every block is written.
        while (!writer.PushBlock(reinterpret_cast<const std::uint8_t*>(block.data()))) {
            std::this_thread::yield();
        }
    }
    writer.Close();
}

// A singer on A4 with a wide vibrato, 48 kHz stereo.
std::vector<std::int16_t> Singer(double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * 48000);
    std::vector<std::int16_t> out(frames * 2);
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 48000;
        const double hz = 440 * std::pow(2.0, 0.6 * std::sin(2 * std::numbers::pi * 6 * t) / 12);
        phase += 2 * std::numbers::pi * hz / 48000;
        const double v = std::sin(phase) + std::sin(2 * phase) / 2 + std::sin(3 * phase) / 3;
        out[2 * i] = out[2 * i + 1] = static_cast<std::int16_t>(4000 * v);
    }
    return out;
}

TEST(LivePaint, TheGraphPaintsWhileThePerformanceRuns) {
    const testing_support::TempDir dir;
    const std::filesystem::path tmp = dir.Path();
    view_fixtures::WriteProgramFolder(tmp / "program");
    // At 48 kHz stereo, 1536 values per block are 16 ms, matching the block duration set below;
    // 190 blocks make 3.04 s.
    constexpr int kBlocks = 190;  // about 3 s
    WriteTrack(tmp / "track.wav", kBlocks);
    ASSERT_TRUE(
        GetMelody().LoadText(L"<00:00.20>a(A4)<00:01.20>b(X)<00:01.50>c(A4)<00:02.80>d(X)"));

    auto microphone = std::make_shared<platform::VirtualAudioDevice>("microphone");
    microphone->SetCaptureSamples(Singer(3.5), true);
    auto speakers = std::make_shared<platform::VirtualAudioDevice>("speakers");
    using platform::AudioDirection;
    using platform::AudioEndpoint;
    // The virtual devices must be the default endpoints before the controller opens, so capture
    // reads Singer's samples and playback goes nowhere real.
    AudioEndpoint::SetDefault(AudioDirection::Capture,
                              AudioEndpoint::Virtual(AudioDirection::Capture, microphone));
    AudioEndpoint::SetDefault(AudioDirection::Render,
                              AudioEndpoint::Virtual(AudioDirection::Render, speakers));
    SetKaraokeEngineFactory(nullptr);
    CKaraokeContext* context = GetKaraokeContext();
    ASSERT_NE(context, nullptr);
    // Live, not replay, so the score engine is fed from the capture thread while the graph paints.
    context->SetReplay(false);
    context->SetBlockDuration(16);
    context->SetTempFolder(W(tmp / "KTV_Temp"));
    context->SetProgramFolder(W(tmp));
    context->SetMusicPath(W(tmp / "track.wav"));

    ResultAreaView area;
    area.Setup(W(tmp / "program") + L"/", false, evaluation::views::ResultCaptions{});
    // Reads the same engine that the capture path appends to; it is declared outside the
    // controller's scope so it outlives every paint.
    const evaluation::views::LivePitchGraphData data(GetScoreEngine());
    area.Graph().SetData(&data);
    area.Graph().SetHighestCode(0);
    platform::Surface surface(1020, 588);
    int paints = 0;
    int sungItems = 0;
    {
        EndOfSong listener;
        KaraokeController controller;
        controller.SetListener(&listener);
        controller.Open();
        // Waits up to 30 s for the controller to become ready, polling every 2 ms.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!controller.IsReady() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(controller.IsReady());
        controller.Play();
        ASSERT_EQ(controller.PlayerState(), KaraokePlayer::kStatePlaying);
        const auto songDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Paints as fast as possible until the song ends or 60 s pass, each time at the
        // controller's current position. The graph thus reads the engine's lists while they grow,
        // which is what ThreadSanitizer checks.
        while (!listener.Ended() && std::chrono::steady_clock::now() < songDeadline) {
            const int position = static_cast<int>(controller.GetPosition());
            area.Graph().SetPosition(position);
            platform::Graphics g(surface);
            area.Paint(g, {0, 0, 1020, 588}, {position, true});
            ++paints;
        }
        EXPECT_TRUE(listener.Ended()) << "the song ends by itself";
        // What the last paints could see: sung codes on the timeline.
        for (int i = 0; i < data.TimelineCount(); ++i) {
            // An item counts as sung when its code is not the rest code.
            sungItems += data.TimelineAt(i).sung != evaluation::views::kRestCode;
        }
        // Teardown stops playback, closes the sources and their files, then detaches the listener
        // before it goes out of scope.
        controller.Stop();
        controller.CloseSources();
        controller.CloseSourceFiles();
        controller.SetListener(nullptr);
    }
    AudioEndpoint::SetDefault(AudioDirection::Capture, nullptr);
    AudioEndpoint::SetDefault(AudioDirection::Render, nullptr);
    // More than 10 paints and more than 50 sung items show that painting and singing overlapped.
    EXPECT_GT(paints, 10);
    EXPECT_GT(sungItems, 50) << "the singer was heard while the graph painted";
}

}  // namespace
