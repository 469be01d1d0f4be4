/*
 * Runs one scored performance from start to saved files. Start copies the melody, sizes the live
 * buffers and fills each timeline item's reference pitch before the engine is initialised.
 * ProcessBlock then runs the engine once per audio block, keeps the block time in step with the
 * clock, and writes the sung pitch, expression events and smoothed volume into those buffers.
 * SaveResults lets the engine write its three files, then writes the three live files from the
 * same buffers. The views read through accessors that take storageMutex_, so Start cannot reset a
 * buffer while one is being read, and every count is stored only after its item is written.
 */
#include "evaluation/ScoreEngine.h"

#include <algorithm>
#include <new>
#include <vector>

#include "dsp/PitchShifter.h"
#include "evaluation/EngineFunctions.h"
#include "evaluation/PitchCode.h"

using evaluation::kNoPitch;

ScoreEngine::ScoreEngine() = default;
ScoreEngine::~ScoreEngine() = default;

// The path is ignored. With no clock the duration passed is 0, so the other Start falls back to
// the time of the last melody entry.
bool ScoreEngine::Start(std::wstring_view) {
    CMelody& melody = melody_ != nullptr ? *melody_ : GetMelody();
    const std::vector<MelodyEntry>& entries = melody.ShiftedEntries();
    std::int64_t duration = clock_ != nullptr ? clock_->DurationMs() : 0;
    return Start(entries.data(), static_cast<int>(entries.size()), duration);
}

bool ScoreEngine::Start(const MelodyEntry* melody, int count, std::int64_t durationMs,
                        int sampleRate, int channels) {
    // Held for the whole start, so a view reading through TimelineAt, EventAt or VolumeAt waits
    // until the buffers are either cleared or rebuilt.
    std::lock_guard<std::mutex> guard(storageMutex_);
    // The previous performance's live data goes first, whatever happens
    // next: a failed start must not leave the last song on show.
    timelineCount_.store(0, std::memory_order_release);
    eventCount_.store(0, std::memory_order_release);
    volumeCount_.store(0, std::memory_order_release);
    currentIndex_.store(-1, std::memory_order_release);
    currentTime_.store(0, std::memory_order_relaxed);
    blocks_.store(0, std::memory_order_relaxed);
    durationMs_ = 0;
    // Released before the melody copy is freed, because Init was given a pointer into that copy.
    engine_.Release();
    melodyCopy_.reset();
    melodyCount_ = 0;
    if (melody == nullptr || count <= 0) {
        return false;
    }
    // The nothrow form returns null instead of throwing when the allocation fails.
    melodyCopy_.reset(new (std::nothrow) MelodyEntry[count]);
    if (melodyCopy_ == nullptr) {
        return false;
    }
    std::copy(melody, melody + count, melodyCopy_.get());
    melodyCount_ = count;

    const int lastMs = evaluation::MelodyTime(melody[count - 1]);
    if (durationMs <= 0) {
        durationMs = lastMs;
    }
    durationMs_ = durationMs;
    // Rounds up to whole blocks: a 1000 ms song with 16 ms blocks gives (1000 + 15) / 16 = 63
    // items.
    const int items =
        static_cast<int>((durationMs + evaluation::kBlockMs - 1) / evaluation::kBlockMs);
    const int capacity = std::max(items, evaluation::FrameTableRows(lastMs)) + 256;
    try {
        // Buffers only grow, so a later, shorter song reuses the larger storage of an earlier one.
        if (items > timelineCapacity_) {
            timelineTimes_.reset(new int[items]);
            timelineReference_.reset(new int[items]);
            timelineSung_.reset(new std::atomic<int>[items]);
            timelineCapacity_ = items;
        }
        if (capacity > itemCapacity_) {
            events_.reset(new evaluation::EventItem[capacity]);
            volume_.reset(new evaluation::VolumePoint[capacity]);
            itemCapacity_ = capacity;
        }
    } catch (const std::bad_alloc&) {
        // After a failed allocation every buffer is dropped and both capacities are zeroed, so the
        // next Start allocates again from nothing.
        timelineCapacity_ = itemCapacity_ = 0;
        timelineTimes_.reset();
        timelineReference_.reset();
        timelineSung_.reset();
        events_.reset();
        volume_.reset();
        melodyCopy_.reset();
        melodyCount_ = 0;
        return false;
    }
    // Reference of item t: the first entry i with t_i - 16 <= t < t_(i+1) - 16.
    int entry = 0;
    const int first = evaluation::MelodyTime(melody[0]);
    for (int k = 0; k < items; ++k) {
        const int t = k * evaluation::kBlockMs;
        // Entries at 1000 and 1500 ms move to the second entry at t = 1488, since 1488 >= 1500 -
        // 16.
        while (entry + 1 < count && t >= evaluation::MelodyTime(melody[entry + 1]) - 16) {
            ++entry;
        }
        int reference = kNoPitch;
        // The last entry never gives a reference; it only marks where the one before it ends.
        // Items before the first entry's own time get none.
        if (t >= first && entry + 1 < count && evaluation::MelodyTime(melody[entry]) - 16 <= t) {
            reference = evaluation::MelodyPitch(melody[entry]);
        }
        timelineTimes_[k] = t;
        timelineReference_[k] = reference;
        timelineSung_[k].store(kNoPitch, std::memory_order_relaxed);
    }
    // Published only after every cell is filled. This pairs with the acquire load in
    // TimelineCount.
    timelineCount_.store(items, std::memory_order_release);

    // Set before Init, so effect switches changed between performances take effect.
    engine_.SetEffects(echoOn_.load(), reverbOn_.load());
    if (engine_.Init(melodyCopy_.get(), count, sampleRate, channels) != evaluation::kEvalOk) {
        melodyCopy_.reset();
        melodyCount_ = 0;
        return false;
    }
    return true;
}

