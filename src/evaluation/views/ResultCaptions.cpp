/*
 * Reads the result views' captions from a language profile file, one key of section STRING per
 * caption, and uses the Cht file when the requested code's file does not exist.
 */
#include "evaluation/views/ResultCaptions.h"

#include <utility>

#include "platform/folders/Folders.h"
#include "platform/profile/ProfileFile.h"

namespace evaluation::views {
namespace {

// The character limit passed to every ReadProfileString call below.
constexpr std::size_t kCaptionChars = 1024;

}  // namespace

ResultCaptions ResultCaptions::Load(const std::wstring& programFolder, const std::wstring& code) {
    const std::wstring path = programFolder + L"lang/Ondwick" + code + L".dll";
    // Only the requested code's file is checked for existence; the Cht path is passed on without a
    // check.
    return LoadFile(platform::FileExists(path) ? path : programFolder + L"lang/OndwickCht.dll");
}

ResultCaptions ResultCaptions::LoadFile(const std::wstring& path) {
    // Fixes the path, the section and the empty default, so each field below needs only its key
    // name.
    const auto read = [&path](const wchar_t* key) {
        return platform::ReadProfileString(path, L"STRING", key, L"", kCaptionChars);
    };
    ResultCaptions c;
    c.loading = read(L"IDS_STATIC_LOADING");
    c.analysis = read(L"IDS_STATIC_ANALYSIS");
    c.featuresCount = read(L"IDS_STATIC_FEATURES_COUNT");
    c.featuresLive = read(L"IDS_STATIC_FEATURES_COUNT_KARAOKE");
    c.featuresUnit = read(L"IDS_STATIC_FEATURES_COUNT_UNIT");
    c.totalScore = read(L"IDS_STATIC_TOTALSCORE");
    c.pitch = read(L"IDS_STATIC_PITCH");
    c.pitch2 = read(L"IDS_STATIC_PITCH2");
    c.stability = read(L"IDS_STATIC_STABILITY");
    c.performance = read(L"IDS_STATIC_PERFORMANCE");
    c.vibrato = read(L"IDS_STATIC_VIBRATO");
    c.vibrato2 = read(L"IDS_STATIC_VIBRATO2");
    c.portamento = read(L"IDS_STATIC_PORTAMENTO");
    c.portamento2 = read(L"IDS_STATIC_PORTAMENTO2");
    return c;
}

}  // namespace evaluation::views
