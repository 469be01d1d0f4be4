#pragma once
// The elements whose controls are not available yet: "ListCtrl2",
// "GroupListCtrl", "ListCtrlItem". They parse and build their children,
// report once that they have no control, and take no attributes. Each
// becomes an element class of its own, listed in CmlElementFactory, when
// its control lands.
#include "ui/cml/CCmlObject.h"

class CCmlPendingElement : public CCmlObject {
  public:
    using CCmlObject::CCmlObject;
};
