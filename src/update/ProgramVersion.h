#pragma once
// The program's own version text. The build writes it into the file
// "VERSION" of the program folder, so that a package made from a build can
// carry a version of its own; without a usable file the program is
// kProgramVersion.
#include <string>
#include <string_view>

namespace update {

inline constexpr wchar_t kVersionFileName[] = L"VERSION";

// A version text as the file may hold it: digits with at most one '.'
// between them, at most 15 characters.
bool IsVersionText(std::wstring_view text);

// The text of programFolder + "VERSION" without surrounding white space
// when it is a version text, else kProgramVersion.
std::wstring ReadProgramVersion(const std::wstring& programFolder);

}  // namespace update
