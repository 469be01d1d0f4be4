#pragma once
// The description of a new version as the catalogue sends it: lines
// separated by the two characters backslash and "n".
#include <string>
#include <string_view>
#include <vector>

namespace update {

// The lines of `content`, one per piece between the separators (empty
// pieces included); no lines for an empty text.
std::vector<std::wstring> ContentLines(std::wstring_view content);

}  // namespace update
