/*
 * Defines the attribute table that every skinned control shares, plus the parsing helpers that
 * element-specific tables build on. Each helper parses the raw value, calls the given setter only
 * when parsing succeeded, and reports Applied, BadValue or MissingPicture, so a bad value never
 * reaches a control. The font style bits and the two skew factors can only be set as a
 * combination, so they are kept on the element and resent whole each time one part changes. Range
 * rules live here too: font sizes are clamped, scales fall back or are capped, and opacity becomes
 * a transparency percentage.
 */
#include "ui/cml/CmlAttributes.h"

#include <cmath>

#include "ui/cml/CCmlObject.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/CxSkinImageCache.h"

namespace cml {
namespace {

// Bits combined in the element's FontBits; each font attribute sets or clears one and leaves the
// others alone.
constexpr int kFontBold = 1;
constexpr int kFontItalic = 2;
constexpr int kFontUnderline = 4;
// Font sizes outside 1 to 100 are clamped, not rejected.
constexpr double kMinFontSize = 1, kMaxFontSize = 100;
// Bounds used by ScaleFor.
constexpr double kMinScale = 0.1, kMaxScale = 10;
// Skew angles are given in degrees and stored as a fraction of this limit.
constexpr int kMaxSkew = 45;
// The program's own cursor resource the "None" cursor names; it does not
// exist, so no cursor shows.
constexpr int kNoCursorResource = 301;

// Pairs an accepted cursor name with the identifier handed to SetCursor.
struct CursorName {
    const wchar_t* name;
    int identifier;
};
// The system cursor set's identifiers.
constexpr CursorName kCursors[] = {
    {L"Arrow", 32512},    {L"Hand", 32649},    {L"Ibeam", 32513},    {L"Cross", 32515},
    {L"No", 32648},       {L"SizeAll", 32646}, {L"SizeNESW", 32643}, {L"SizeNS", 32645},
    {L"SizeNWSE", 32642}, {L"SizeWE", 32644},  {L"UpArrow", 32516},  {L"WaitCursor", 32514},
};

// Example: with FontBits at 1 (bold), FontItalic="True" makes it 3, and FontWeight="Normal" then
// clears bit 1 and leaves 2. The full set is sent to the control each time.
CmlOutcome SetFontBit(CCmlObject& e, CxSkinCtrl& c, int bit, bool on) {
    e.FontBits() = on ? (e.FontBits() | bit) : (e.FontBits() & ~bit);
    c.SetFontStyle(e.FontBits());
    return CmlOutcome::Applied;
}

CmlOutcome SetCursor(CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
    if (v == L"None") {
        c.SetCursor(kNoCursorResource, false);
        return CmlOutcome::Applied;
    }
    // Names are matched exactly, case included.
    for (const CursorName& cursor : kCursors) {
        if (v == cursor.name) {
            c.SetCursor(cursor.identifier, true);
            return CmlOutcome::Applied;
        }
    }
    // Any other name shows the arrow, and is worth telling the author.
    c.SetCursor(kCursors[0].identifier, true);
    return CmlOutcome::BadValue;
}

// Example: SkewAngleX="15" stores 15/45, about 0.333, as the x factor and sends it along with the
// stored y factor.
CmlOutcome SetSkew(CCmlObject& e, CxSkinCtrl& c, const std::wstring& v, bool x) {
    return ApplyInteger(v, [&](int degrees) {
        const int clamped = (degrees < -kMaxSkew || degrees > kMaxSkew) ? kMaxSkew : degrees;
        (x ? e.SkewX() : e.SkewY()) = static_cast<double>(clamped) / kMaxSkew;
        c.SetSkew(e.SkewX(), e.SkewY());
    });
}

// Values below 0.1, including zero and negatives, fall back to 1.0, and values above 10 are capped
// at 10. For example, 0.05 gives 1.0, 25 gives 10 and 2.5 stays 2.5.
double ScaleFor(double value) {
    return value < kMinScale ? 1.0 : std::min(value, kMaxScale);
}

using CtrlTable = Table<CxSkinCtrl>;

// Built once on first use; each element's Apply consults it before its own table.
const CtrlTable& CommonTable() {
    static const CtrlTable table = {
        {L"Name",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             c.SetName(v);
             return CmlOutcome::Applied;
         }},
        {L"Left",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             return ApplyCoordinate(v, [&](int n) { c.SetLeft(n); });
         }},
        {L"Top",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             return ApplyCoordinate(v, [&](int n) { c.SetTop(n); });
         }},
        {L"Width",
         [](CCmlObject& e, CxSkinCtrl& c, const std::wstring& v) {
             // Negative widths are rejected. An accepted width is set on the control and also
             // recorded on the element.
             const auto n = ParseCoordinate(v);
             if (!n || *n < 0) {
                 return CmlOutcome::BadValue;
             }
             c.SetWidth(*n);
             e.RecordWidth(*n);
             return CmlOutcome::Applied;
         }},
        {L"Height",
         [](CCmlObject& e, CxSkinCtrl& c, const std::wstring& v) {
             const auto n = ParseCoordinate(v);
             if (!n || *n < 0) {
                 return CmlOutcome::BadValue;
             }
             c.SetHeight(*n);
             e.RecordHeight(*n);
             return CmlOutcome::Applied;
         }},
        {L"Text",
         [](CCmlObject& e, CxSkinCtrl& c, const std::wstring& v) {
             // The displayed text goes through the element's Text lookup. When the raw value is a
             // language key, the key itself is also handed to the control.
             c.SetText(e.Text(L"Text", v));
             if (CCmlContext::IsLanguageKey(v)) {
                 c.SetLanguageKey(v);
             }
             return CmlOutcome::Applied;
         }},
        {L"Cursor", SetCursor},
        {L"Foreground",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             return ApplyColour(v, [&](std::uint32_t argb) { c.SetForeground(argb); });
         }},
        {L"Foreground.Disabled",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             return ApplyColour(v, [&](std::uint32_t argb) { c.SetForegroundDisabled(argb); });
         }},
        {L"FontFamily",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             c.SetFontFamily(v);
             return CmlOutcome::Applied;
         }},
        {L"FontSize",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             return ApplyNumber(
                 v, [&](double n) { c.SetFontSize(Clamp(n, kMinFontSize, kMaxFontSize)); });
         }},
        {L"FontWeight",
         [](CCmlObject& e, CxSkinCtrl& c, const std::wstring& v) {
             // Only the exact value "Bold" sets bold; any other weight clears it.
             return SetFontBit(e, c, kFontBold, v == L"Bold");
         }},
        {L"FontItalic",
         [](CCmlObject& e, CxSkinCtrl& c, const std::wstring& v) {
             return SetFontBit(e, c, kFontItalic, ParseBool(v));
         }},
        {L"FontUnderline",
         [](CCmlObject& e, CxSkinCtrl& c, const std::wstring& v) {
             return SetFontBit(e, c, kFontUnderline, ParseBool(v));
         }},
        {L"FontUnit",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             // Only "pixel" and "point" are accepted; otherwise the unit stays as it was.
             if (v != L"pixel" && v != L"point") {
                 return CmlOutcome::BadValue;
             }
             c.SetFontUnit(v == L"pixel" ? CxSkinCtrl::kUnitPixel : CxSkinCtrl::kUnitPoint);
             return CmlOutcome::Applied;
         }},
        {L"Text.HorizontalAlignment",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             // "Left" gives 0 and "Right" gives 2; every other value, including "Center", gives 1.
             c.SetTextAlignment(v == L"Left" ? 0 : v == L"Right" ? 2 : 1);
             return CmlOutcome::Applied;
         }},
        {L"Text.VerticalAlignment",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             // Same scheme vertically: "Top" gives 0, "Bottom" gives 2, and anything else gives 1.
             c.SetLineAlignment(v == L"Top" ? 0 : v == L"Bottom" ? 2 : 1);
             return CmlOutcome::Applied;
         }},
        {L"Tooltip",
         [](CCmlObject& e, CxSkinCtrl& c, const std::wstring& v) {
             c.SetTooltip(e.Text(L"Tooltip", v));
             return CmlOutcome::Applied;
         }},
        {L"ToolTip",
         [](CCmlObject& e, CxSkinCtrl& c, const std::wstring& v) {
             // Both spellings of the tooltip attribute are accepted and behave the same.
             c.SetTooltip(e.Text(L"ToolTip", v));
             return CmlOutcome::Applied;
         }},
        {L"Tag",
         [](CCmlObject& e, CxSkinCtrl& c, const std::wstring& v) {
             c.SetTag(e.Text(L"Tag", v));
             return CmlOutcome::Applied;
         }},
        {L"Visibility",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             // Only the exact value "Hidden" hides the control; any other value shows it.
             c.SetVisible(v != L"Hidden");
             return CmlOutcome::Applied;
         }},
        {L"Opacity",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             return ApplyNumber(v, [&](double n) { c.SetTransparency(TransparencyFor(n)); });
         }},
        {L"TransformOrigin",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             const auto pair = ParseNumberPair(v);
             if (!pair) {
                 return CmlOutcome::BadValue;
             }
             // Each origin coordinate is clamped into 0 to 1, so a pair of 1.5 and -0.2 becomes
             // (1, 0).
             c.SetTransformOrigin(Clamp((*pair)[0], 0, 1), Clamp((*pair)[1], 0, 1));
             return CmlOutcome::Applied;
         }},
        {L"RotateAngle",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             // Angles are clamped into 0 to 360 rather than wrapped, so 400 becomes 360.
             return ApplyNumber(v, [&](double n) { c.SetRotation(Clamp(n, 0, 360)); });
         }},
        {L"ScaleX",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             return ApplyNumber(v, [&](double n) { c.SetScaleX(ScaleFor(n)); });
         }},
        {L"ScaleY",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             return ApplyNumber(v, [&](double n) { c.SetScaleY(ScaleFor(n)); });
         }},
        {L"SkewAngleX", [](CCmlObject& e, CxSkinCtrl& c,
                           const std::wstring& v) { return SetSkew(e, c, v, true); }},
        {L"SkewAngleY", [](CCmlObject& e, CxSkinCtrl& c,
                           const std::wstring& v) { return SetSkew(e, c, v, false); }},
        {L"Background",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             // "Transparent" is sent as the colour value 0; any other value must parse as a
             // colour.
             if (v == L"Transparent") {
                 c.SetBackgroundColor(0);
                 return CmlOutcome::Applied;
             }
             return ApplyColour(v, [&](std::uint32_t argb) { c.SetBackgroundColor(argb); });
         }},
        {L"Freeze",
         [](CCmlObject&, CxSkinCtrl& c, const std::wstring& v) {
             // Only the exact value "True" has an effect; any other value is accepted and changes
             // nothing.
             if (v == L"True") {
                 c.SetFreeze(true);
             }
             return CmlOutcome::Applied;
         }},
    };
    return table;
}

}  // namespace

