#pragma once
// "Tab": a panel of tab items (from "TabItem" children), laid out side by
// side or overlapped, with a background picture and the pictures, text
// colours, text position and text offsets every item gets.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/cml/CCmlObject.h"

class CxSkinTab;

class CCmlTab : public CCmlObject {
  public:
    // What a "TabItem" hands over at its Commit.
    struct Item {
        std::wstring name;
        std::wstring text;
        std::wstring tooltip;
        std::wstring image;
        int left = -1;  // below 0: placed after the previous item
        int top = -1;
    };
    // Item pictures, in the order unchecked normal, unchecked over, checked
    // normal, checked over.
    using ItemPictures = std::array<std::wstring, 4>;
    // Item text colours, in the order selected, over, down; unset ones keep
    // the item's own.
    using ItemColours = std::array<std::optional<std::uint32_t>, 3>;

    using CCmlObject::CCmlObject;

    // Adds the item to the tab with the item settings given to the tab;
    // its index, or -1 without a tab.
    int AddItem(const Item& item);
    CxSkinTab* TabCtrl() const;

    ItemPictures& Pictures() { return pictures_; }
    ItemColours& Colours() { return colours_; }
    std::optional<int>& TextPosition() { return textPosition_; }
    std::optional<int>& TextOffsetX() { return textOffsetX_; }
    std::optional<int>& TextOffsetY() { return textOffsetY_; }

  protected:
    // The common table, then the tab's.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;
    std::unique_ptr<CxSkinCtrl> MakeControl() override;

  private:
    ItemPictures pictures_;
    ItemColours colours_;
    std::optional<int> textPosition_, textOffsetX_, textOffsetY_;
};
