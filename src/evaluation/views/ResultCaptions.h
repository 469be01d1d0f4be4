#pragma once
// The texts of the result views, from section "STRING" of the karaoke
// window's language file ("lang/Ondwick" + code + ".dll", an INI text file
// despite its name).
#include <string>

namespace evaluation::views {

struct ResultCaptions {
    std::wstring loading;        // IDS_STATIC_LOADING
    std::wstring analysis;       // IDS_STATIC_ANALYSIS
    std::wstring featuresCount;  // IDS_STATIC_FEATURES_COUNT
    std::wstring featuresLive;   // IDS_STATIC_FEATURES_COUNT_KARAOKE
    std::wstring featuresUnit;   // IDS_STATIC_FEATURES_COUNT_UNIT
    std::wstring totalScore;     // IDS_STATIC_TOTALSCORE
    std::wstring pitch;          // IDS_STATIC_PITCH
    std::wstring pitch2;         // IDS_STATIC_PITCH2
    std::wstring stability;      // IDS_STATIC_STABILITY
    std::wstring performance;    // IDS_STATIC_PERFORMANCE
    std::wstring vibrato;        // IDS_STATIC_VIBRATO
    std::wstring vibrato2;       // IDS_STATIC_VIBRATO2
    std::wstring portamento;     // IDS_STATIC_PORTAMENTO
    std::wstring portamento2;    // IDS_STATIC_PORTAMENTO2

    // From programFolder + "lang/Ondwick" + code + ".dll" ("Enu", "Chs",
    // "Cht"); the "Cht" file when the code's file does not exist. Missing
    // keys stay empty.
    static ResultCaptions Load(const std::wstring& programFolder, const std::wstring& code);
    // The same from one language file.
    static ResultCaptions LoadFile(const std::wstring& path);
};

}  // namespace evaluation::views
