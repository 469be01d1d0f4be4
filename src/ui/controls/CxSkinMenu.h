#pragma once
// A pop-up menu: a skinned, auto-hidden pop-up window of its owner holding
// menu items. It opens at a point (left of or above it where the work area
// ends), never takes the activation from its owner, takes the keyboard
// while shown (Up/Down/Home/End skip separators and greyed items, Enter or
// Space chooses, Escape closes), and closes on a choice, on a press
// anywhere else in the program and when the program loses the focus.
#include <string>
#include <vector>

#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/IxSkinMenu.h"

class CxSkinCtrl;
class CxSkinMenuItem;

class CxSkinMenu : public CxSkinDialog, public IxSkinMenu {
  public:
    static constexpr int kMargin = 4;
    static constexpr int kDefaultMinWidth = 120;
    static constexpr int kTextPadding = 40;

    CxSkinMenu(platform::UiLoop& loop, platform::WindowId owner);
    ~CxSkinMenu() override;

    std::wstring GetTypeName() override { return L"SkinMenu"; }

    // ---- IxSkinMenu ----
    void AddItem(const std::wstring& name, const std::wstring& text, int flags, int value) override;
    void AddSeparator() override;
    int GetItemCount() override { return static_cast<int>(items_.size()); }
    void EnableItem(const std::wstring& name, bool enabled) override;
    void CheckItem(const std::wstring& name, bool checked) override;
    bool IsItemEnabled(const std::wstring& name) override;
    void SetOpacity(double opacity) override;
    void SetMenuBackground(std::uint32_t argb) override { backgroundColour_ = argb; }
    void SetMinWidth(int width) override;
    void TrackPopup(platform::Point screen) override;
    void Close() override;
    bool IsShown() override;
    void SetListener(IxSkinMenuListener* listener) override { listener_ = listener; }

    CxSkinMenuItem* Item(const std::wstring& name) const;
    CxSkinMenuItem* ItemAt(int index) const;
    // The highlighted row, -1 for none.
    int HotIndex() const { return hot_; }

    // From the items.
    void HoverItem(CxSkinMenuItem* item);
    void Choose(CxSkinMenuItem* item);

  protected:
    bool OnWindowMessage(const platform::Message& message, std::intptr_t& result) override;

  private:
    CxSkinMenuItem* Find(const std::wstring& name, const wchar_t* operation) const;
    void Layout();
    void SetHot(int index);
    // The next choosable row from hot_ in direction (+1/-1), wrapping.
    void StepHot(int direction);
    void OnKey(std::uint32_t key);

    std::vector<CxSkinMenuItem*> items_;  // elements of the tree: it owns them
    CxSkinCtrl* backdrop_ = nullptr;
    std::uint32_t backgroundColour_ = 0xF02A323C;
    int minWidth_ = kDefaultMinWidth;
    int hot_ = -1;
    int separators_ = 0;
    IxSkinMenuListener* listener_ = nullptr;
};
