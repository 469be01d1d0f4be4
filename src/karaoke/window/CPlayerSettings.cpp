/*
 * Loads and stores the player's volume choices through a profile file. The kKeys table maps each
 * ini key to one PlayerVolumes member through a pointer to member, and Read and Save both walk
 * that table. The constructor writes the defaults when the file is missing and then reads it. The
 * destructor writes the values back. GetPlayerSettings creates the process-wide instance lazily.
 */
#include "karaoke/window/CPlayerSettings.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "karaoke/context/KaraokeContext.h"
#include "platform/profile/ProfileFile.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

// _wtoi: leading blanks, an optional sign, digits; anything else ends it.
int LeadingNumber(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) {
        negative = text[i] == L'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        // Capping at 2^32 keeps the long long from overflowing on long digit strings before the
        // final clamp. "  -12abc" gives -12, and "99999999999" gives 2147483647.
        value = std::min<long long>(value * 10 + (text[i] - L'0'), 1LL << 32);
    }
    return static_cast<int>(
        std::clamp<long long>(negative ? -value : value, -(1LL << 31), (1LL << 31) - 1));
}

// Each entry of kKeys sets exactly one of level and flag. Read and Save choose their branch by
// which one is set.
struct Key {
    const wchar_t* name;
    int PlayerVolumes::*level;
    bool PlayerVolumes::*flag;
};

constexpr Key kKeys[] = {
    {L"Volume1", &PlayerVolumes::musicLevel, nullptr},
    {L"Volume2", nullptr, &PlayerVolumes::musicMuted},
    {L"Volume3", &PlayerVolumes::micLevel, nullptr},
    {L"Volume4", nullptr, &PlayerVolumes::micMuted},
    {L"Volume5", &PlayerVolumes::replayLevel, nullptr},
    {L"Volume6", nullptr, &PlayerVolumes::replayMuted},
    {L"Volume7", nullptr, &PlayerVolumes::replayVoice},
};

std::unique_ptr<CPlayerSettings> g_settings;

}  // namespace

CPlayerSettings::CPlayerSettings(std::wstring programFolder)
    : path_(std::move(programFolder) + kFileName) {
    std::error_code ec;
    if (!std::filesystem::exists(platform::ToUtf8(path_), ec)) {
        // Writes the defaults before the first read.
        Save();
    }
    Read();
}

CPlayerSettings::~CPlayerSettings() {
    Save();
}

void CPlayerSettings::Read() {
    platform::ProfileFile file;
    if (!file.Load(path_)) {
        return;
    }
    for (const Key& key : kKeys) {
        const std::optional<std::wstring> text = file.Get(kSection, key.name);
        if (!text) {
            // A missing key keeps its default value.
            continue;
        }
        const int number = LeadingNumber(*text);
        if (key.level != nullptr) {
            // A level of 150 becomes 100, and -5 becomes 0.
            values_.*key.level = std::clamp(number, 0, 100);
        } else {
            // Any non-zero number counts as true.
            values_.*key.flag = number != 0;
        }
    }
}

bool CPlayerSettings::Save() const {
    platform::ProfileFile file;
    // The file is loaded first, and only the seven keys are set on it before it is written back.
    if (!file.Load(path_)) {
        return false;
    }
    for (const Key& key : kKeys) {
        const int number = key.level != nullptr ? values_.*key.level : (values_.*key.flag ? 1 : 0);
        file.Set(kSection, key.name, platform::Format(L"{}", number));
    }
    return file.Save(path_);
}

CPlayerSettings* GetPlayerSettings() {
    if (!g_settings) {
        CKaraokeContext* context = GetKaraokeContext();
        if (context == nullptr) {
            // Without a karaoke context nothing is created, and the next call tries again.
            return nullptr;
        }
        g_settings = std::make_unique<CPlayerSettings>(context->GetProgramFolder());
    }
    return g_settings.get();
}

void DeletePlayerSettings() {
    g_settings.reset();
}
