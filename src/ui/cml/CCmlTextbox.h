#pragma once
// "TextBox": a single-line text box with its options (clear button,
// password, digits only, natural number, read-only), maximum length, hint
// text, selection and caret colours and the margins of its text area.
#include "ui/cml/CCmlObject.h"

class CxSkinTextBox;

class CCmlTextbox : public CCmlObject {
  public:
    using CCmlObject::CCmlObject;

    // "IsNumberOnly" and "IsNatural" are one input mode of the box: the
    // element keeps both options so that clearing one leaves the other.
    bool& NumberOnly() { return numberOnly_; }
    bool& Natural() { return natural_; }
    void ApplyMode(CxSkinTextBox& box) const;

  protected:
    // The common table, then the text box's.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;
    std::unique_ptr<CxSkinCtrl> MakeControl() override;

  private:
    bool numberOnly_ = false;
    bool natural_ = false;
};
