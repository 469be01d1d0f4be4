#pragma once
// A skinned dialog on the headless backend with a fake clock for the tests
// of the sliders, scroll bars, panels, tabs, text boxes, menus and combo
// boxes: mouse and keys in the dialog's own coordinates, and listeners that
// record what the controls report as readable lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UiLoop.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/IxSkinComboBoxListener.h"
#include "ui/controls/IxSkinMenuListener.h"
#include "ui/controls/IxSkinPanelListener.h"
#include "ui/controls/IxSkinScrollbarListener.h"
#include "ui/controls/IxSkinSliderListener.h"
#include "ui/controls/IxSkinTabListener.h"
#include "ui/controls/IxSkinTextBoxListener.h"

namespace family_test {

// Every callback as one line, e.g. "pos:vol=15 flag 1".
class Log : public IxSkinSliderListener,
            public IxSkinScrollbarListener,
            public IxSkinPanelListener,
            public IxSkinTabListener,
            public IxSkinTextBoxListener,
            public IxSkinMenuListener,
            public IxSkinComboBoxListener {
  public:
    void OnPosChanged(const std::wstring& name, double value, int flag) override;
    int CanChange(const std::wstring& name, int candidate) override;
    void OnScrollPosChanged(const std::wstring& name, int position, int flag) override;
    int CanScrollChange(const std::wstring& name, int candidate) override;
    void OnPanelScroll(const std::wstring& name, int direction, int position) override;
    void OnSelect(const std::wstring& name, int index) override;
    void OnEnter(const std::wstring& name, const std::wstring& text) override;
    void OnContextMenu(const std::wstring& name) override;
    void OnTextChanged(const std::wstring& name) override;
    void OnFocusLost(const std::wstring& name, const std::wstring& text) override;
    void OnMenuCommand(const std::wstring& itemName, int value) override;
    void OnMenuSelect(const std::wstring& menuName, int flags,
                      const std::wstring& itemName) override;
    void OnComboSelChange(const std::wstring& name, int index) override;
    void OnComboCloseUp(const std::wstring& name) override;
    void OnComboEnter(const std::wstring& name, const std::wstring& value) override;
    void OnComboEditChanged(const std::wstring& name) override;

    std::vector<std::wstring> lines;
    // Candidates above this are vetoed while dragging.
    int vetoAbove = 1 << 30;
};

// The skinned dialog itself hands characters and input-method messages to
// its focused text box: the tests use it as the program does.
using Host = CxSkinDialog;

class FamilyFixture : public ::testing::Test {
  protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    FamilyFixture();
    ~FamilyFixture() override;

    void Open();
    void Pump();
    void Advance(unsigned ms);
    platform::Point Screen(int x, int y) const;
    void Move(int x, int y);
    void Press(int x, int y, std::uint32_t modifiers = 0);
    void Release(int x, int y);
    void Click(int x, int y, std::uint32_t modifiers = 0);
    void DoubleClick(int x, int y);
    void RightClick(int x, int y);
    void Wheel(int x, int y, int steps);
    // A key press (down and up) with modifier keys held.
    void Key(std::uint32_t vk, std::uint32_t modifiers = 0);
    void Type(const std::wstring& text);

    platform::HeadlessBackend backend_;
    platform::FakeClock clock_{1000};
    platform::UiLoop loop_{backend_, clock_};
    std::unique_ptr<Host> dialog_;
    Log log_;
};

// A PNG of one colour in a temporary folder; its path.
std::wstring Picture(const std::wstring& name, int width, int height, std::uint32_t argb);

}  // namespace family_test
