// Proves that the entry points the capture and render threads call allocate
// nothing and touch no file while a performance runs. This test binary links
// the real-time probe, which counts, per thread, every allocation through
// operator new and every stdio file call.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/SoundMixer.h"
#include "karaoke/context/KaraokeContext.h"
#include "support/RealTimeProbe.h"

namespace {

using testing_support::RealTimeProbe;

TEST(RealTimeEntryPoints, CaptureAndRenderAllocateNothingAndTouchNoFile) {
    audiotest::TempFolder tmp;
    CKaraokeContext* context = GetKaraokeContext();
    ASSERT_NE(context, nullptr);
    context->SetReplay(false);
    context->SetBlockDuration(16);
    context->SetRecordFolder(tmp.Folder());

    // The counters must see what they are meant to see.
    {
        const std::string probe = (tmp.Path() / "probe").string();
        long allocations = 0;
        long fileCalls = 0;
        {
            RealTimeProbe counting;
            // Through a volatile pointer: an optimiser may drop a new and
            // delete pair it can see whole.
            int* volatile counted = new int(3);
            delete counted;
            std::FILE* f = std::fopen(probe.c_str(), "wb");
            std::fwrite("x", 1, 1, f);
            std::fclose(f);
            allocations = counting.Allocations();
            fileCalls = counting.FileCalls();
        }
        EXPECT_EQ(allocations, 1);
        EXPECT_EQ(fileCalls, 3);
    }

    platform::FakeClock clock(100);
    SoundMixer mixer(clock, nullptr);
    mixer.SetSourceFile(audiotest::OpenForMixer(audiotest::WriteStampedMusic(tmp.Path(), 400)),
                        false);
    ASSERT_EQ(mixer.Initialize(), kAudioOk);
    ASSERT_EQ(mixer.Start(), kAudioOk);

    const auto voice = audiotest::StampedBlock(3);
    std::vector<std::uint8_t> out(mixer.BlockLength());
    long allocations = 0;
    long fileCalls = 0;
    int silent = 0;
    for (int i = 0; i < 600; ++i) {  // past several refills, drops and the end of the music
        while (mixer.QueuedRecordingBlocks() > 50) {
            std::this_thread::yield();
        }
        std::uint32_t written = 0;
        {
            RealTimeProbe counting;
            mixer.OnCaptureBlock(voice.data(), 1000);  // uneven periods are staged
            mixer.OnCaptureBlock(voice.data() + 1000,
                                 static_cast<std::uint32_t>(voice.size()) - 1000);
            if (i % 7 == 0) {
                mixer.OnCaptureBlock(voice.data(), static_cast<std::uint32_t>(voice.size()));
            }
            mixer.Lock();
            mixer.FillRenderBlock(out.data(), &written);
            (void)mixer.GetPosition();
            allocations += counting.Allocations();
            fileCalls += counting.FileCalls();
        }
        silent += written == 0 ? 1 : 0;
        clock.Advance(i % 50 == 0 ? 300 : 16);  // now and then the voice is late
    }
    mixer.Stop();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(fileCalls, 0);
    EXPECT_GT(mixer.DroppedBlocks(), 0u) << "the drop path ran too";
    EXPECT_EQ(silent, 0);
}

}  // namespace
