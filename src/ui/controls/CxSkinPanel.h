#pragma once
// A container control: draws its background and then its children,
// clipped to itself. Children take input first; a wheel notch no child
// takes scrolls the content (vertically while there is room, else
// horizontally) and tells the listener. Scrolling moves the children, so
// hit testing and painting need nothing special; the optional scroll bar
// stays in place and scrolls the content too.
#include <memory>
#include <string>

#include "platform/draw/Image.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/IxSkinPanel.h"
#include "ui/controls/IxSkinScrollbarListener.h"

class CxSkinScrollbar;

class CxSkinPanel : public CxSkinCtrl, public IxSkinPanel, public IxSkinScrollbarListener {
  public:
    static constexpr int kDefaultStep = 40;
    static constexpr int kScrollbarWidth = 10;

    CxSkinPanel() = default;

    // ---- IxSkinPanel ----
    void SetBkImage(const std::wstring& path) override;
    void SetStretchMode(int mode) override { stretchMode_ = mode; }
    void SetScrollStep(int vertical, int horizontal) override;
    void SetShowScrollbar(bool show) override;
    void ScrollTo(int x, int y) override;
    int GetScrollX() override { return scrollX_; }
    int GetScrollY() override { return scrollY_; }
    int GetContentWidth() override;
    int GetContentHeight() override;
    void SetListener(IxSkinPanelListener* listener) override { listener_ = listener; }

    // ---- IxSkinScrollbarListener (the own scroll bar) ----
    void OnScrollPosChanged(const std::wstring& name, int position, int flag) override;
    int CanScrollChange(const std::wstring&, int) override { return 1; }

    // ---- element ----
    bool IsContainer() const override { return true; }
    void LButtonDown(std::uint32_t flags, int x, int y) override;
    bool MouseWheel(std::uint32_t flags, int delta, int x, int y) override;
    // Children changed size or place: the scroll bar follows.
    void UpdateScrollbar();
    CxSkinScrollbar* Scrollbar() const { return scrollbar_; }

  protected:
    void DrawControl(platform::Graphics& g) override;
    void OnCreated() override;
    void Notify(int direction, int position);

  private:
    int MaxScrollX();
    int MaxScrollY();
    void MoveChildren(int dx, int dy);

    std::shared_ptr<const platform::Image> picture_;
    int stretchMode_ = 0;
    int stepY_ = kDefaultStep;
    int stepX_ = kDefaultStep;
    int scrollX_ = 0;
    int scrollY_ = 0;
    bool showScrollbar_ = false;
    CxSkinScrollbar* scrollbar_ = nullptr;  // a child: the tree owns it
    IxSkinPanelListener* listener_ = nullptr;
};
