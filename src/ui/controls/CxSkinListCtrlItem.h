#pragma once
// One item of a template list: a panel with a normal, an over and a
// selected picture. It takes the pointer's moves itself (it is no
// container to the window's routing) and hands them on to the control
// under the pointer, so that the list learns which item is hovered and the
// buttons of the item still show their own hover.
#include <memory>
#include <string>

#include "platform/draw/Image.h"
#include "ui/controls/CxSkinPanel.h"

class CxSkinListCtrlItem;

// Told by its items when the pointer enters or leaves one of them.
class IxSkinListCtrlItemOwner {
  public:
    virtual ~IxSkinListCtrlItemOwner() = default;
    virtual void OnItemHover(CxSkinListCtrlItem* item, bool hovered) = 0;
};

class CxSkinListCtrlItem : public CxSkinPanel {
  public:
    enum Picture { kNormal = 0, kOver = 1, kSelected = 2, kPictureCount = 3 };

    std::wstring GetTypeName() override { return L"control"; }

    // Pictures of the three states; an empty path leaves the slot. A
    // picture that cannot be loaded throws CxSkinControlsException.
    void SetSkinImage(int picture, const std::wstring& path);
    bool HasPicture(int picture) const;
    // The picture the item shows now: selected, else over, else normal
    // (a state without a picture of its own shows the normal one).
    int ShownPicture() const;

    void SetItemHovered(bool hovered);
    bool IsItemHovered() const { return hovered_; }
    void SetSelected(bool selected);
    bool IsSelected() const { return selected_; }
    void SetOwner(IxSkinListCtrlItemOwner* owner) { owner_ = owner; }

    // Whether the list shows the item at present (inside its active range).
    bool IsActive() const { return active_; }
    void SetActive(bool active) { active_ = active; }

    // The control named name in this item (the item itself included), or null.
    CxSkinCtrl* FindControl(const std::wstring& name);

    // ---- element ----
    bool IsContainer() const override { return false; }
    void MouseMove(std::uint32_t flags, int x, int y) override;
    void MouseLeave() override;

  protected:
    void DrawControl(platform::Graphics& g) override;

  private:
    // The deepest control under (x, y) that takes the pointer, or null.
    CLayerWnd* PointerTarget(int x, int y);
    // Forgets the control under the pointer, telling it that the pointer left.
    void LeaveChild();

    std::shared_ptr<const platform::Image> pictures_[kPictureCount];
    bool hovered_ = false;
    bool selected_ = false;
    bool active_ = true;
    IxSkinListCtrlItemOwner* owner_ = nullptr;
    CLayerWnd* pointerChild_ = nullptr;
};
