#pragma once
// Builds the items of template lists through the markup controller: the
// item document becomes new content under the list, the way a page is
// built into its frame.
#include "ui/controls/IxSkinListCtrl2ItemBuilder.h"

class CCmlController;

class CCmlListCtrl2ItemBuilder : public IxSkinListCtrl2ItemBuilder {
  public:
    // controller outlives every list it builds for.
    explicit CCmlListCtrl2ItemBuilder(CCmlController& controller) : controller_(controller) {}
    CxSkinCtrl* BuildItem(const std::wstring& document, CxSkinCtrl& list,
                          const platform::Rect& rect) override;

  private:
    CCmlController& controller_;
};
