#pragma once
// "GroupListCtrl": a grouped template list, with the template list's
// attribute table; its own properties (title template, group spacing, items
// per group) reach the list's SetProperty.
#include "ui/cml/CCmlObject.h"

class CCmlGroupListCtrl : public CCmlObject {
  public:
    using CCmlObject::CCmlObject;

  protected:
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;
    std::unique_ptr<CxSkinCtrl> MakeControl() override;
};
