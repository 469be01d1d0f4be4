#pragma once
// What a panel tells its page handler when its content scrolls.
#include <string>

class IxSkinPanelListener {
  public:
    static constexpr int kVertical = 0;
    static constexpr int kHorizontal = 1;

    virtual ~IxSkinPanelListener() = default;
    // direction kVertical or kHorizontal; position the new scroll offset.
    virtual void OnPanelScroll(const std::wstring& name, int direction, int position) = 0;
};