CmlOutcome ApplyCommon(CCmlObject& element, CxSkinCtrl& control, const std::wstring& name,
                       const std::wstring& value) {
    // Callers treat an Unknown result as a name outside the shared table and go on to their own
    // table.
    return ApplyFrom(CommonTable(), element, control, name, value);
}

CmlOutcome ApplyImage(CCmlObject& element, const std::wstring& value,
                      const std::function<void(const std::wstring& path)>& set) {
    // The value is resolved to a path through the context and loaded into the shared image cache.
    // If the load fails, the result is MissingPicture and the setter is never called, so the
    // control keeps its previous picture.
    const std::wstring path = element.Context().ImagePath(value);
    if (!CxSkinImageCache::Instance().Load(path)) {
        return CmlOutcome::MissingPicture;
    }
    set(path);
    return CmlOutcome::Applied;
}

CmlOutcome ApplyInteger(const std::wstring& value, const std::function<void(int)>& set) {
    const auto n = ParseInteger(value);
    if (!n) {
        return CmlOutcome::BadValue;
    }
    set(*n);
    return CmlOutcome::Applied;
}

CmlOutcome ApplyCoordinate(const std::wstring& value, const std::function<void(int)>& set) {
    const auto n = ParseCoordinate(value);
    if (!n) {
        return CmlOutcome::BadValue;
    }
    set(*n);
    return CmlOutcome::Applied;
}

