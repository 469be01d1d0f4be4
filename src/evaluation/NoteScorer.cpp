/*
 * Scores a performance note by note, one phrase at a time. The constructor copies the melody's
 * times and pitches, splits it into phrases at long enough rests, sizes per-frame buffers to the
 * longest phrase plus the alignment search span, marks note starts and ends in the frame table,
 * and opens the first phrase's window. Feed stores one frame per hop record while a window is
 * open. When the window closes, Feed aligns the stored frames with the phrase's notes (lag and
 * octave) and scores each note into noteScores and the table. PitchScore, MeanOffset and Stability
 * summarise the scored phrases.
 */
#include "evaluation/NoteScorer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include "evaluation/ScoreFunctions.h"
#include "evaluation/ScoringExports.h"

using evaluation::FrameRow;
using evaluation::HopRecord;
using evaluation::kNoPitch;
using evaluation::PhraseRecord;
using evaluation::SaturatePitchCode;

namespace {

// Voicing above which a frame takes part in alignment, onset choice and the note's mean pitch.
constexpr float kVoiced = 0.8f;
// Lower voicing that is enough to keep a stable run going.
constexpr float kSustained = 0.5f;
constexpr int kStableSpan = 8;  // quarter tones around the onset frame
// Frames left out of the reference track at each end of a note.
constexpr int kEdgeFrames = 3;
// Share of the compared frames that must be voiced for a lag to count.
constexpr float kAcceptShare = 0.2f;
// Alignment error under which a phrase keeps its own lag and locks alignment.
constexpr float kLockError = 8.0f;
// Error limit and total phrase duration needed before the octave offset is learned.
constexpr float kLearnError = 10.0f;
constexpr int kLearnMs = 10000;
// A run shorter than this, on a note of at least kLongNote frames, is penalised.
constexpr int kShortRun = 6;
constexpr int kLongNote = 20;

// Rounds a quarter-tone offset to the nearest multiple of 48 (one octave), with halves away from
// zero: 23 gives 0, 24 gives 48, -30 gives -48.
int RoundToOctave(int x) {
    return x >= 0 ? (x + 24) / 48 * 48 : (x - 24) / 48 * 48;
}

// Ceiling of a / b for positive b; a / b truncates toward zero, which is already the ceiling for
// negative a. CeilDiv(17, 16) = 2, CeilDiv(16, 16) = 1, CeilDiv(-5, 16) = 0.
int CeilDiv(int a, int b) {
    return a >= 0 ? (a + b - 1) / b : a / b;
}

}  // namespace

