#pragma once
// What a grouped list reports to its page handler: an item was activated
// (clicked, or Enter pressed while it was selected), by its group and its
// place in the group.
#include <string>

class IxSkinGroupListCtrlListener {
  public:
    virtual ~IxSkinGroupListCtrlListener() = default;
    virtual void OnGroupItemActivated(const std::wstring& name, int group, int item) = 0;
};
