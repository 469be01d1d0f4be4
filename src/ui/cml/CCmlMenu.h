#pragma once
// "SkinMenu": the root of a document built into an existing pop-up menu
// (LoadWindow with a menu); its "SkinMenuItem" children become the menu's
// items. A pop-up menu belongs to a window of its own, so a "SkinMenu"
// written inside another document has no control.
//
// The menu sizes itself to its widest item and opens where it is asked:
// its margins, width limits, tracking alignment and background picture are
// read and reported as having no effect.
#include "ui/cml/CCmlObject.h"

class CxSkinMenu;

class CCmlMenu : public CCmlObject {
  public:
    // An element of a document: no control.
    explicit CCmlMenu(CCmlContext& context);
    // The wrapper of a menu given to LoadWindow.
    CCmlMenu(CCmlContext& context, CxSkinMenu& menu);

    // The wrapped menu exists already.
    int Commit() override { return menu_ ? 1 : 0; }
    CxSkinMenu* Menu() const { return menu_; }

  protected:
    // Only the menu's own table.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;

  private:
    CxSkinMenu* menu_ = nullptr;
};
