/*
 * Configures a slider element by writing settings straight to its CxSkinSlider or keeping them on
 * the element. Orientation and Type each store one flag and then resend Form, which combines both,
 * so their order in the document does not matter. Minimum, Maximum and Pos are only kept. Commit
 * passes them through ApplyRange, range first and then position, turning an exception from the
 * control into a BadValue finding. It then clears them, so a later Commit does not apply them
 * again.
 */
#include "ui/cml/CCmlSlider.h"

#include <cmath>
#include <exception>
#include <string_view>

#include "platform/text/Utf.h"
#include "ui/cml/CmlAttributes.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinSlider.h"

namespace {

using Slider = CxSkinSlider;

CCmlSlider& Self(CCmlObject& e) {
    return static_cast<CCmlSlider&>(e);
}

// The template argument picks the picture slot, giving one table function per slot.
template <int picture>
CmlOutcome Picture(CCmlObject& e, Slider& s, const std::wstring& v) {
    return cml::ApplyImage(e, v, [&](const std::wstring& path) { s.SetSkinImage(picture, path); });
}

// The field is set only when the value reads as an integer.
CmlOutcome Kept(const std::wstring& v, std::optional<int>& field) {
    return cml::ApplyInteger(v, [&](int n) { field = n; });
}

// "0.5" gives scale 10 and step 5: n digits after the point make the scale
// 10^n and the step is the number without its point. Without a point the
// step is the integer.
struct Step {
    int scale = 1;
    int step = 0;
};
// For example, "0.25" has two digits, so the step is read from "025" as 25 and the scale is 100.
// "-0.5" gives step -5 and scale 10. "5." gives step 5 and scale 1.
std::optional<Step> ParseStep(const std::wstring& value) {
    if (!cml::ParseNumber(value)) {
        return std::nullopt;
    }
    const std::size_t point = value.find(L'.');
    if (point == std::wstring::npos) {
        const auto n = cml::ParseInteger(value);
        return n ? std::optional<Step>(Step{1, *n}) : std::nullopt;
    }
    std::size_t end = point + 1;
    while (end < value.size() && value[end] >= L'0' && value[end] <= L'9') {
        ++end;
    }
    const std::size_t digits = end - point - 1;
    // Longer fractions are refused rather than rounded.
    if (digits > static_cast<std::size_t>(Slider::kMaxScaleDigits)) {
        return std::nullopt;
    }
    const auto step = cml::ParseInteger(value.substr(0, point) + value.substr(point + 1, digits));
    if (!step) {
        return std::nullopt;
    }
    // lround turns the floating power into the exact integer.
    return Step{static_cast<int>(std::lround(std::pow(10.0, static_cast<double>(digits)))), *step};
}

// Integers separated by ",".
bool IsIntegerList(const std::wstring& value) {
    std::wstring_view rest(value);
    while (true) {
        const std::size_t comma = rest.find(L',');
        // An empty entry, as in "1,,2" or a trailing comma, makes the list bad.
        if (!cml::ParseInteger(rest.substr(0, comma))) {
            return false;
        }
        if (comma == std::wstring_view::npos) {
            return true;
        }
        rest = rest.substr(comma + 1);
    }
}

const cml::Table<Slider>& SliderTable() {
    static const cml::Table<Slider> table = {
        {L"Orientation",
         [](CCmlObject& e, Slider& s, const std::wstring& v) {
             // Every value except exactly "Horizontal" makes the slider vertical.
             Self(e).Vertical() = v != L"Horizontal";
             s.SetForm(Self(e).Form());
             return CmlOutcome::Applied;
         }},
        {L"Type",
         [](CCmlObject& e, Slider& s, const std::wstring& v) {
             // Only "ProgressBar" selects the progress form.
             Self(e).Progress() = v == L"ProgressBar";
             s.SetForm(Self(e).Form());
             return CmlOutcome::Applied;
         }},
        {L"Image.Bar.Normal", Picture<Slider::kBar>},
        {L"Image.Bar.Color", Picture<Slider::kFilled>},
        {L"Image.Thumb.Normal", Picture<Slider::kThumb>},
        {L"Image.Thumb.MouseOver", Picture<Slider::kThumbOver>},
        {L"Image.Thumb.MouseDown", Picture<Slider::kThumbDown>},
        // A disabled slider is drawn faded from its normal pictures.
        {L"Image.Bar.Disable", cml::NoEffectImage<Slider>},
        {L"Image.Bar.Color.Disable", cml::NoEffectImage<Slider>},
        {L"Image.Thumb.Disable", cml::NoEffectImage<Slider>},
        {L"Minimum",
         [](CCmlObject& e, Slider&, const std::wstring& v) { return Kept(v, Self(e).Minimum()); }},
        {L"Maximum",
         [](CCmlObject& e, Slider&, const std::wstring& v) { return Kept(v, Self(e).Maximum()); }},
        {L"Pos",
         [](CCmlObject& e, Slider&, const std::wstring& v) {
             return cml::ApplyNumber(v, [&](double n) {
                 // Clamping before rounding keeps the value within int. For example, 3e9 becomes
                 // 2000000000.
                 Self(e).Position() = static_cast<int>(std::lround(cml::Clamp(n, -2e9, 2e9)));
             });
         }},
        {L"SmallChange",
         [](CCmlObject&, Slider& s, const std::wstring& v) {
             // Unlike the range, step and scale reach the control immediately.
             const auto step = ParseStep(v);
             if (!step) {
                 return CmlOutcome::BadValue;
             }
             s.SetSmallChange(step->step);
             s.SetValueScale(step->scale);
             return CmlOutcome::Applied;
         }},
        {L"Tooltip.Show",
         [](CCmlObject&, Slider& s, const std::wstring& v) {
             s.SetValueTip(cml::ParseBool(v));
             return CmlOutcome::Applied;
         }},
        {L"Ticks",
         [](CCmlObject&, Slider&, const std::wstring& v) {
             // The list is checked but has no effect.
             return IsIntegerList(v) ? CmlOutcome::NoEffect : CmlOutcome::BadValue;
         }},
        {L"ThumbOffsetX", cml::NoEffectInteger<Slider>},
        {L"ThumbOffsetY", cml::NoEffectInteger<Slider>},
    };
    return table;
}

}  // namespace

