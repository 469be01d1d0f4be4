#pragma once
// The attribute table every control element starts with (name, place,
// size, text, font, colours, transform, tooltip, cursor, visibility), and
// the helpers the element tables share.
#include <cstdint>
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
// A position or size within kMaxCoordinate of 0.
CmlOutcome ApplyCoordinate(const std::wstring& value, const std::function<void(int)>& set);
CmlOutcome ApplyColour(const std::wstring& value, const std::function<void(std::uint32_t)>& set);
CmlOutcome ApplyMargins(const std::wstring& value,
                        const std::function<void(int, int, int, int)>& set);
// A two-valued option: exactly "True" sets, exactly "False" clears, any
// other value leaves the option as it is (and is reported).
CmlOutcome ApplyOption(const std::wstring& value, const std::function<void(bool)>& set);
// "IN", "LEFT", "RIGHT": text inside, left or right of the content picture.
std::optional<int> TextPosition(const std::wstring& value);
// Font height of item rows: the integer part of a number, within 1..100.
std::optional<int> ItemFontHeight(const std::wstring& value);

// A value that reads in its syntax but names a property the control does
// not have: Applied becomes NoEffect, so the author hears of it.
CmlOutcome WithoutEffect(CmlOutcome checked);
// Table rows for such properties, one per value syntax.
template <class Control>
CmlOutcome NoEffectImage(CCmlObject& element, Control&, const std::wstring& value) {
    return WithoutEffect(ApplyImage(element, value, [](const std::wstring&) {}));
}
template <class Control>
CmlOutcome NoEffectInteger(CCmlObject&, Control&, const std::wstring& value) {
    return WithoutEffect(ApplyInteger(value, [](int) {}));
}
template <class Control>
CmlOutcome NoEffectColour(CCmlObject&, Control&, const std::wstring& value) {
    return WithoutEffect(ApplyColour(value, [](std::uint32_t) {}));
}
template <class Control>
CmlOutcome NoEffectMargins(CCmlObject&, Control&, const std::wstring& value) {
    return WithoutEffect(ApplyMargins(value, [](int, int, int, int) {}));
}
// Any text is a value (a boolean, a name, a font family).
template <class Control>
CmlOutcome NoEffectText(CCmlObject&, Control&, const std::wstring&) {
    return CmlOutcome::NoEffect;
}

// "None", "Uniform", "UniformToFill" give 1, 2, 3.
std::optional<int> StretchMode(const std::wstring& value);
// Transparency percent for an opacity value clamped to 0..1.
int TransparencyFor(double opacity);

}  // namespace cml
