#pragma once
// "SkinMenuItem": one item of the menu it stands in. The menu makes the
// item at Commit; the item's other attributes are read and checked when
// they are set and applied, in document order, to the new item.
//
// A menu item draws one text font, one content picture (the icon) and the
// check mark itself: the hover-state fonts, glow colours, drawing options,
// highlight effect and the check, sub-menu and separator pictures are read
// and reported as having no effect.
#include <functional>
#include <string>
#include <vector>

#include "ui/cml/CCmlObject.h"

class CCmlMenu;
class CxSkinMenuItem;

class CCmlMenuItem : public CCmlObject {
  public:
    using Later = std::function<void(CxSkinMenuItem&)>;

    explicit CCmlMenuItem(CCmlContext& context);

    int Commit() override;
    // The menu makes the item; the element makes none.
    void CreateControl() override {}

    // ---- what the attribute table keeps ----
    std::wstring& Name() { return name_; }
    std::wstring& Content() { return content_; }
    int& Flags() { return flags_; }
    // Applies set to the item once the menu has made it; a value the item
    // refuses then is reported against the attribute.
    void Defer(const std::wstring& attribute, const std::wstring& value, Later set);

  protected:
    bool AcceptsAttributes() const override { return true; }
    // Only the item's own table.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;

  private:
    struct Deferred {
        std::wstring attribute;
        std::wstring value;
        Later set;
    };

    std::wstring name_;
    std::wstring content_;
    int flags_ = 0;
    std::vector<Deferred> deferred_;
};