CmlOutcome ApplyNumber(const std::wstring& value, const std::function<void(double)>& set) {
    const auto n = ParseNumber(value);
    if (!n) {
        return CmlOutcome::BadValue;
    }
    set(*n);
    return CmlOutcome::Applied;
}

CmlOutcome ApplyColour(const std::wstring& value, const std::function<void(std::uint32_t)>& set) {
    const auto argb = ParseColour(value);
    if (!argb) {
        return CmlOutcome::BadValue;
    }
    set(*argb);
    return CmlOutcome::Applied;
}

CmlOutcome ApplyMargins(const std::wstring& value,
                        const std::function<void(int, int, int, int)>& set) {
    const auto margins = ParseMargins(value);
    if (!margins) {
        return CmlOutcome::BadValue;
    }
    set((*margins)[0], (*margins)[1], (*margins)[2], (*margins)[3]);
    return CmlOutcome::Applied;
}

// Only the exact strings "True" and "False" are accepted; "true" or "1" give BadValue.
CmlOutcome ApplyOption(const std::wstring& value, const std::function<void(bool)>& set) {
    if (value != L"True" && value != L"False") {
        return CmlOutcome::BadValue;
    }
    set(value == L"True");
    return CmlOutcome::Applied;
}

// Maps the three accepted spellings to 1, 2 and 3; anything else, including lowercase, gives
// nullopt.
std::optional<int> TextPosition(const std::wstring& value) {
    if (value == L"IN") {
        return 1;
    }
    if (value == L"LEFT") {
        return 2;
    }
    if (value == L"RIGHT") {
        return 3;
    }
    return std::nullopt;
}

