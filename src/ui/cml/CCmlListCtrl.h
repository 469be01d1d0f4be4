#pragma once
// "ListCtrl": the picture-backed list, with its background picture or
// colour; its rows come from the page that fills it.
#include "ui/cml/CCmlObject.h"

class CCmlListCtrl : public CCmlObject {
  public:
    using CCmlObject::CCmlObject;

  protected:
    // The common table, then the list's.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;
    std::unique_ptr<CxSkinCtrl> MakeControl() override;
};
