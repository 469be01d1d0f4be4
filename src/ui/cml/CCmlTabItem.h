#pragma once
// "TabItem": one item of the tab it stands in. Its values are kept until
// Commit, which adds the item to the tab.
//
// Elements written inside a tab item are built into the tab, and the first
// of them becomes the item's page: shown while the item is selected,
// hidden otherwise.
#include <optional>
#include <string>

#include "ui/cml/CCmlObject.h"

class CCmlTab;

class CCmlTabItem : public CCmlObject {
  public:
    explicit CCmlTabItem(CCmlContext& context);

    int Commit() override;
    // An item adds itself to its parent's control; it makes none.
    void CreateControl() override {}
    // The tab: the control the item's page elements go into.
    IxSkinObject* GetControl() override;
    // Hands the page to the tab before the element tree goes.
    void Release() override;

  protected:
    bool AcceptsAttributes() const override { return true; }
    // Only the item's own table.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;

  private:
    CCmlTab* Tab();
    void HandOverPage();

    std::wstring name_, text_, tooltip_, image_;
    std::optional<int> left_, top_;
    int index_ = -1;
};