std::optional<int> ItemFontHeight(const std::wstring& value) {
    const auto n = ParseNumber(value);
    if (!n) {
        return std::nullopt;
    }
    // The number is truncated, then clamped: 12.7 gives 12, 0.5 gives 1 and 250 gives 100.
    return static_cast<int>(Clamp(std::trunc(*n), kMinFontSize, kMaxFontSize));
}

// Lets an entry validate a value yet report that it had no effect: Applied becomes NoEffect, while
// BadValue or MissingPicture pass through unchanged.
CmlOutcome WithoutEffect(CmlOutcome checked) {
    return checked == CmlOutcome::Applied ? CmlOutcome::NoEffect : checked;
}

// "None", "Uniform" and "UniformToFill" give 1, 2 and 3; anything else gives nullopt, which
// callers report as BadValue.
std::optional<int> StretchMode(const std::wstring& value) {
    if (value == L"None") {
        return 1;
    }
    if (value == L"Uniform") {
        return 2;
    }
    if (value == L"UniformToFill") {
        return 3;
    }
    return std::nullopt;
}

int TransparencyFor(double opacity) {
    // Opacity is clamped to 0..1 and inverted into a rounded percentage. For example, 1 gives 0,
    // 0.25 gives 75 and 0.333 gives 67, while 2 and -1 act as 1 and 0.
    return static_cast<int>(std::lround(100.0 - 100.0 * Clamp(opacity, 0, 1)));
}

}  // namespace cml
