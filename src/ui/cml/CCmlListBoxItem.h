#pragma once
// "ListBoxItem": one row of the parent list box. It keeps its name and
// text until Commit, then adds the row to the list box and forgets them.
// It makes no control of its own; outside a list box it adds nothing.
#include <string>

#include "ui/cml/CCmlObject.h"

class CCmlListBoxItem : public CCmlObject {
  public:
    explicit CCmlListBoxItem(CCmlContext& context);

    int Commit() override;
    void CreateControl() override {}

  protected:
    bool AcceptsAttributes() const override { return true; }
    // Only the item's own table.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;

  private:
    std::wstring name_;
    std::wstring content_;
};
