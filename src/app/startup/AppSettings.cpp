/*
 * Reads and writes the settings record as keys in one INI section, and converts the last web-sync
 * time between seconds and text. Load uses the data folder's file when it exists, else the program
 * folder's, and an empty value keeps the member's current value. Save fills the data folder's file
 * key by key and writes it back. The sync time goes through ScanFields, ParseSyncTime and
 * FormatSyncTime, which count the month from 0 on both sides.
 */
#include "app/startup/AppSettings.h"

#include <time.h>

#include <array>
#include <limits>

#include "platform/folders/Folders.h"
#include "platform/profile/ProfileFile.h"
#include "platform/text/Format.h"

namespace {

constexpr const wchar_t* kFileName = L"setting.ini";
constexpr const wchar_t* kSection = L"Setting";
constexpr std::size_t kBufferChars = CAppSettings::kMaxValueChars + 1;
constexpr int kFirstYear = 1971;
constexpr int kLastYear = 2029;

bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

// Scans "%d-%d-%d %d:%d:%d" the way the C library does: blanks before a
// number are skipped, the blank in the format matches any run of blanks
// (or none), and scanning stops at the first thing that does not fit,
// leaving the remaining fields 0.
std::array<int, 6> ScanFields(std::wstring_view t) {
    std::array<int, 6> fields{};
    constexpr std::array<wchar_t, 5> separators = {L'-', L'-', L' ', L':', L':'};
    std::size_t pos = 0;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        while (pos < t.size() && IsSpace(t[pos])) {
            ++pos;
        }
        bool negative = false;
        // A sign may follow the blanks. So "2021--5" reads month -5: the separator takes the first
        // '-' and the sign takes the second.
        if (pos < t.size() && (t[pos] == L'-' || t[pos] == L'+')) {
            negative = t[pos] == L'-';
            ++pos;
        }
        const std::size_t digits = pos;
        long long value = 0;
        while (pos < t.size() && t[pos] >= L'0' && t[pos] <= L'9') {
            // Digits stop adding once the value reaches INT_MAX, so long long cannot overflow.
            // E.g. "9999999999" builds 9999999999 and is clamped to 2147483647 below.
            if (value < std::numeric_limits<int>::max()) {
                value = value * 10 + (t[pos] - L'0');
            }
            ++pos;
        }
        // No digit here leaves this field and all later ones 0, e.g. "2021-5-x" gives
        // {2021,5,0,0,0,0}.
        if (pos == digits) {
            return fields;
        }
        if (value > std::numeric_limits<int>::max()) {
            value = std::numeric_limits<int>::max();
        }
        fields[f] = static_cast<int>(negative ? -value : value);
        if (f + 1 == fields.size()) {
            break;
        }
        const wchar_t sep = separators[f];
        if (sep == L' ') {
            while (pos < t.size() && IsSpace(t[pos])) {
                ++pos;
            }
        } else if (pos < t.size() && t[pos] == sep) {
            ++pos;
        } else {
            return fields;
        }
    }
    return fields;
}

}  // namespace

std::int64_t ParseSyncTime(std::wstring_view text) {
    if (text.empty()) {
        return 0;
    }
    const std::array<int, 6> f = ScanFields(text);
    // This also turns the all-zero result of a failed scan into 0. Saving 0 writes the local time
    // of the epoch, e.g. "1970-0-1 8:0:0" at UTC+8, whose year fails here, so 0 survives a save
    // and a load.
    if (f[0] < kFirstYear || f[0] > kLastYear) {
        return 0;
    }
    tm t{};
    t.tm_year = f[0] - 1900;
    t.tm_mon = f[1];  // stored 0-based, as the C time structure counts
    t.tm_mday = f[2];
    t.tm_hour = f[3];
    t.tm_min = f[4];
    t.tm_sec = f[5];
    // -1 lets mktime decide whether daylight saving applies to this local time.
    t.tm_isdst = -1;
    const time_t value = mktime(&t);
    return value == static_cast<time_t>(-1) ? 0 : static_cast<std::int64_t>(value);
}

