/*
 * Log turns every control callback into one formatted line appended to lines, and answers the two
 * veto queries from vetoAbove. The fixture creates the dialog on its own loop and fake clock, and
 * Open shows it. Each input helper maps dialog coordinates to the screen through the window's
 * rect, hands the event to the headless backend, then drains the loop with Pump, so a test sees
 * every effect as soon as the helper returns. Advance moves the fake clock one millisecond at a
 * time with a Pump after each step, so timers fire in the order they fall due. Picture writes
 * solid-colour PNGs into one temporary folder shared by all its calls.
 */
#include "FamilyFixture.h"

#include <algorithm>
#include <filesystem>

#include "platform/draw/Surface.h"
#include "platform/text/Format.h"
#include "support/TempDir.h"
#include "ui/controls/CxSkinTextBox.h"

namespace family_test {

void Log::OnPosChanged(const std::wstring& name, double value, int flag) {
    lines.push_back(platform::Format(L"pos:{}={} flag {}", name, value, flag));
}

int Log::CanChange(const std::wstring&, int candidate) {
    // Returning 0 vetoes the candidate. With vetoAbove set to 50, a candidate of 51 gives 0 and 50
    // gives 1; the default of 1 << 30 lets almost any position through.
    return candidate > vetoAbove ? 0 : 1;
}

void Log::OnScrollPosChanged(const std::wstring& name, int position, int flag) {
    lines.push_back(platform::Format(L"scroll:{}={} flag {}", name, position, flag));
}

// Uses the same vetoAbove as CanChange, so one limit holds back sliders and scroll bars alike.
int Log::CanScrollChange(const std::wstring&, int candidate) {
    return candidate > vetoAbove ? 0 : 1;
}

void Log::OnPanelScroll(const std::wstring& name, int direction, int position) {
    lines.push_back(platform::Format(L"panel:{} dir {} at {}", name, direction, position));
}

void Log::OnSelect(const std::wstring& name, int index) {
    lines.push_back(platform::Format(L"select:{}={}", name, index));
}

void Log::OnEnter(const std::wstring& name, const std::wstring& text) {
    lines.push_back(platform::Format(L"enter:{}={}", name, text));
}

void Log::OnContextMenu(const std::wstring& name) {
    lines.push_back(L"context:" + name);
}

void Log::OnTextChanged(const std::wstring& name) {
    lines.push_back(L"changed:" + name);
}

void Log::OnFocusLost(const std::wstring& name, const std::wstring& text) {
    lines.push_back(platform::Format(L"focuslost:{}={}", name, text));
}

void Log::OnMenuCommand(const std::wstring& itemName, int value) {
    lines.push_back(platform::Format(L"command:{}={}", itemName, value));
}

void Log::OnMenuSelect(const std::wstring& menuName, int flags, const std::wstring& itemName) {
    lines.push_back(platform::Format(L"menu:{} flags {} item {}", menuName, flags, itemName));
}

void Log::OnComboSelChange(const std::wstring& name, int index) {
    lines.push_back(platform::Format(L"combo:{} sel {}", name, index));
}

void Log::OnComboCloseUp(const std::wstring& name) {
    lines.push_back(L"closeup:" + name);
}

void Log::OnComboEnter(const std::wstring& name, const std::wstring& value) {
    lines.push_back(platform::Format(L"comboenter:{}={}", name, value));
}

void Log::OnComboEditChanged(const std::wstring& name) {
    lines.push_back(L"comboedit:" + name);
}

FamilyFixture::FamilyFixture() {
    dialog_ = std::make_unique<Host>(loop_);
    dialog_->SetDialogSize(kWidth, kHeight);
    dialog_->Create();
}

FamilyFixture::~FamilyFixture() {
    // log_ is declared after dialog_, so member destruction alone would destroy log_ first; the
    // reset ends the dialog while log_ still exists.
    dialog_.reset();
}

void FamilyFixture::Open() {
    // On failure ASSERT_TRUE returns from Open, so the dialog is neither shown nor pumped.
    ASSERT_TRUE(dialog_->Open());
    dialog_->ShowDialog(true);
    Pump();
}

void FamilyFixture::Pump() {
    // RunPending is called until it returns false; the body is empty because the call itself does
    // the work.
    while (loop_.RunPending()) {
    }
}

void FamilyFixture::Advance(unsigned ms) {
    // Advance(20) makes twenty steps of one millisecond with twenty pumps, rather than one jump of
    // 20.
    for (unsigned done = 0; done < ms; ++done) {
        clock_.Advance(1);
        Pump();
    }
}

platform::Point FamilyFixture::Screen(int x, int y) const {
    // With the window at (300, 200), the dialog point (10, 5) becomes the screen point (310, 205).
    const platform::Rect r = loop_.GetRect(dialog_->Window());
    return {r.left + x, r.top + y};
}

void FamilyFixture::Move(int x, int y) {
    backend_.Move(Screen(x, y));
    Pump();
}

void FamilyFixture::Press(int x, int y, std::uint32_t modifiers) {
    // Far enough from the last press not to make a double click.
    clock_.Advance(platform::UiLoop::kDoubleClickMs + 1);
    backend_.Move(Screen(x, y));
    platform::InputEvent e;
    e.kind = platform::InputKind::ButtonDown;
    // The event goes to the window under the point, and its position is made local to that
    // window's rect.
    e.window = backend_.WindowAt(Screen(x, y));
    const platform::Rect r = loop_.GetRect(e.window);
    e.position = {Screen(x, y).x - r.left, Screen(x, y).y - r.top};
    e.modifiers = modifiers;
    // Without modifiers the backend's own press is used. With modifiers, the hand-built ButtonDown
    // that carries them is injected instead.
    if (modifiers == 0) {
        backend_.Press(Screen(x, y));
    } else {
        backend_.Inject(e);
    }
    Pump();
}

void FamilyFixture::Release(int x, int y) {
    backend_.Release(Screen(x, y));
    Pump();
}

void FamilyFixture::Click(int x, int y, std::uint32_t modifiers) {
    Press(x, y, modifiers);
    Release(x, y);
}

void FamilyFixture::DoubleClick(int x, int y) {
    // The second press bypasses Press, which would move the clock past kDoubleClickMs; instead it
    // comes 50 ms after the first click.
    Click(x, y);
    clock_.Advance(50);
    backend_.Press(Screen(x, y));
    backend_.Release(Screen(x, y));
    Pump();
}

void FamilyFixture::RightClick(int x, int y) {
    backend_.Move(Screen(x, y));
    backend_.Press(Screen(x, y), platform::MouseButton::Right);
    backend_.Release(Screen(x, y), platform::MouseButton::Right);
    Pump();
}

void FamilyFixture::Wheel(int x, int y, int steps) {
    backend_.Move(Screen(x, y));
    backend_.Wheel(Screen(x, y), steps);
    Pump();
}

void FamilyFixture::Key(std::uint32_t vk, std::uint32_t modifiers) {
    platform::InputEvent e;
    e.kind = platform::InputKind::KeyDown;
    e.key = vk;
    e.modifiers = modifiers;
    backend_.Inject(e);
    // The same event is reused, so the key-up carries the key and modifiers of the key-down.
    e.kind = platform::InputKind::KeyUp;
    backend_.Inject(e);
    Pump();
}

void FamilyFixture::Type(const std::wstring& text) {
    backend_.Type(text);
    Pump();
}

std::wstring Picture(const std::wstring& name, int width, int height, std::uint32_t argb) {
    // Because it is static, the folder is created on the first call and shared by all later ones;
    // two pictures with the same name get the same path.
    static const testing_support::TempDir dir;
    const std::filesystem::path path = dir.Path() / (name + L".png");
    platform::Surface surface(width, height);
    surface.Fill(argb);
    surface.SavePng(path.wstring());
    return path.wstring();
}

}  // namespace family_test