// Missing inputs, a hop under 1 ms (NaN included) or a failed allocation leave usable_ false, and
// then Feed and ScoreOpenPhrase do nothing. A null table makes rowCount_ 0.
CNoteScorer::CNoteScorer(const MelodyEntry* entries, int count, float hopMs, float searchSpanMs,
                         float* noteScores, FrameRow* rows, int rowCount)
    : noteScores_(noteScores), rows_(rows), rowCount_(rows != nullptr ? rowCount : 0) {
    // Runs before any check, so it runs even for a scorer that ends up unusable.
    evaluation::ResetScoreFunction();
    if (entries == nullptr || count <= 0 || !(hopMs >= 1.0f) || noteScores == nullptr) {
        return;
    }
    try {
        hopMs_ = hopMs;
        hop_ = static_cast<int>(hopMs);
        // Search span in hops, rounded: 300 ms at 16 ms gives 18.75 + 0.5, truncated to 19.
        search_ = static_cast<int>(searchSpanMs / hopMs + 0.5f);
        count_ = count;
        times_.resize(count);
        pitches_.resize(count);
        for (int j = 0; j < count; ++j) {
            times_[j] = evaluation::MelodyTime(entries[j]);
            pitches_[j] = evaluation::MelodyPitch(entries[j]);
        }
        // Pitch range of the notes, from the first entry to the one before
        // the closing rest.
        bool any = false;
        // With no notes at all, lowest_ and highest_ keep their initial values.
        for (int j = 0; j + 1 < count; ++j) {
            if (Rest(j)) {
                continue;
            }
            lowest_ = any ? std::min(lowest_, Pitch(j)) : Pitch(j);
            highest_ = any ? std::max(highest_, Pitch(j)) : Pitch(j);
            any = true;
        }
        Segment();
        // The buffer holds the longest phrase and the alignment's search
        // span: a window running on into a long break is cut to it.
        int longest = 0;
        for (int p = 0; p < static_cast<int>(phrases_.size()); ++p) {
            longest = std::max(longest, PhraseDuration(p));
        }
        // A longest phrase of 10000 ms at 16 ms hops with a search of 19 gives 19 + 1 + 625 = 645
        // frames.
        capacity_ = search_ + 1 + static_cast<int>(longest / hopMs_);
        voicing_.assign(capacity_, 0.0f);
        level_.assign(capacity_, 0.0f);
        pitch_.assign(capacity_, 0);
        reference_.assign(capacity_, 0);
        difference_.assign(capacity_, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    MarkRows();
    usable_ = true;
    done_ = phrases_.empty();
    // With no phrases (rests only), the scorer is usable but done from the start, so Feed stores
    // nothing and PitchScore is 0.
    if (!done_) {
        OpenWindow(0);
    }
}

void CNoteScorer::AddPhrase(int first, int count, int flag) {
    PhraseRecord ph;
    ph.firstEntry = first;
    ph.entryCount = count;
    ph.splitFlag = flag;
    phrases_.push_back(ph);
}

// Closes a phrase at a rest k followed by a note, when the rest lasts at least kMinBreakMs and the
// phrase so far (from its first note t0 to the rest) is longer than kMinPhraseMs. The phrase
// covers entries start to k - 1, and the rest ends it. The flag holds the number of rests longer
// than a hop since the phrase began; a cut piece gets 0 or -1, and the final piece, or a last
// phrase reaching the melody's end, gets 1.
void CNoteScorer::Segment() {
    int start = 0;
    while (start < count_ && Rest(start)) {
        ++start;
    }
    if (start >= count_) {
        return;  // rests only: nothing to score
    }
    int t0 = Time(start);
    int splits = 0;
    for (int k = start; k + 1 < count_; ++k) {
        if (!Rest(k) || Rest(k + 1)) {
            continue;
        }
        const int rest = Time(k + 1) - Time(k);
        if (rest > hop_) {
            ++splits;
        }
        // A short rest or a short phrase so far does not break: the phrase runs on and t0 stays.
        if (rest < kMinBreakMs || Time(k) - t0 <= kMinPhraseMs) {
            continue;
        }
        const int length = Time(k) - t0;
        // A length of 2.5 times kMaxPhraseMs gives 3 pieces with target length / 3. A piece closes
        // at the first entry more than target after its start, and gets -1 when that gap itself
        // exceeds kMaxPhraseMs.
        if (length > kMaxPhraseMs) {
            // Cut into pieces of about equal duration; the remainder up to
            // the break is the last piece.
            const int pieces = (length + kMaxPhraseMs - 1) / kMaxPhraseMs;
            const int target = length / pieces;
            int pieceStart = start;
            for (int e = start + 1; e < k; ++e) {
                const int distance = Time(e) - Time(pieceStart);
                if (distance > target) {
                    AddPhrase(pieceStart, e - pieceStart, distance > kMaxPhraseMs ? -1 : 0);
                    pieceStart = e;
                }
            }
            AddPhrase(pieceStart, k - pieceStart, 1);
        } else {
            AddPhrase(start, k - start, splits);
        }
        start = k + 1;
        t0 = Time(start);
        splits = 0;
    }
    // The last phrase takes at most 10 s of entries; later ones are never
    // scored.
    int n = 0;
    // start is below count_ here, so the last phrase holds at least one entry.
    while (start + n < count_ && Time(start + n) - t0 <= kMaxPhraseMs) {
        ++n;
    }
    AddPhrase(start, n, start + n == count_ ? 1 : 0);
}

// Out-of-range indices give 0 rather than reading phrases_.
int CNoteScorer::PhraseStart(int p) const {
    if (p < 0 || p >= static_cast<int>(phrases_.size())) {
        return 0;
    }
    return Time(phrases_[p].firstEntry);
}

// A phrase ends where the next begins, so its window also covers the break after it; the last
// phrase ends at the melody's last entry.
int CNoteScorer::PhraseEnd(int p) const {
    if (p < 0 || p >= static_cast<int>(phrases_.size())) {
        return 0;
    }
    if (p + 1 < static_cast<int>(phrases_.size())) {
        return Time(phrases_[p + 1].firstEntry);
    }
    return Time(count_ - 1);
}

int CNoteScorer::PhraseDuration(int p) const {
    // From the phrase's first entry to the entry that ends it (the rest of
    // its break, the next piece's first entry, or the closing rest); the last
    // phrase lasts at most kMaxPhraseMs.
    const PhraseRecord& ph = phrases_[p];
    // The min keeps a phrase that runs to the melody's end from reading past the last entry.
    const int end = std::min(ph.firstEntry + ph.entryCount, count_ - 1);
    const int duration = Time(end) - Time(ph.firstEntry);
    const bool last = p + 1 == static_cast<int>(phrases_.size());
    return last ? std::min(duration, kMaxPhraseMs) : duration;
}

// Note j spans rows CeilDiv(Time(j), hop) to CeilDiv(Time(j + 1), hop) - 1. A note from 100 to 500
// ms at 16 ms marks row 7 as its start and row 31 as its end. When both fall on one row, the end
// mark wins. The walk stops at the first note whose end row is past the table.
void CNoteScorer::MarkRows() {
    if (rows_ == nullptr) {
        return;
    }
    for (int j = 0; j + 1 < count_; ++j) {
        if (Rest(j)) {
            continue;
        }
        const int startRow = CeilDiv(Time(j), hop_);
        const int endRow = CeilDiv(Time(j + 1), hop_) - 1;
        if (endRow >= rowCount_) {
            break;
        }
        if (startRow >= 0 && startRow < rowCount_) {
            rows_[startRow].mark = evaluation::kNoteStart;
        }
        if (endRow >= 0) {
            rows_[endRow].mark = evaluation::kNoteEnd;
        }
    }
}

// A window longer than the buffers hold (capacity_ hops) is cut at its end. Resetting frames_
// discards the frames stored for the previous phrase.
void CNoteScorer::OpenWindow(int p) {
    current_ = p;
    windowStart_ = PhraseStart(p);
    windowEnd_ = PhraseEnd(p);
    const int limit = static_cast<int>(capacity_ * hopMs_);
    if (windowEnd_ - windowStart_ > limit) {
        windowEnd_ = windowStart_ + limit;
    }
    frames_ = 0;
}

// Frames beyond capacity are dropped; the pitch is kept as the rounded code narrowed to 8 bits.
void CNoteScorer::Store(const HopRecord& r) {
    if (frames_ >= capacity_) {
        return;
    }
    voicing_[frames_] = r.voicing;
    level_[frames_] = r.level;
    pitch_[frames_] = static_cast<std::int8_t>(evaluation::RoundedPitchCode(r.hz));
    ++frames_;
}

// Each record advances elapsed time by one hop, and records up to the window's start are skipped.
// The record that reaches the window's end is not stored in that phrase. It scores the phrase,
// opens the next window, and is stored there if that window has already begun. With windows 1000
// to 3000 and 3000 onward at 16 ms, the record at 2992 ends the first phrase's frames, and the
// record at 3008 scores it and becomes the next phrase's first frame.
void CNoteScorer::Feed(const HopRecord* records, int n) {
    if (!usable_ || records == nullptr) {
        return;
    }
    for (int i = 0; i < n && !done_; ++i) {
        elapsed_ += hopMs_;
        if (elapsed_ <= windowStart_) {
            continue;
        }
        if (elapsed_ >= windowEnd_) {
            ScorePhrase(current_);
            if (current_ + 1 < static_cast<int>(phrases_.size())) {
                OpenWindow(current_ + 1);
                if (windowStart_ < elapsed_) {
                    Store(records[i]);
                }
            } else {
                done_ = true;
            }
            continue;
        }
        Store(records[i]);
    }
}

// Acts only once the open window has begun; the phrase is scored on the frames stored so far, and
// no later record is taken.
void CNoteScorer::ScoreOpenPhrase() {
    if (!usable_ || done_ || elapsed_ <= windowStart_) {
        return;
    }
    ScorePhrase(current_);
    done_ = true;
}

// Marking the phrase scored is what lets PitchScore count it.
void CNoteScorer::ScorePhrase(int p) {
    PhraseRecord& ph = phrases_[p];
    const int start = PhraseStart(p);
    Align(ph, start);
    ScoreNotes(ph, start);
    ph.scored = true;
}

// Builds the reference track in the phrase's own frame time, then tries each lag o below search_.
// Each sung frame o + i is compared with reference frame i wherever a note is set and the frame is
// voiced above kVoiced. The error is the mean absolute deviation of the differences from their
// mean, so a constant offset such as singing an octave away costs nothing. The lowest error wins,
// if more than kAcceptShare of the length was compared.
void CNoteScorer::Align(PhraseRecord& ph, int start) {
    const int f = frames_;
    // Reference track: each note without its first and last few frames.
    std::fill(reference_.begin(), reference_.begin() + f, static_cast<std::int16_t>(kNoPitch));
    int b = 0;
    for (int j = ph.firstEntry; j < ph.firstEntry + ph.entryCount; ++j) {
        int e = f;
        if (j + 1 < count_) {
            // The frame where entry j ends, rounded from the next entry's time and capped at the
            // stored frames; the max with b keeps spans from running backwards.
            e = std::min(f, static_cast<int>(std::floor((Time(j + 1) - start) / hopMs_ + 0.5)));
        }
        e = std::max(e, b);
        if (!Rest(j)) {
            // Trim per side: a 20-frame note sets frames b+3 to b+16, and an 8-frame note loses 2
            // frames each side.
            const int g = std::min(kEdgeFrames, (e - b) / 4);
            for (int i = b + g; i < e - g; ++i) {
                reference_[i] = static_cast<std::int16_t>(Pitch(j));
            }
        }
        b = e;
    }
    // Leaving search_ frames after the compared length keeps o + i below frames_ for every lag.
    // With frames_ at or below search_, no lag is tried, so bestError stays 100000 and the lag
    // stays 0.
    const int length = std::min(b, f - search_);

    float bestError = 100000.0f;
    int offset = 0;
    float mean = 0.0f;
    for (int o = 0; o < search_ && length > 0; ++o) {
        int n = 0;
        int sum = 0;
        for (int i = 0; i < length; ++i) {
            if (reference_[i] == kNoPitch || !(voicing_[o + i] > kVoiced)) {
                continue;
            }
            const int d = pitch_[o + i] - reference_[i];
            difference_[n++] = static_cast<std::int16_t>(d);
            sum += d;
        }
        if (n == 0) {
            continue;
        }
        const float m = static_cast<float>(sum) / n;
        float spread = 0.0f;
        for (int i = 0; i < n; ++i) {
            spread += std::fabs(difference_[i] - m);
        }
        const float error = spread / n;
        if (static_cast<float>(n) / length > kAcceptShare && error < bestError) {
            bestError = error;
            offset = o;
            mean = m;
        }
    }
    // The mean level over the aligned span gates both the phrase's score and octave learning.
    float level = 0.0f;
    if (length > 0) {
        for (int i = offset; i < offset + length; ++i) {
            level += level_[i];
        }
        level /= length;
    }
    ph.vocalLevel = level;
    ph.alignmentError = bestError;

    const int index = static_cast<int>(&ph - phrases_.data());
    // A phrase keeps its own lag and offset when its error is under kLockError, when no phrase has
    // locked yet, or when it is the first phrase; otherwise it inherits the previous phrase's
    // already-rounded values.
    if (bestError < kLockError || !alignLock_ || index == 0) {
        ph.offset = offset;
        ph.octaveOffset = static_cast<int>(mean);
        if (bestError < kLockError) {
            alignLock_ = true;
        }
    } else {
        ph.offset = phrases_[index - 1].offset;
        ph.octaveOffset = phrases_[index - 1].octaveOffset;
    }
    // A mean of 46.3 truncates to 46 and rounds to 48, one octave above; -20 rounds to 0.
    ph.octaveOffset = RoundToOctave(ph.octaveOffset);

    // Until the octave is locked, each phrase aligned with error under kLearnError and enough
    // level adds its duration and octave offset. Once 10 s have gathered, the average rounded to
    // an octave becomes the learned octave. Offsets 48, 48 and 0 average 32, which rounds to 48.
    if (!octaveLock_ && bestError < kLearnError && level > kLeastVocalLevel) {
        const int endEntry = std::min(ph.firstEntry + ph.entryCount, count_ - 1);
        learnDuration_ += Time(endEntry) - Time(ph.firstEntry);
        ++learnPhrases_;
        learnOffsetSum_ += ph.octaveOffset;
        if (learnDuration_ >= kLearnMs) {
            learnedOctave_ = RoundToOctave(learnOffsetSum_ / learnPhrases_);
            octaveLock_ = true;
        }
    }
}

// Weight is 1 plus the note's place between the lowest and highest note, truncated, so within the
// range only the highest note reaches 2. With a range of 40 to 60, pitch 59 gives 1.95, so 1, and
// 60 gives 2.
int CNoteScorer::NoteWeight(int pitch) const {
    if (highest_ == lowest_) {
        return 1;  // every note at one pitch
    }
    return static_cast<int>(
        static_cast<float>(pitch - lowest_) / static_cast<float>(highest_ - lowest_) + 1.0f);
}

// Uses the same row span as MarkRows, clipped to the table.
void CNoteScorer::SetRowPitch(int fromMs, int toMs, int sung) {
    if (rows_ == nullptr) {
        return;
    }
    const int first = std::max(0, CeilDiv(fromMs, hop_));
    const int last = std::min(rowCount_ - 1, CeilDiv(toMs, hop_) - 1);
    for (int row = first; row <= last; ++row) {
        rows_[row].notePitch = sung;
    }
}

// Walks the phrase's entries with a search start s in stored frames, beginning at the phrase's
// lag. Each note is looked for between s and its own end frame, its end time shifted by the lag.
// The sung pitch is the mean over the note's stable run, minus the octave; the learned octave
// replaces the phrase's own once locked.
void CNoteScorer::ScoreNotes(PhraseRecord& ph, int start) {
    const int f = frames_;
    const int octave = octaveLock_ ? learnedOctave_ : ph.octaveOffset;
    int s = std::max(ph.offset, 0);
    float weightTotal = 0.0f;
    float weighted = 0.0f;
    for (int j = ph.firstEntry; j < ph.firstEntry + ph.entryCount; ++j) {
        const bool last = j + 1 >= count_;
        if (Rest(j)) {
            // A rest only moves the search start to its own end frame, plus the lag.
            s = last ? f : (Time(j + 1) - start) / hop_ + ph.offset;
            continue;
        }
        // A note is never the closing entry, so j + 1 exists.
        const int nominal = (Time(j + 1) - Time(j)) / hop_;
        const int e = std::min(f, (Time(j + 1) - start) / hop_ + ph.offset);
        // The onset search expects the phrase's own octave offset, even after the learned octave
        // has locked.
        const int expected = SaturatePitchCode(ph.octaveOffset + Pitch(j));

        // Onset: the voiced frame whose neighbourhood is nearest the expected
        // pitch. Then the stable run around it, kept inside the note.
        int runStart = s;
        int runLength = 0;
        if (s < e) {
            int onset = s;
            int bestCost = INT_MAX;
            // i stays one frame inside each side, so i - 1 and i + 1 are in the span. An exact
            // match (cost 0) ends the search, and with no voiced frame the onset stays at s.
            for (int i = s + 1; i < e - 1; ++i) {
                if (!(voicing_[i] > kVoiced)) {
                    continue;
                }
                const int cost = std::abs(pitch_[i - 1] - expected) +
                                 std::abs(pitch_[i] - expected) +
                                 std::abs(pitch_[i + 1] - expected);
                if (cost < bestCost) {
                    bestCost = cost;
                    onset = i;
                    if (cost == 0) {
                        break;
                    }
                }
            }
            // The run grows around the onset frame's pitch, allowing kStableSpan quarter tones
            // either way.
            const int anchor = pitch_[onset];
            auto steady = [&](int i) {
                return voicing_[i] > kSustained && std::abs(pitch_[i] - anchor) <= kStableSpan;
            };
            // An onset frame without voice starts no run: a silent note adds
            // nothing to the stable frames.
            if (voicing_[onset] > kSustained) {
                int hi = onset + 1;
                while (hi < e && steady(hi)) {
                    ++hi;
                }
                int lo = onset;
                while (lo - 1 >= s && steady(lo - 1)) {
                    --lo;
                }
                runStart = lo;
                runLength = hi - lo;
                // The next note's search starts after this run; without a run, s stays and the
                // next note searches from the same start.
                s = hi;
            }
        }

        float score = 0.0f;
        int sum = 0;
        int voiced = 0;
        for (int i = runStart; i < runStart + runLength; ++i) {
            if (voicing_[i] > kVoiced) {
                sum += pitch_[i];
                ++voiced;
            }
        }
        // A note with no frame voiced above kVoiced in its run keeps score 0 and sets no row
        // pitch.
        if (voiced > 0) {
            const int sung = SaturatePitchCode(sum / voiced - octave);
            SetRowPitch(Time(j), Time(j + 1), sung);
            score = GetNoteScore(std::abs(sung - Pitch(j)));
        }
        int weight = NoteWeight(Pitch(j));
        expectedFrames_ += nominal;
        stableFrames_ += runLength;
        // A note of 25 nominal frames (400 ms) with a 4-frame run fails all three tests: its
        // weight drops to 1 and its score is cut by kShortNotePenaltyPercent.
        if (runLength < kShortRun && runLength < 0.5f * nominal && nominal >= kLongNote) {
            weight = 1;
            score *= (100 - evaluation::kShortNotePenaltyPercent) / 100.0f;
        }
        weightTotal += static_cast<float>(weight);
        weighted += static_cast<float>(weight) * score;
        if (rows_ != nullptr) {
            const int row = CeilDiv(Time(j), hop_);
            if (row >= 0 && row < rowCount_) {
                rows_[row].noteScore = score;
            }
        }
        noteScores_[j] = score;
    }
    // A phrase at or below kLeastVocalLevel keeps its weights but adds no score, which pulls
    // PitchScore down.
    ph.weightSum = static_cast<int>(weightTotal);
    ph.weightedScoreSum = ph.vocalLevel > kLeastVocalLevel ? weighted : 0.0f;
}

// Weighted mean over scored phrases: sums of 700 over weight 10 and 250 over weight 5 give 950 /
// 15 = 63.3, and the result is 0 with no scored weight.
float CNoteScorer::PitchScore() const {
    float weighted = 0.0f;
    long long weights = 0;
    for (const PhraseRecord& ph : phrases_) {
        if (ph.scored) {
            weighted += ph.weightedScoreSum;
            weights += ph.weightSum;
        }
    }
    return weights > 0 ? weighted / static_cast<float>(weights) : 0.0f;
}

// Mean lag in frames over all phrases, rounded half up, with a negative total giving 0. Lags 3, 4
// and 4 give 11 / 3 + 0.5, so 4.
int CNoteScorer::MeanOffset() const {
    if (phrases_.empty()) {
        return 0;
    }
    long long sum = 0;
    for (const PhraseRecord& ph : phrases_) {
        sum += ph.offset;
    }
    if (sum < 0) {
        return 0;
    }
    return static_cast<int>(static_cast<double>(sum) / phrases_.size() + 0.5);
}

// Stable run frames as a percentage of nominal note frames: 300 of 400 gives 75.
float CNoteScorer::Stability() const {
    if (expectedFrames_ <= 0) {
        return 0.0f;
    }
    return static_cast<float>(stableFrames_) / static_cast<float>(expectedFrames_) * 100.0f;
}
