#pragma once
// Template lists on a headless skinned dialog, with items built in code
// (a panel holding a label "title" and a button "BtnKTV") so that the
// list's own behaviour is tested without the markup layer, and a listener
// that records what the lists report.
#include <string>
#include <vector>

#include "FamilyFixture.h"
#include "ui/controls/CxSkinGroupListCtrl.h"
#include "ui/controls/CxSkinListCtrl2.h"
#include "ui/controls/IxSkinGroupListCtrlListener.h"
#include "ui/controls/IxSkinListCtrl2ItemBuilder.h"
#include "ui/controls/IxSkinListCtrl2Listener.h"

namespace list_test {

// Colours of the item pictures, distinct per state.
constexpr std::uint32_t kNormalColour = 0xFF203040;
constexpr std::uint32_t kOverColour = 0xFF40A040;
constexpr std::uint32_t kSelectedColour = 0xFFC03030;
constexpr std::uint32_t kTitleColour = 0xFF3050C0;

// Documents it knows: "Row" (an item), "Title" (a group title, 20 high),
// "NotAnItem" (a plain button), anything else cannot be built.
class CodeItems : public IxSkinListCtrl2ItemBuilder {
  public:
    CxSkinCtrl* BuildItem(const std::wstring& document, CxSkinCtrl& list,
                          const platform::Rect& rect) override;
    int built = 0;
};

class Events : public IxSkinListCtrl2Listener, public IxSkinGroupListCtrlListener {
  public:
    void OnItemActivated(const std::wstring& name, int index) override;
    void OnNeedMore(const std::wstring& name) override;
    void OnGroupItemActivated(const std::wstring& name, int group, int item) override;
    std::vector<std::wstring> lines;
    // Called inside OnNeedMore (a handler adding its next page).
    std::function<void()> onNeedMore;
};

// A list's place, item size, spacing and margins.
struct ListLayout {
    platform::Rect rect{10, 10, 310, 210};
    int itemWidth = 100, itemHeight = 50;
    int spacingX = 0, spacingY = 0;
    int margins[4] = {0, 0, 0, 0};
};

class ListFixture : public family_test::FamilyFixture {
  protected:
    using Layout = ListLayout;

    // A list named "List" in the dialog with count items, not yet shown.
    CxSkinListCtrl2* MakeList(const Layout& layout, int count);
    CxSkinGroupListCtrl* MakeGroupList(const Layout& layout);
    // Every item shown exactly when inside the active range, in its place.
    static void ExpectRangeApplied(CxSkinListCtrl2& list);
    // The pixel of the dialog's back buffer at (x, y), after painting.
    std::uint32_t PixelAt(int x, int y);

    Events events_;
};

}  // namespace list_test
