#pragma once
// "ListCtrl2": a template list. The common table first, then the list's
// own (background picture and colour, margins, item size, the scroll bar's
// and the scroll buttons' pictures); any other attribute goes to the list's
// SetProperty (item template, spacing, paging, empty prompt). The list
// builds its items through the markup controller.
#include "ui/cml/CCmlObject.h"

class CxSkinListCtrl2;

class CCmlListCtrl2 : public CCmlObject {
  public:
    using CCmlObject::CCmlObject;

    // The list's table and SetProperty, shared with "GroupListCtrl".
    static CmlOutcome ApplyList(CCmlObject& element, CxSkinListCtrl2& list,
                                const std::wstring& name, const std::wstring& value);
    // Gives list an item builder on the controller of context.
    static void GiveBuilder(CCmlContext& context, CxSkinListCtrl2& list);

  protected:
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;
    std::unique_ptr<CxSkinCtrl> MakeControl() override;
};
