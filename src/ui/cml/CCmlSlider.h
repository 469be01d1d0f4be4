#pragma once
// "Slider": a slider or progress bar, horizontal or vertical, with bar,
// filled-bar and thumb pictures, a range, a step and a start position.
//
// "Minimum", "Maximum" and "Pos" are kept and applied at Commit, after all
// attributes, so their order in the document does not matter; they count in
// the slider's own units (a "SmallChange" of "0.5" makes ten units one
// displayed unit, so "Pos" 15 shows 1.5).
#include <optional>

#include "ui/cml/CCmlObject.h"

class CxSkinSlider;

class CCmlSlider : public CCmlObject {
  public:
    using CCmlObject::CCmlObject;

    // Range, then position, then the control's window.
    int Commit() override;

    // ---- what the attribute table keeps ----
    bool& Vertical() { return vertical_; }
    bool& Progress() { return progress_; }
    std::optional<int>& Minimum() { return minimum_; }
    std::optional<int>& Maximum() { return maximum_; }
    std::optional<int>& Position() { return position_; }
    // The slider form for the orientation and mode given so far.
    int Form() const;

  protected:
    // The common table, then the slider's.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;
    std::unique_ptr<CxSkinCtrl> MakeControl() override;

  private:
    CxSkinSlider* SliderCtrl() const;
    void ApplyRange(CxSkinSlider& slider);
    // Runs set; a value the slider refuses is reported against attribute.
    template <class Set>
    void Refusable(const wchar_t* attribute, int value, Set&& set);

    bool vertical_ = false;
    bool progress_ = false;
    std::optional<int> minimum_, maximum_, position_;
};
