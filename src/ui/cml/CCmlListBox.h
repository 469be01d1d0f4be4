#pragma once
// "ListBox": a list of text rows with its background, margins, row height,
// row pictures, colours and font, and the pictures of its scroll bar and
// scroll buttons. Its rows come from "ListBoxItem" children.
#include "ui/cml/CCmlObject.h"

class CCmlListBox : public CCmlObject {
  public:
    using CCmlObject::CCmlObject;

  protected:
    // The common table, then the list box's.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;
    std::unique_ptr<CxSkinCtrl> MakeControl() override;
};
