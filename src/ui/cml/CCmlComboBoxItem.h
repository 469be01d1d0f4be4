#pragma once
// "ComboBoxItem": one row of the combo box it stands in. Its values are
// kept until Commit, which adds the row to the combo box.
//
// The combo box's rows are texts: a row's name, its place under another row
// ("ParentIndex") and its pictures are read and reported as having no
// effect. A "ParentIndex" naming no row before this one is a bad value.
#include <string>

#include "ui/cml/CCmlObject.h"

class CCmlComboBox;

class CCmlComboBoxItem : public CCmlObject {
  public:
    explicit CCmlComboBoxItem(CCmlContext& context);

    int Commit() override;
    // An item adds itself to its parent's control; it makes none.
    void CreateControl() override {}

  protected:
    bool AcceptsAttributes() const override { return true; }
    // Only the item's own table.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;

  private:
    CCmlComboBox* Combo();

    std::wstring name_;
    std::wstring content_;
};
