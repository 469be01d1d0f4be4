#pragma once
// The one table of font faces the skins and lyric views name, mapped to the
// Debian fonts that stand in for them ("Arial" to Liberation Sans, the
// Chinese faces to Noto Sans CJK SC), handed to fontconfig once per process.
#include <span>
#include <string>

namespace platform {

struct FontSubstitute {
    const wchar_t* face;       // the name a skin uses
    const wchar_t* installed;  // the family that draws it here
};

// Every substitution, in the order fontconfig learns them.
std::span<const FontSubstitute> FontSubstitutes();

// Teaches fontconfig the table (once; later calls return at once). Every
// text path calls it before laying out text.
void ConfigureFonts();

// The installed family fontconfig picks for a face name.
std::wstring ResolveFontFamily(const std::wstring& family);

// The face the program uses for Chinese texts by default (U+7AAA U+6781).
inline constexpr const wchar_t* kChineseDefaultFace = L"\u7AAA\u6781";

}  // namespace platform
