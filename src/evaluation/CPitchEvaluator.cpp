/*
 * Runs the pitch side of one performance at 16 kHz. Init sizes the frame table from the melody's
 * last time and builds the detector and note scorer; ProcessHop then takes one 256-frame hop at a
 * time and needs a successful Init first. Each hop is detected at once for the live pitch, but
 * table rows are written five hops at a time, after the detector's block path has revised those
 * hops' frequencies. Each row takes the reference the melody walk holds before it advances 16 ms,
 * and the five records then go to the scorer.
 */
#include "evaluation/CPitchEvaluator.h"

#include <new>
#include <span>

#include "evaluation/PitchCode.h"

using evaluation::FrameRow;
using evaluation::kNoPitch;

// Checks run in order and stop at the first failure, so the result names only the first problem.
// The table gets 200 rows beyond the melody's last time: a last entry at 1000 ms gives 16000 / 256
// = 62, plus 200, so 262 rows.
int CPitchEvaluator::Init(const MelodyEntry* melody, int count, int channels, float* noteScores) {
    if (channels != 1 && channels != 2) {
        return evaluation::kEvalBadChannels;
    }
    channels_ = channels;
    if (melody == nullptr || count <= 0) {
        return evaluation::kEvalEmptyMelody;
    }
    melody_ = melody;
    count_ = count;
    rowCount_ = evaluation::FrameTableRows(evaluation::MelodyTime(melody[count - 1]));
    rows_.reset(new (std::nothrow) FrameRow[rowCount_]);
    if (rows_ == nullptr) {
        return evaluation::kEvalNoMemory;
    }
    detector_.reset(new (std::nothrow) CPitchDetector(16.0f, 32768.0f, evaluation::kEvalRate,
                                                      CPitchDetector::kDefaultOptions));
    if (detector_ == nullptr || !detector_->Usable()) {
        return evaluation::kEvalNoMemory;
    }
    scorer_.reset(new (std::nothrow) CNoteScorer(melody, count, 16.0f, 300.0f, noteScores,
                                                 rows_.get(), rowCount_));
    if (scorer_ == nullptr || !scorer_->Usable()) {
        // A melody of rests only gives the scorer nothing to score.
        return scorer_ == nullptr ? evaluation::kEvalNoMemory : evaluation::kEvalEmptyMelody;
    }
    return evaluation::kEvalOk;
}

// Called once per row, after that row has taken reference_, so a row holds the reference in force
// before its own 16 ms are added. Once elapsed time reaches the current entry's time, that entry's
// pitch takes over; when the next entry has the same time, both are consumed together and the
// later one's pitch wins. With entries at 0 ms and 480 ms, the first call (elapsed 16) makes the 0
// ms pitch current and moves on to the 480 ms entry.
void CPitchEvaluator::AdvanceReference() {
    elapsed_ += evaluation::kBlockMs;
    if (current_ >= count_) {
        // Two entries sharing the last time were consumed together: the
        // walk is over and must not read past the melody.
        reference_ = kNoPitch;
        return;
    }
    const int d = evaluation::MelodyTime(melody_[current_]);
    if (d > elapsed_) {
        return;
    }
    if (next_ < count_) {
        if (d < evaluation::MelodyTime(melody_[next_])) {
            reference_ = evaluation::MelodyPitch(melody_[current_]);
            current_ += 1;
            next_ += 1;
        } else {
            reference_ = evaluation::MelodyPitch(melody_[next_]);
            current_ += 2;
            next_ += 2;
        }
    } else {
        // The current entry is the last one: there is no reference, and current_ stays put, so
        // every later call lands here.
        reference_ = kNoPitch;
    }
}

// While no note is in force, looks ahead from the current entry to the first entry that is not a
// rest and passes its pitch as a hint beside the reference; otherwise the hint is kNoPitch.
int CPitchEvaluator::LivePitch(float hz, float peak) {
    int next = kNoPitch;
    if (reference_ == kNoPitch) {
        for (int i = current_; i < count_; ++i) {
            if (!evaluation::IsRest(melody_[i])) {
                next = evaluation::MelodyPitch(melody_[i]);
                break;
            }
        }
    }
    return live_.Next(evaluation::HopPitchCode(hz), reference_, next, peak);
}

// The row check also keeps hops_ - 4 + j inside the table, because hops_ is below rowCount_.
int CPitchEvaluator::ProcessHop(const short* hop) {
    if (hops_ >= rowCount_ || detector_ == nullptr) {
        return kNoPitch;
    }
    for (int i = 0; i < evaluation::kEvalHop; ++i) {
        // Only the first channel of each interleaved frame is read.
        input_[i] = static_cast<float>(hop[i * channels_]);
    }
    float hz = 0;
    float voicing = 0;
    detector_->ProcessHop(input_, hz, voicing);
    const float peak = detector_->EnvelopePeak();
    // The slot of this hop in its five-hop block; slot 4 closes the block.
    const int p = hops_ % 5;
    blockHz_[p] = hz;
    blockVoicing_[p] = voicing;
    blockPeak_[p] = peak;
    if (p == 4) {
        // The detector's path over the block replaces the buffered frequencies hop by hop; if the
        // path covers fewer than five hops, the rest keep their live detection.
        const std::span<const int> path = detector_->BlockPath();
        evaluation::HopRecord records[5];
        for (int j = 0; j < 5; ++j) {
            if (j < static_cast<int>(path.size())) {
                blockHz_[j] = detector_->CandidateFrequency(path[j]);
            }
            FrameRow& row = rows_[hops_ - 4 + j];
            row.reference = reference_;
            AdvanceReference();
            row.sung = evaluation::HopPitchCode(blockHz_[j]);
            records[j] = evaluation::HopRecord{blockHz_[j], blockVoicing_[j], blockPeak_[j]};
        }
        scorer_->Feed(records, 5);
    }
    ++hops_;
    // The live pitch uses this hop's own detection, not the path-revised one, so it runs up to
    // four hops ahead of the table.
    return LivePitch(hz, peak);
}
