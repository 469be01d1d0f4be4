/*
 * Holds the process-wide melody and score engine as function-local statics built on first use, and
 * forwards each engine function to the object that the score engine's MutableEngine returns.
 */
#include "evaluation/EngineFunctions.h"

#include "evaluation/Melody.h"
#include "evaluation/ScoreEngine.h"

// C++ builds a function-local static once, even when first calls race, so every caller shares one
// object.
CMelody& GetMelody() {
    static CMelody melody;
    return melody;
}

ScoreEngine& GetScoreEngine() {
    static ScoreEngine engine;
    return engine;
}

int EvalInit(const MelodyEntry* melody, int count, int sampleRate, int channels) {
    return GetScoreEngine().MutableEngine().Init(melody, count, sampleRate, channels);
}

int EvalProcessBlock(const short* input, short* output, int frames, int& livePitch, unsigned& event,
                     int& level, short* output2) {
    return GetScoreEngine().MutableEngine().ProcessBlock(input, output, frames, livePitch, event,
                                                         level, output2);
}

int EvalFinish(std::wstring_view pitchDataPath, std::wstring_view scorePath,
               std::wstring_view featurePath) {
    return GetScoreEngine().MutableEngine().Finish(pitchDataPath, scorePath, featurePath);
}
