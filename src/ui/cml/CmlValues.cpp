/*
 * Reads the text of attribute values as integers, coordinates, numbers, colours, points, margins,
 * number pairs and picture paths. Each reader either returns a value or gives nothing, and never
 * throws or reports. Integers are read digit by digit, and numbers go through std::from_chars, so
 * the locale never takes part. The list readers cut the text with Split and then parse every part
 * with the single-value readers.
 */
#include "ui/cml/CmlValues.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <vector>

namespace cml {
namespace {

// Caps how many characters are copied for from_chars. A run of digits longer than this is cut, and
// only the first 64 characters are read.
constexpr std::size_t kMaxNumberChars = 64;

// Strips leading spaces, tabs, CRs and LFs only; trailing text is left in place. ParseColour does
// not call it, so " #FFFFFF" is rejected there.
std::wstring_view SkipSpace(std::wstring_view text) {
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t' ||
                             text.front() == L'\r' || text.front() == L'\n')) {
        text.remove_prefix(1);
    }
    return text;
}

// Always gives at least one part. Empty text gives one empty part, "a,,b" gives three and "a,"
// gives two. The parts are views into text, so the text must outlive them.
std::vector<std::wstring_view> Split(std::wstring_view text, wchar_t separator) {
    std::vector<std::wstring_view> parts;
    while (true) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::wstring_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

// Gives -1 for any character that is not a hex digit, and the caller then rejects the whole
// colour.
int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

struct NamedColour {
    std::wstring_view name;
    std::uint32_t argb;
};

// Colour names that ParseColour matches exactly, case included, after the "#" forms fail.
constexpr NamedColour kColourNames[] = {
    {L"White", 0xFFFFFFFF},  {L"Black", 0xFF000000},  {L"Red", 0xFFFF0000},
    {L"Green", 0xFF008000},  {L"Blue", 0xFF0000FF},   {L"Yellow", 0xFFFFFF00},
    {L"Cyan", 0xFF00FFFF},   {L"Gray", 0xFF808080},   {L"Silver", 0xFFC0C0C0},
    {L"Purple", 0xFF800080}, {L"Maroon", 0xFF800000}, {L"Fuchsia", 0xFFFF00FF},
    {L"Lime", 0xFF00FF00},   {L"Olive", 0xFF808000},  {L"Navy", 0xFF000080},
    {L"Teal", 0xFF008080},
};

}  // namespace

// A sign with no digit after it, and text that does not begin with a digit, give nothing. Anything
// after the digits is ignored: " +7" gives 7, "12px" gives 12, "px" gives nothing.
std::optional<int> ParseInteger(std::wstring_view text) {
    text = SkipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == L'-' || text.front() == L'+')) {
        negative = text.front() == L'-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < L'0' || text.front() > L'9') {
        return std::nullopt;
    }
    long long value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            break;
        }
        // The cap of INT_MAX+1 keeps long runs of digits from overflowing. After the sign is
        // applied, "-2147483648" gives INT_MIN exactly and "99999999999" clamps to INT_MAX.
        value = std::min<long long>(value * 10 + (c - L'0'), 1LL + INT_MAX);
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Because ParseInteger clamps before this check, a huge value is rejected here rather than clamped
// to the limit.
std::optional<int> ParseCoordinate(std::wstring_view text) {
    const auto n = ParseInteger(text);
    if (!n || *n < -kMaxCoordinate || *n > kMaxCoordinate) {
        return std::nullopt;
    }
    return n;
}