void ScoreEngine::ProcessBlock(const short* input, short* output, int frames, short* output2) {
    // An unscored block (engine not started, or a block of the wrong size)
    // leaves the voice as it came and these values as they are: the timeline
    // and the volume track still move with the song.
    int live = kNoPitch;
    unsigned event = evaluation::kEventNone;
    int level = 0;
    // A return of 0 means the engine processed the block, and only such blocks are counted.
    if (engine_.ProcessBlock(input, output, frames, live, event, level, output2) == 0) {
        blocks_.fetch_add(1, std::memory_order_relaxed);
    }
    int now = currentTime_.load(std::memory_order_relaxed);
    if (clock_ != nullptr) {
        const std::int64_t position = clock_->PositionMs();
        // The block time catches up with the playback position in whole blocks and never goes
        // back. At now = 160 and a position of 200 it becomes 208. Without a clock it advances one
        // block per call, set at the end of this method.
        while (position > now) {
            now += evaluation::kBlockMs;
        }
    }
    const int index = now / evaluation::kBlockMs;
    // Past the last item no cell is written, but CurrentIndex still moves on.
    if (index >= 0 && index < timelineCount_.load(std::memory_order_relaxed)) {
        timelineSung_[index].store(live, std::memory_order_relaxed);
    }
    currentIndex_.store(index, std::memory_order_release);
    if (event == evaluation::kEventUpPortamento || event == evaluation::kEventDownPortamento ||
        event == evaluation::kEventVibrato) {
        // Events are stamped kEventDelayMs earlier, unless the song has not yet passed that delay.
        AppendEvent(now > evaluation::kEventDelayMs ? now - evaluation::kEventDelayMs : now,
                    static_cast<int>(event));
    }
    // Stored before AppendVolume, because AppendVolume stamps its point with currentTime_. The
    // next line then moves the time on for the following block.
    currentTime_.store(now, std::memory_order_relaxed);
    AppendVolume(level);
    currentTime_.store(now + evaluation::kBlockMs, std::memory_order_relaxed);
}

void ScoreEngine::AppendEvent(int timeMs, int type) {
    const int n = eventCount_.load(std::memory_order_relaxed);
    // A full buffer drops the event silently. The count is stored after the item, so a reader
    // never sees an item that is only half written.
    if (n >= itemCapacity_) {
        return;
    }
    events_[n] = evaluation::EventItem{timeMs, type};
    eventCount_.store(n + 1, std::memory_order_release);
}

void ScoreEngine::AppendVolume(int level) {
    const int n = volumeCount_.load(std::memory_order_relaxed);
    if (n >= itemCapacity_) {
        return;
    }
    int v = level;
    // Stored points are already smoothed, so each average also feeds on earlier ones. With n = 7,
    // a level of 100 and points 2 to 5 at 50 each: (100 + 200) / 5 = 60. The newest stored point,
    // n - 1, is not part of the sum.
    if (n >= 5) {
        // The level with the 2nd to 5th newest values, summed as integers.
        int sum = level;
        for (int back = 2; back <= 5; ++back) {
            sum = static_cast<int>(static_cast<float>(sum) + volume_[n - back].level);
        }
        v = sum / 5;
    }
    volume_[n] = evaluation::VolumePoint{currentTime_.load(std::memory_order_relaxed),
                                         static_cast<float>(v)};
    volumeCount_.store(n + 1, std::memory_order_release);
}

