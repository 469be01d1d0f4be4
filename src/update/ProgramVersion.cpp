/*
 * Reads the version text held in the program folder's VERSION file, trimmed of blanks. It falls
 * back to kProgramVersion when the file is missing or its text fails IsVersionText.
 */
#include "update/ProgramVersion.h"

#include <algorithm>

#include "platform/folders/Folders.h"
#include "platform/text/Utf.h"
#include "update/AppVersion.h"

namespace update {
namespace {
constexpr std::size_t kMaxVersionLength = 15;

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}
}  // namespace

bool IsVersionText(std::wstring_view text) {
    // Digits at both ends keep the dot inside: "0.38" passes, while ".5", "5." and "1.2.3" do not.
    if (text.empty() || text.size() > kMaxVersionLength || !IsDigit(text.front()) ||
        !IsDigit(text.back())) {
        return false;
    }
    return std::count(text.begin(), text.end(), L'.') <= 1 &&
           std::all_of(text.begin(), text.end(), [](wchar_t c) { return IsDigit(c) || c == L'.'; });
}

std::wstring ReadProgramVersion(const std::wstring& programFolder) {
    std::string bytes;
    if (!platform::ReadWholeFile(platform::JoinPath(programFolder, kVersionFileName), bytes)) {
        return kProgramVersion;
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!bytes.empty() && blank(bytes.back())) {
        bytes.pop_back();
    }
    // find_first_not_of gives npos for an all-blank text; min turns it into the size, so the text
    // is empty and falls back to kProgramVersion.
    const std::size_t first = std::min(bytes.size(), bytes.find_first_not_of(" \t\r\n"));
    const std::wstring text = platform::FromUtf8(std::string_view(bytes).substr(first));
    return IsVersionText(text) ? text : std::wstring(kProgramVersion);
}

}  // namespace update
