#pragma once
// What a template list reports to its page handler, each with the list's
// name.
#include <string>

class IxSkinListCtrl2Listener {
  public:
    virtual ~IxSkinListCtrl2Listener() = default;
    // Enter was pressed while an item was selected.
    virtual void OnItemActivated(const std::wstring& name, int index) = 0;
    // The user scrolled down to within two pixels of the end while no page
    // was loading: the handler may add the next page.
    virtual void OnNeedMore(const std::wstring& name) = 0;
};
