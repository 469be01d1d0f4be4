#pragma once
// One performance's evaluation: every 16 ms block of captured voice is
// converted to 16 kHz, pitch-tracked against the reference melody
// (CPitchEvaluator: frame table, note scorer, live pitch), analysed for
// expression (CVocalFeatureTracker), given echo and reverb, and converted
// back to the capture rate. Finish writes "PitchData.txt", "Score.txt" and
// "VocalFeatureTrack.txt".
//
// Threads: Init and Finish run while capture is stopped; ProcessBlock on
// the capture thread (no allocation, no file, no lock).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "dsp/SampleRateConverter.h"
#include "dsp/VoiceEffectChain.h"
#include "evaluation/CPitchEvaluator.h"
#include "evaluation/EngineConstants.h"
#include "evaluation/FrameRow.h"
#include "evaluation/MelodyEntry.h"
#include "evaluation/ScoreFiles.h"
#include "evaluation/VocalFeatureTracker.h"

// One performance's evaluation state (the engine functions).
class CEvaluationEngine {
  public:
    CEvaluationEngine();
    ~CEvaluationEngine();
    CEvaluationEngine(const CEvaluationEngine&) = delete;
    CEvaluationEngine& operator=(const CEvaluationEngine&) = delete;

    // Releases any previous performance first; on failure nothing is kept.
    int Init(const MelodyEntry* melody, int count, int sampleRate, int channels);
    // input and output may be the same buffer; output2 may be null. Outputs
    // are untouched unless the result is 0.
    int ProcessBlock(const short* input, short* output, int frames, int& livePitch, unsigned& event,
                     int& level, short* output2);
    // Writes the three result files (paths may be empty to skip one) and
    // releases the performance in any case. 0, kEvalWriteFailed, or
    // kEvalNotStarted.
    int Finish(std::wstring_view pitchDataPath, std::wstring_view scorePath,
               std::wstring_view featurePath);
    void Release();
    // The song ended: the phrase it ended in is scored with what was sung
    // of it (see CNoteScorer::ScoreOpenPhrase). Before Finish.
    void ScoreOpenPhrase();

    bool Started() const { return started_; }
    void SetEffects(bool echo, bool reverb);
    // Results of the last Finish (valid until the next Init).
    float LastPitchScore() const { return lastPitchScore_; }
    const evaluation::FeatureReport& LastReport() const { return lastReport_; }
    const std::vector<evaluation::PhraseScore>& LastPhrases() const { return lastPhrases_; }
    const std::vector<evaluation::FrameRow>& LastTable() const { return lastTable_; }
    int LastMeanOffset() const { return lastMeanOffset_; }
    const CPitchEvaluator* Evaluator() const { return evaluator_.get(); }

  private:
    void Effects(short* output, short* output2);
    std::vector<evaluation::PhraseScore> PhraseScores() const;

    bool started_ = false;
    int rate_ = 0;
    int channels_ = 0;
    const MelodyEntry* melody_ = nullptr;
    int count_ = 0;
    std::unique_ptr<float[]> noteScores_;
    std::unique_ptr<CPitchEvaluator> evaluator_;
    std::unique_ptr<CVocalFeatureTracker> tracker_;
    CVoiceEffectChain effects_;  // lives as long as the engine
    std::unique_ptr<CSampleRateConverter> down_;
    std::unique_ptr<CSampleRateConverter> up_;
    std::unique_ptr<CSampleRateConverter> up2_;
    SrcOutputRing downRing_{};
    SrcOutputRing upRing_{};
    SrcOutputRing up2Ring_{};
    std::unique_ptr<std::uint8_t[]> buffers_;
    short* hop16_ = nullptr;     // 256 frames, interleaved
    short* voice16_ = nullptr;   // effected voice, interleaved
    short* effect16_ = nullptr;  // effect only, interleaved
    float* planar_[2] = {};      // voice per channel
    float* planarFx_[2] = {};    // effect per channel
    std::uint8_t* upOut_ = nullptr;
    std::uint8_t* up2Out_ = nullptr;
    std::atomic<bool> echo_{true};
    std::atomic<bool> reverb_{true};

    float lastPitchScore_ = 0;
    int lastMeanOffset_ = 0;
    evaluation::FeatureReport lastReport_;
    std::vector<evaluation::PhraseScore> lastPhrases_;
    std::vector<evaluation::FrameRow> lastTable_;
};