int CCmlSlider::Form() const {
    if (progress_) {
        return vertical_ ? Slider::kProgressVertical : Slider::kProgressHorizontal;
    }
    return vertical_ ? Slider::kVertical : Slider::kHorizontal;
}

CmlOutcome CCmlSlider::Apply(const std::wstring& name, const std::wstring& value) {
    Slider* slider = SliderCtrl();
    if (!slider) {
        return CmlOutcome::Unknown;
    }
    const CmlOutcome common = cml::ApplyCommon(*this, *slider, name, value);
    if (common != CmlOutcome::Unknown) {
        return common;
    }
    return cml::ApplyFrom(SliderTable(), *this, *slider, name, value);
}

// Only exceptions derived from std::exception are turned into reports, with their message
// converted from UTF-8. Others propagate.
template <class Set>
void CCmlSlider::Refusable(const wchar_t* attribute, int value, Set&& set) {
    try {
        set();
    } catch (const std::exception& e) {
        context_.Diagnostics().Report(CCmlDiagnostics::Kind::BadValue, ElementName(), attribute,
                                      std::to_wstring(value), platform::FromUtf8(e.what()));
    }
}

void CCmlSlider::ApplyRange(Slider& slider) {
    // A bound not given is taken from the control. For example, Minimum 10 alone becomes
    // SetRange(10, current maximum). A refusal is reported against Maximum when it was given,
    // otherwise against Minimum.
    if (minimum_ || maximum_) {
        const int low = minimum_.value_or(slider.GetMin());
        const int high = maximum_.value_or(slider.GetMax());
        Refusable(maximum_ ? L"Maximum" : L"Minimum", maximum_ ? high : low,
                  [&] { slider.SetRange(low, high); });
    }
    // The position is set after the range, so it is checked against the new bounds.
    if (position_) {
        Refusable(L"Pos", *position_, [&] { slider.SetPos(*position_, false); });
    }
}

int CCmlSlider::Commit() {
    if (Slider* slider = SliderCtrl()) {
        ApplyRange(*slider);
    }
    // Cleared whether or not a slider control existed.
    minimum_.reset();
    maximum_.reset();
    position_.reset();
    return CCmlObject::Commit();
}

std::unique_ptr<CxSkinCtrl> CCmlSlider::MakeControl() {
    return std::make_unique<CxSkinSlider>();
}

// Null when there is no control or it is not a slider.
Slider* CCmlSlider::SliderCtrl() const {
    return dynamic_cast<CxSkinSlider*>(Ctrl());
}