std::wstring FormatSyncTime(std::int64_t time) {
    const time_t value = static_cast<time_t>(time);
    tm t{};
    // When the time cannot be converted, the text becomes "1970-0-1 0:0:0", which reads back as 0.
    if (localtime_r(&value, &t) == nullptr) {
        t = tm{};
        t.tm_year = 70;
        t.tm_mday = 1;
    }
    return platform::Format(L"{}-{}-{} {}:{}:{}", t.tm_year + 1900, t.tm_mon, t.tm_mday, t.tm_hour,
                            t.tm_min, t.tm_sec);
}

CAppSettings::CAppSettings(std::wstring dataFolder, std::wstring programFolder,
                           std::wstring defaultLanguage)
    : language(std::move(defaultLanguage)),
      dataFolder_(std::move(dataFolder)),
      programFolder_(std::move(programFolder)) {}

std::wstring CAppSettings::DataFilePath() const {
    return dataFolder_ + kFileName;
}
std::wstring CAppSettings::ProgramFilePath() const {
    return programFolder_ + kFileName;
}

void CAppSettings::Load() {
    const std::wstring path =
        platform::FileExists(DataFilePath()) ? DataFilePath() : ProgramFilePath();

    const auto readString = [&](const wchar_t* key, std::wstring& member) {
        std::wstring value = platform::ReadProfileString(path, kSection, key, L"", kBufferChars);
        // A missing or empty value keeps the constructor's default, or the value from an earlier
        // Load.
        if (!value.empty()) {
            member = std::move(value);
        }
    };
    readString(L"AudioDevice", audioDevice);
    readString(L"MultiLanguage", language);
    readString(L"Skin", skin);
    readString(L"ServerIP", serverIp);
    readString(L"LastDownloadVersion", lastDownloadVersion);

    uiTransparent = platform::ReadProfileInt(path, kSection, L"UITransparent", 0);
    systemTray = platform::ReadProfileInt(path, kSection, L"SystemTray", 0);
    lastWebSyncTime = ParseSyncTime(
        platform::ReadProfileString(path, kSection, L"LastWebSyncTime", L"", kBufferChars));
    // Any non-zero number is stored as 1.
    forceUpdate = platform::ReadProfileInt(path, kSection, L"ForceUpdate", 0) != 0 ? 1 : 0;
    cacheDownload = platform::ReadProfileInt(path, kSection, L"CacheDownload", 0);
}

bool CAppSettings::Save() const {
    platform::ProfileFile file;
    if (!file.Load(DataFilePath())) {
        // If the data folder's file cannot be loaded, nothing is set or written.
        return false;
    }
    bool ok = true;
    const auto writeString = [&](const wchar_t* key, const std::wstring& value) {
        // An empty member leaves whatever the file holds.
        if (!value.empty()) {
            // Set is evaluated before "&& ok", so one failed key does not stop later keys from
            // being set. ok only remembers the failure.
            ok = file.Set(kSection, key, value) && ok;
        }
    };
    const auto writeInt = [&](const wchar_t* key, int value) {
        ok = file.Set(kSection, key, platform::Format(L"{}", value)) && ok;
    };
    writeString(L"AudioDevice", audioDevice);
    writeString(L"MultiLanguage", language);
    writeString(L"Skin", skin);
    writeInt(L"UITransparent", uiTransparent);
    writeInt(L"SystemTray", systemTray);
    writeString(L"ServerIP", serverIp);
    ok = file.Set(kSection, L"LastWebSyncTime", FormatSyncTime(lastWebSyncTime)) && ok;
    writeString(L"LastDownloadVersion", lastDownloadVersion);
    writeInt(L"ForceUpdate", forceUpdate);
    writeInt(L"CacheDownload", cacheDownload);
    writeInt(L"AutoUpdate", autoUpdate);
    return file.Save(DataFilePath()) && ok;
}
