#pragma once
// The evaluation engine's block format and result codes.
namespace evaluation {

inline constexpr int kEvalRate = 16000;
inline constexpr int kEvalHop = 256;     // frames per 16 ms at 16 kHz
inline constexpr int kCaptureHop = 768;  // frames per 16 ms at 48 kHz
inline constexpr int kBlockMs = 16;
inline constexpr int kLiveFloor = 2000;  // envelope peak below which nothing is shown
inline constexpr int kEventDelayMs = 560;

// Results of EvalInit / CEvaluationEngine::Init.
inline constexpr int kEvalOk = 0;
inline constexpr int kEvalEmptyMelody = 1;
inline constexpr int kEvalBadRate = 2;
inline constexpr int kEvalBadChannels = 3;
inline constexpr int kEvalNoMemory = -1;
// Results of ProcessBlock.
inline constexpr int kEvalBadBlock = 1;
inline constexpr int kEvalNotStarted = -1;
// Result of Finish when one of its three files could not be written.
inline constexpr int kEvalWriteFailed = 1;

// Frame-table rows for a melody whose last entry is at lastMs.
inline int FrameTableRows(int lastMs) {
    const long long samples = static_cast<long long>(lastMs) * kEvalRate / 1000;
    return static_cast<int>(samples / kEvalHop) + 200;
}

}  // namespace evaluation
