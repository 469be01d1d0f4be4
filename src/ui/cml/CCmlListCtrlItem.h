#pragma once
// "ListCtrlItem": the root of an item template, a panel with normal, over
// and selected pictures. The common table first, then its own.
#include "ui/cml/CCmlObject.h"

class CCmlListCtrlItem : public CCmlObject {
  public:
    using CCmlObject::CCmlObject;

  protected:
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;
    std::unique_ptr<CxSkinCtrl> MakeControl() override;
};
