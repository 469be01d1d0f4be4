#pragma once
// Builds an item of a template list from its template document. The
// markup layer supplies it: the lists sit below the markup model and
// reach it only through this interface.
#include <string>

#include "platform/ui/UiTypes.h"

class CxSkinCtrl;

class IxSkinListCtrl2ItemBuilder {
  public:
    virtual ~IxSkinListCtrl2ItemBuilder() = default;
    // Builds the document named document (a name in the skin folder,
    // without ".cml") as a new child of list, placed in rect (the list's
    // coordinates). The root control of the document, or null when it
    // cannot be built.
    virtual CxSkinCtrl* BuildItem(const std::wstring& document, CxSkinCtrl& list,
                                  const platform::Rect& rect) = 0;
};
