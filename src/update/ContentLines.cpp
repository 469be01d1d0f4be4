/*
 * Splits a version description at each backslash-n pair, starting each search just past the
 * previous separator.
 */
#include "update/ContentLines.h"

namespace update {

std::vector<std::wstring> ContentLines(std::wstring_view content) {
    std::vector<std::wstring> lines;
    if (content.empty()) {
        return lines;
    }
    constexpr std::wstring_view kSeparator = L"\\n";
    std::size_t start = 0;
    for (std::size_t at = content.find(kSeparator); at != std::wstring_view::npos;
         at = content.find(kSeparator, start)) {
        lines.emplace_back(content.substr(start, at - start));
        start = at + kSeparator.size();
    }
    // The piece after the last separator is always added, so a\nb gives "a" and "b", and a
    // trailing separator gives an empty last line.
    lines.emplace_back(content.substr(start));
    return lines;
}

}  // namespace update
