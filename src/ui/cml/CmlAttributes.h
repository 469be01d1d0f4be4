#pragma once
// The attribute table every control element starts with (name, place,
// size, text, font, colours, transform, tooltip, cursor, visibility), and
// the helpers the element tables share.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "ui/cml/CmlOutcome.h"

class CCmlObject;
class CxSkinCtrl;

namespace cml {

// One row of an element's table: applies value to the element's control.
template <class Control>
using Setter = CmlOutcome (*)(CCmlObject& element, Control& control, const std::wstring& value);
template <class Control>
using Table = std::unordered_map<std::wstring, Setter<Control>>;

// Looks name up in table; Unknown when it is not there.
template <class Control>
CmlOutcome ApplyFrom(const Table<Control>& table, CCmlObject& element, Control& control,
                     const std::wstring& name, const std::wstring& value) {
    const auto row = table.find(name);
    return row == table.end() ? CmlOutcome::Unknown : row->second(element, control, value);
}

CmlOutcome ApplyCommon(CCmlObject& element, CxSkinCtrl& control, const std::wstring& name,
                       const std::wstring& value);

// Resolves a picture value, checks that it loads and hands the path on.
CmlOutcome ApplyImage(CCmlObject& element, const std::wstring& value,
                      const std::function<void(const std::wstring& path)>& set);
// Applies an integer, a number, a colour; BadValue when it does not parse.
CmlOutcome ApplyInteger(const std::wstring& value, const std::function<void(int)>& set);
CmlOutcome ApplyNumber(const std::wstring& value, const std::function<void(double)>& set);
CmlOutcome ApplyColour(const std::wstring& value, const std::function<void(std::uint32_t)>& set);
// "None", "Uniform", "UniformToFill" give 1, 2, 3.
std::optional<int> StretchMode(const std::wstring& value);
// Transparency percent for an opacity value clamped to 0..1.
int TransparencyFor(double opacity);

}  // namespace cml
