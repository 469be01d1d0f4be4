/*
 * Picks a language code from the environment's locale, loads the caption file for that code (or
 * the fallback file) into a key-to-text map, and keeps one process-wide instance. SystemLocale
 * feeds CodeForLocale, and its result is passed to Load. Text then reads the map that the last
 * successful LoadFile installed.
 */
#include "karaoke/window/CKaraokeLanguage.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/profile/ProfileFile.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

// Created on the first GetKaraokeLanguage call. DeleteKaraokeLanguage resets it, so a later call
// starts over with an empty instance.
std::unique_ptr<CKaraokeLanguage> g_language;

// Lowers ASCII only: bytes outside A-Z, including UTF-8 sequences, pass through unchanged.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::wstring FilePath(const std::wstring& programFolder, const std::wstring& code) {
    return programFolder + L"lang/" + CKaraokeLanguage::kBaseName + code + L".dll";
}

}  // namespace

std::wstring CKaraokeLanguage::CodeForLocale(const std::string& locale) {
    const std::string name = Lower(locale);
    if (name.rfind("zh", 0) != 0) {
        return L"Enu";
    }
    // The region follows the language: zh_TW, zh-HK, zh_MO.UTF-8 ...
    const std::string region = name.size() >= 5 ? name.substr(3, 2) : std::string();
    if (region == "tw" || region == "hk" || region == "mo" ||
        name.find("hant") != std::string::npos) {
        return L"Cht";
    }
    return L"Chs";
}

std::string CKaraokeLanguage::SystemLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    // With none of the three set, "C" reaches CodeForLocale and maps to Enu.
    return "C";
}

bool CKaraokeLanguage::LoadFile(const std::wstring& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(platform::ToUtf8(path), ec)) {
        return false;
    }
    platform::ProfileFile file;
    if (!file.Load(path)) {
        return false;
    }
    std::map<std::wstring, std::wstring> texts;
    // Each line counts its length plus one. Once the running total passes kMaxSectionChars, the
    // rest is dropped and what was read so far is kept. Lines without '=' are skipped, and emplace
    // keeps the first text of a repeated key.
    std::size_t chars = 0;
    for (const std::wstring& line : file.SectionLines(L"STRING")) {
        chars += line.size() + 1;
        if (chars > kMaxSectionChars) {
            break;
        }
        const std::size_t equals = line.find(L'=');
        if (equals != std::wstring::npos) {
            texts.emplace(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    if (texts.empty()) {
        return false;  // no captions at all is no language file
    }
    // texts_ changes only on success, so a failed load leaves the earlier texts in place.
    texts_ = std::move(texts);
    return true;
}

void CKaraokeLanguage::Load(const std::wstring& programFolder, const std::wstring& code) {
    if (LoadFile(FilePath(programFolder, code))) {
        code_ = code;
        return;
    }
    if (LoadFile(FilePath(programFolder, kFallbackCode))) {
        code_ = kFallbackCode;
        return;
    }
    throw CxSkinControlsException(platform::Format(L"Language file {}{}{}{}.dll not exsit.",
                                                   programFolder, L"lang/", kBaseName,
                                                   std::wstring(kFallbackCode)));
}

std::wstring CKaraokeLanguage::Text(const std::wstring& key) const {
    const auto found = texts_.find(key);
    return found == texts_.end() ? std::wstring() : found->second;
}

CKaraokeLanguage& GetKaraokeLanguage() {
    if (!g_language) {
        g_language = std::make_unique<CKaraokeLanguage>();
    }
    return *g_language;
}

void DeleteKaraokeLanguage() {
    g_language.reset();
}
