#pragma once
// Version texts ("0.38", "0.4") compared as integers: the text read as a
// decimal number, times 10000, truncated. An empty or unreadable text is 0.
#include <cstdint>
#include <string_view>

namespace update {

std::int64_t VersionNumber(std::wstring_view text);

}  // namespace update
