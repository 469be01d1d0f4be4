#pragma once
// The pitch side of a performance at 16 kHz (see CEvaluationEngine).
#include <memory>

#include "evaluation/EngineConstants.h"
#include "evaluation/FrameRow.h"
#include "evaluation/LivePitch.h"
#include "evaluation/MelodyEntry.h"
#include "evaluation/NoteScorer.h"
#include "evaluation/PitchDetector.h"

// The pitch side of one performance at 16 kHz: the detector, the reference
// walk, the frame table and the note scorer, and the live pitch.
class CPitchEvaluator {
  public:
    CPitchEvaluator() = default;
    CPitchEvaluator(const CPitchEvaluator&) = delete;
    CPitchEvaluator& operator=(const CPitchEvaluator&) = delete;

    // 0, kEvalBadChannels, kEvalEmptyMelody or kEvalNoMemory. noteScores:
    // one float per entry (owned by the caller, filled with -1).
    int Init(const MelodyEntry* melody, int count, int channels, float* noteScores);

    // One hop of 256 interleaved 16-bit frames; returns the live pitch code.
    int ProcessHop(const short* hop);

    // See CNoteScorer::ScoreOpenPhrase.
    void ScoreOpenPhrase() { scorer_->ScoreOpenPhrase(); }

    int Rows() const { return rowCount_; }
    const evaluation::FrameRow* Table() const { return rows_.get(); }
    const CNoteScorer* Scorer() const { return scorer_.get(); }
    int Hops() const { return hops_; }
    // The reference code in force after the last row (for tests).
    int CurrentReference() const { return reference_; }

  private:
    void AdvanceReference();
    int LivePitch(float hz, float peak);

    const MelodyEntry* melody_ = nullptr;
    int count_ = 0;
    int channels_ = 1;
    std::unique_ptr<evaluation::FrameRow[]> rows_;
    int rowCount_ = 0;
    std::unique_ptr<CPitchDetector> detector_;
    std::unique_ptr<CNoteScorer> scorer_;
    float input_[evaluation::kEvalHop] = {};
    float blockHz_[5] = {};
    float blockVoicing_[5] = {};
    float blockPeak_[5] = {};
    int hops_ = 0;
    int elapsed_ = 0;
    int current_ = 0;
    int next_ = 1;
    int reference_ = evaluation::kNoPitch;
    evaluation::CLivePitch live_;
};
