#include "update/VersionNumber.h"

#include <cmath>
#include <cwchar>
#include <string>

namespace update {
namespace {
// Beyond this the product would not fit the integer; such texts are not
// versions and count as 0.
constexpr double kLargestVersion = 1e12;
constexpr double kScale = 10000.0;
}  // namespace

std::int64_t VersionNumber(std::wstring_view text) {
    const std::wstring copy(text);  // wcstod needs the terminating NUL
    const double value = std::wcstod(copy.c_str(), nullptr);
    if (!std::isfinite(value) || std::fabs(value) > kLargestVersion) {
        return 0;
    }
    return static_cast<std::int64_t>(value * kScale);
}

}  // namespace update
