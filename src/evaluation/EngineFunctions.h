#pragma once
// The process-wide melody and score engine, and the engine functions on
// the score engine's per-performance state.
#include <string_view>

#include "evaluation/MelodyEntry.h"

class CMelody;
class ScoreEngine;

// The reference melody of the current song (loaded by the performance
// entry) and the process-wide score engine.
CMelody& GetMelody();
ScoreEngine& GetScoreEngine();

// The engine functions on the process-wide score engine's state.
int EvalInit(const MelodyEntry* melody, int count, int sampleRate, int channels);
int EvalProcessBlock(const short* input, short* output, int frames, int& livePitch, unsigned& event,
                     int& level, short* output2);
int EvalFinish(std::wstring_view pitchDataPath, std::wstring_view scorePath,
               std::wstring_view featurePath);
