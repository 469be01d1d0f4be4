#pragma once
// ScoreEngine is the process-wide object the player and the karaoke window
// use: it copies the reference melody when a performance starts, runs the
// performance's CEvaluationEngine, keeps the live pitch timeline, the
// expression events and the volume track for the views, and writes the
// three live files at the end.
//
// Threads: Start, SaveResults and ApplyKey run on the thread that drives
// the player while capture is stopped; ProcessBlock on the capture thread
// (no allocation, no file, no lock). The views read the live data from the
// user-interface thread at any time: the storage is allocated by Start and
// never moves while a performance runs; counts are published with release
// stores and every timeline cell is an atomic.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "evaluation/CEvaluationEngine.h"
#include "evaluation/EngineConstants.h"
#include "evaluation/EngineFunctions.h"
#include "evaluation/IPerformanceClock.h"
#include "evaluation/Melody.h"
#include "evaluation/MelodyEntry.h"
#include "evaluation/ScoreFiles.h"

namespace evaluation {

struct TimelineItem {
    int timeMs = 0;
    int reference = kNoPitch;
    int sung = kNoPitch;
};
struct EventItem {
    int timeMs = 0;
    int type = 0;  // 1 up portamento, 2 down portamento, 3 vibrato
};

}  // namespace evaluation

class ScoreEngine {
  public:
    ScoreEngine();
    ~ScoreEngine();
    ScoreEngine(const ScoreEngine&) = delete;
    ScoreEngine& operator=(const ScoreEngine&) = delete;

    // Not owned; set before Start. Without one the song lasts as long as
    // the melody and the position is never ahead of the blocks.
    void SetClock(IPerformanceClock* clock) { clock_ = clock; }
    // The melody a performance copies (not owned). Null: GetMelody().
    void SetMelody(CMelody* melody) { melody_ = melody; }

    // Clears the previous performance's live data, then copies the shifted
    // melody, builds the timeline and starts the engine (48000 Hz stereo).
    // False on an empty melody or an engine failure; the performance then
    // runs unscored and ProcessBlock only copies the voice.
    bool Start(std::wstring_view path = {});
    bool Start(const MelodyEntry* melody, int count, std::int64_t durationMs,
               int sampleRate = 48000, int channels = 2);
    // Capture thread: one 16 ms block.
    void ProcessBlock(const short* input, short* output, int frames, short* output2);
    // Writes the six files into folder; false when the engine was not
    // started or a file could not be written (the three live files are only
    // written after the other three succeeded).
    bool SaveResults(std::wstring_view folder);

    // Key in semitones (-12 .. 12): stored here, transposes the melody of
    // the next Start (through CMelody) and is what ApplyKey gives the key
    // shifter.
    void SetKey(int semitones);
    int Key() const { return key_.load(); }
    // Switches the music's key shifter on with the stored key.
    void ApplyKey();
    void SetEchoOn(bool on);
    void SetReverbOn(bool on);
    bool EchoOn() const { return echoOn_.load(); }
    bool ReverbOn() const { return reverbOn_.load(); }

    // Views: counts are published after the item is complete.
    int TimelineCount() const { return timelineCount_.load(std::memory_order_acquire); }
    evaluation::TimelineItem TimelineAt(int i) const;
    int CurrentIndex() const { return currentIndex_.load(std::memory_order_acquire); }
    int EventCount() const { return eventCount_.load(std::memory_order_acquire); }
    evaluation::EventItem EventAt(int i) const;
    int VolumeCount() const { return volumeCount_.load(std::memory_order_acquire); }
    evaluation::VolumePoint VolumeAt(int i) const;
    // The newest volume value, 0 before the first block.
    float NewestVolume() const;
    int CurrentTimeMs() const { return currentTime_.load(std::memory_order_relaxed); }
    std::uint64_t BlocksProcessed() const { return blocks_.load(std::memory_order_relaxed); }

    const CEvaluationEngine& Engine() const { return engine_; }
    CEvaluationEngine& MutableEngine() { return engine_; }
    // The melody copy of the running performance (empty after SaveResults).
    int MelodyCount() const { return melodyCount_; }

  private:
    // Whether the song's position reached its duration.
    bool ReachedSongEnd();
    void AppendEvent(int timeMs, int type);
    void AppendVolume(int level);

    CEvaluationEngine engine_;
    IPerformanceClock* clock_ = nullptr;
    CMelody* melody_ = nullptr;
    std::unique_ptr<MelodyEntry[]> melodyCopy_;
    int melodyCount_ = 0;
    std::int64_t durationMs_ = 0;  // of the running performance's song

    // Live data: allocated by Start while no block runs.
    std::unique_ptr<int[]> timelineTimes_;
    std::unique_ptr<int[]> timelineReference_;
    std::unique_ptr<std::atomic<int>[]> timelineSung_;
    int timelineCapacity_ = 0;
    std::atomic<int> timelineCount_{0};
    std::unique_ptr<evaluation::EventItem[]> events_;
    std::unique_ptr<evaluation::VolumePoint[]> volume_;
    int itemCapacity_ = 0;
    std::atomic<int> eventCount_{0};
    std::atomic<int> volumeCount_{0};
    std::atomic<int> currentIndex_{-1};
    std::atomic<int> currentTime_{0};
    std::atomic<std::uint64_t> blocks_{0};
    mutable std::mutex storageMutex_;  // Start against readers, never the capture thread

    std::atomic<int> key_{0};
    std::atomic<bool> echoOn_{true};
    std::atomic<bool> reverbOn_{true};
};