bool ScoreEngine::ReachedSongEnd() {
    // durationMs_ is set only by a Start that got a melody, so without one the song never counts
    // as ended.
    if (durationMs_ <= 0) {
        return false;
    }
    const std::int64_t position = clock_ != nullptr ? clock_->PositionMs() : 0;
    // Taking the larger of the two means either the clock or the block time reaching the duration
    // is enough.
    return std::max<std::int64_t>(position, currentTime_.load(std::memory_order_relaxed)) >=
           durationMs_;
}

bool ScoreEngine::SaveResults(std::wstring_view folder) {
    // A performance that ran to the song's end scores the phrase the song
    // ended in; one stopped earlier leaves its open phrase unscored.
    if (ReachedSongEnd()) {
        engine_.ScoreOpenPhrase();
    }
    std::wstring base(folder);
    // An empty folder leaves bare file names.
    if (!base.empty() && base.back() != L'/') {
        base += L'/';
    }
    const int finished =
        engine_.Finish(base + evaluation::kPitchDataFile, base + evaluation::kScoreFile,
                       base + evaluation::kFeatureTrackFile);
    // Freed whatever Finish returned, so MelodyCount is 0 afterwards.
    melodyCopy_.reset();
    melodyCount_ = 0;
    if (finished != evaluation::kEvalOk) {
        return false;
    }
    const int items = TimelineCount();
    std::vector<evaluation::LivePitchPoint> timeline(static_cast<std::size_t>(items));
    for (int k = 0; k < items; ++k) {
        timeline[k] = evaluation::LivePitchPoint{timelineTimes_[k],
                                                 timelineSung_[k].load(std::memory_order_relaxed)};
    }
    bool ok = evaluation::WriteScoreFile(
        base + evaluation::kPitchData2File,
        evaluation::PitchData2Text(timeline.data(), static_cast<int>(timeline.size())));
    // The write is on the left of &&, so each file is still written after an earlier one failed.
    ok = evaluation::WriteScoreFile(base + evaluation::kVolumeDataFile,
                                    evaluation::VolumeDataText(volume_.get(), VolumeCount())) &&
         ok;
    ok = evaluation::WriteScoreFile(base + evaluation::kMaxFeatureCountFile,
                                    evaluation::MaxFeatureCountText(EventCount())) &&
         ok;
    return ok;
}

void ScoreEngine::SetKey(int semitones) {
    // The key is clamped to plus or minus kMaxKey, stored for ApplyKey and also handed to the
    // melody.
    semitones = std::clamp(semitones, -CMelody::kMaxKey, CMelody::kMaxKey);
    key_.store(semitones);
    CMelody& melody = melody_ != nullptr ? *melody_ : GetMelody();
    melody.SetKey(semitones);
}

void ScoreEngine::ApplyKey() {
    ::ApplyKey(key_.load());
}

void ScoreEngine::SetEchoOn(bool on) {
    echoOn_.store(on);
    // Pushed to the engine at once and read again by the next Start.
    engine_.SetEffects(echoOn_.load(), reverbOn_.load());
}

void ScoreEngine::SetReverbOn(bool on) {
    reverbOn_.store(on);
    engine_.SetEffects(echoOn_.load(), reverbOn_.load());
}

evaluation::TimelineItem ScoreEngine::TimelineAt(int i) const {
    std::lock_guard<std::mutex> guard(storageMutex_);
    // An index outside the published count gives a default item, whose pitches are kNoPitch.
    if (i < 0 || i >= timelineCount_.load(std::memory_order_acquire)) {
        return {};
    }
    return {timelineTimes_[i], timelineReference_[i],
            timelineSung_[i].load(std::memory_order_relaxed)};
}

evaluation::EventItem ScoreEngine::EventAt(int i) const {
    std::lock_guard<std::mutex> guard(storageMutex_);
    if (i < 0 || i >= eventCount_.load(std::memory_order_acquire)) {
        return {};
    }
    return events_[i];
}

evaluation::VolumePoint ScoreEngine::VolumeAt(int i) const {
    std::lock_guard<std::mutex> guard(storageMutex_);
    if (i < 0 || i >= volumeCount_.load(std::memory_order_acquire)) {
        return {};
    }
    return volume_[i];
}

float ScoreEngine::NewestVolume() const {
    const int n = VolumeCount();
    // Reads the count first and the item second, each call taking the lock on its own.
    return n > 0 ? VolumeAt(n - 1).level : 0.0f;
}
