/*
 * Configures a shape element through two tables: the common attributes first, then the shape's
 * own, both applied to the CxSkinShape that MakeControl creates. The gradient's start and end
 * points are kept on the element, so each point attribute sends all four coordinates to the
 * control. Gradient stops are read as a whole before any is added.
 */
#include "ui/cml/CCmlShape.h"

#include <utility>
#include <vector>

#include "ui/cml/CmlAttributes.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinShape.h"

namespace {

using Shape = CxSkinShape;

// at 0 writes the start x and y, and at 2 the end. For example, StartPoint "0,0.5" sends 0, 0.5,
// 1, 1 when the end is still at its default. A bad pair changes nothing.
CmlOutcome SetPoint(CCmlObject& e, Shape& s, const std::wstring& v, std::size_t at) {
    const auto pair = cml::ParseNumberPair(v);
    if (!pair) {
        return CmlOutcome::BadValue;
    }
    auto& points = static_cast<CCmlShape&>(e).GradientPoints();
    points[at] = (*pair)[0];
    points[at + 1] = (*pair)[1];
    s.SetGradientPoints(points[0], points[1], points[2], points[3]);
    return CmlOutcome::Applied;
}

// "offset,colour;offset,colour;...": every stop must read, or none is added.
CmlOutcome SetStops(CCmlObject&, Shape& s, const std::wstring& v) {
    std::vector<std::pair<double, std::uint32_t>> stops;
    std::wstring_view rest(v);
    // An empty value adds no stops and still returns Applied.
    while (!rest.empty()) {
        const std::size_t end = rest.find(L';');
        const std::wstring_view stop = rest.substr(0, end);
        rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
        // Empty segments, such as one left by a trailing ";", are skipped.
        if (stop.empty()) {
            continue;
        }
        const std::size_t comma = stop.find(L',');
        const auto offset = cml::ParseNumber(stop.substr(0, comma));
        // A stop without a comma has no colour, so the whole value fails.
        const auto colour = comma == std::wstring_view::npos
                                ? std::nullopt
                                : cml::ParseColour(stop.substr(comma + 1));
        if (!offset || !colour) {
            return CmlOutcome::BadValue;
        }
        stops.emplace_back(*offset, *colour);
    }
    for (const auto& [offset, colour] : stops) {
        s.AddGradientStop(offset, colour);
    }
    return CmlOutcome::Applied;
}

const cml::Table<Shape>& ShapeTable() {
    static const cml::Table<Shape> table = {
        {L"Type",
         [](CCmlObject&, Shape& s, const std::wstring& v) {
             // Any value other than "Ellipse" or "Triangle" selects type 0 and is never reported
             // as bad.
             s.SetShapeType(v == L"Ellipse" ? 1 : v == L"Triangle" ? 2 : 0);
             return CmlOutcome::Applied;
         }},
        {L"Fill",
         [](CCmlObject&, Shape& s, const std::wstring& v) {
             // An unrecognised value means no fill.
             s.SetFillType(v == L"Gradient" ? Shape::kGradient
                           : v == L"Solid"  ? Shape::kSolid
                                            : Shape::kNoFill);
             return CmlOutcome::Applied;
         }},
        {L"Solid.Color",
         [](CCmlObject&, Shape& s, const std::wstring& v) {
             return cml::ApplyColour(v, [&](std::uint32_t argb) { s.SetFillColor(argb); });
         }},
        {L"Gradient.StartPoint",
         [](CCmlObject& e, Shape& s, const std::wstring& v) { return SetPoint(e, s, v, 0); }},
        {L"Gradient.EndPoint",
         [](CCmlObject& e, Shape& s, const std::wstring& v) { return SetPoint(e, s, v, 2); }},
        {L"Gradient.Stops", SetStops},
    };
    return table;
}

}  // namespace

CmlOutcome CCmlShape::Apply(const std::wstring& name, const std::wstring& value) {
    // Without a shape control, every name is Unknown.
    auto* control = dynamic_cast<Shape*>(Ctrl());
    if (!control) {
        return CmlOutcome::Unknown;
    }
    // Names the common table knows never reach the shape table.
    const CmlOutcome common = cml::ApplyCommon(*this, *control, name, value);
    if (common != CmlOutcome::Unknown) {
        return common;
    }
    return cml::ApplyFrom(ShapeTable(), *this, *control, name, value);
}

std::unique_ptr<CxSkinCtrl> CCmlShape::MakeControl() {
    return std::make_unique<CxSkinShape>();
}