// The leading '+' is dropped because from_chars does not accept one; a '-' is kept for from_chars
// to read.
std::optional<double> ParseNumber(std::wstring_view text) {
    text = SkipSpace(text);
    if (!text.empty() && text.front() == L'+') {
        text.remove_prefix(1);
    }
    // Narrowed copy of the characters a number can hold; from_chars never
    // looks at the locale.
    std::string narrow;
    for (wchar_t c : text.substr(0, kMaxNumberChars)) {
        if (!((c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'e' || c == L'E' ||
              c == L'+')) {
            break;
        }
        narrow.push_back(static_cast<char>(c));
    }
    double value = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value,
                                              std::chars_format::general);
    // Rejects text with no number at the start, a value out of double range (from_chars reports an
    // error) and any non-finite result.
    if (error != std::errc() || end == narrow.data() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Only exactly "True" is true; "true" and "1" are false.
bool ParseBool(std::wstring_view text) {
    return text == L"True";
}

// Colour text must be exactly 7 or 9 characters long. Six hex digits get full alpha ORed in, so
// "#336699" gives 0xFF336699; eight digits are used as they stand. Any other length, or a '#'
// value with a non-hex digit, fails, because no colour name starts with '#'.
std::optional<std::uint32_t> ParseColour(std::wstring_view text) {
    if (!text.empty() && text.front() == L'#' && (text.size() == 7 || text.size() == 9)) {
        std::uint32_t value = 0;
        for (wchar_t c : text.substr(1)) {
            const int digit = HexDigit(c);
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return text.size() == 7 ? (0xFF000000u | value) : value;
    }
    for (const NamedColour& named : kColourNames) {
        if (named.name == text) {
            return named.argb;
        }
    }
    return std::nullopt;
}

// Without a comma the whole value is y and x is 0, so "5" gives {0,5}. Only the first comma splits
// the text, and "1,2,3" gives {1,2} because ParseInteger ignores the ",3".
std::optional<CmlPoint> ParsePoint(std::wstring_view text) {
    const std::size_t comma = text.find(L',');
    if (comma == std::wstring_view::npos) {
        const auto y = ParseInteger(text);
        return y ? std::optional<CmlPoint>(CmlPoint{0, *y}) : std::nullopt;
    }
    const auto x = ParseInteger(text.substr(0, comma));
    const auto y = ParseInteger(text.substr(comma + 1));
    if (!x || !y) {
        return std::nullopt;
    }
    return CmlPoint{*x, *y};
}

// Exactly four comma-separated integers are accepted, so "1,2,3" and "1,2,3,4," both fail.
std::optional<std::array<int, 4>> ParseMargins(std::wstring_view text) {
    const auto parts = Split(text, L',');
    if (parts.size() != 4) {
        return std::nullopt;
    }
    std::array<int, 4> margins{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto value = ParseInteger(parts[i]);
        if (!value) {
            return std::nullopt;
        }
        margins[i] = *value;
    }
    return margins;
}

// Exactly two parts are accepted. "1.5,2" gives {1.5,2}, and "1.5" alone fails.
std::optional<std::array<double, 2>> ParseNumberPair(std::wstring_view text) {
    const auto parts = Split(text, L',');
    if (parts.size() != 2) {
        return std::nullopt;
    }
    const auto a = ParseNumber(parts[0]);
    const auto b = ParseNumber(parts[1]);
    if (!a || !b) {
        return std::nullopt;
    }
    return std::array<double, 2>{*a, *b};
}

// A path counts as absolute when its second character is ':' or when it starts with '/'; the check
// runs after the slashes are turned, so "\\share" counts too. skinFolder is joined with no
// separator added, so it must end in '/': "skin/" with "img\a.png" gives "skin/img/a.png".
std::wstring ResolveImagePath(const std::wstring& skinFolder, std::wstring_view value) {
    std::wstring path(value);
    std::replace(path.begin(), path.end(), L'\\', L'/');
    const bool absolute =
        (path.size() > 1 && path[1] == L':') || (!path.empty() && path.front() == L'/');
    return absolute ? path : skinFolder + path;
}

// std::clamp requires low <= high; with the order reversed the result is undefined.
double Clamp(double value, double low, double high) {
    return std::clamp(value, low, high);
}

}  // namespace cml
