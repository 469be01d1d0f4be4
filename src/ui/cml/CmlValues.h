#pragma once
// The value syntaxes of markup attributes. Numbers are read without the
// locale; a reader gives no value when the text does not start with one, so
// that the caller can ignore the attribute and say so.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cml {

// Leading decimal digits with an optional sign; trailing characters are
// ignored; beyond the int range the value is clamped.
std::optional<int> ParseInteger(std::wstring_view text);
// Positions and sizes of controls lie within this many pixels of 0, so that
// sums of them (a right edge, a rectangle's offset) cannot overflow.
constexpr int kMaxCoordinate = 10'000'000;
// An integer within kMaxCoordinate of 0; no value beyond it.
std::optional<int> ParseCoordinate(std::wstring_view text);
// A finite decimal number, possibly with a fraction or an exponent.
std::optional<double> ParseNumber(std::wstring_view text);
// Exactly "True".
bool ParseBool(std::wstring_view text);
// "#RRGGBB", "#AARRGGBB" or one of the sixteen colour names (AARRGGBB).
std::optional<std::uint32_t> ParseColour(std::wstring_view text);
// "x,y", or the whole value as y.
struct CmlPoint {
    int x = 0;
    int y = 0;
};
std::optional<CmlPoint> ParsePoint(std::wstring_view text);
// "left,top,right,bottom".
std::optional<std::array<int, 4>> ParseMargins(std::wstring_view text);
// Two numbers separated by ",".
std::optional<std::array<double, 2>> ParseNumberPair(std::wstring_view text);
// A picture path: absolute values ("X:..." or "/...") stay as they are,
// others go under skinFolder; backslashes become slashes.
std::wstring ResolveImagePath(const std::wstring& skinFolder, std::wstring_view value);
// value clamped into [low, high].
double Clamp(double value, double low, double high);

}  // namespace cml
