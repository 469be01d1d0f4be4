/*
 * Implements the test fixture: a skinned dialog on the headless backend, driven by a fake clock
 * that only moves when a test moves it. Each input helper turns dialog coordinates into screen
 * coordinates, feeds the backend and then pumps the loop, so every event has been fully handled
 * when the helper returns. Children must be added before Open() and input sent only after it.
 * Probe logs each event that reaches it, and MakePicture writes PNG files into one temporary
 * folder per process.
 */
#include "ControlsFixture.h"

#include <random>

#include "platform/draw/Graphics.h"
#include "platform/draw/Surface.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace controls_test {

void Probe::LButtonDown(std::uint32_t f, int x, int y) {
    // A container logs nothing and lets the base class route the press, as a panel would.
    if (container_) {
        // A container hands the press on, as panels do.
        CLayerWnd::LButtonDown(f, x, y);
        return;
    }
    log.push_back(platform::Format(L"down {} {}", x, y));
    // Taking focus and capture here lets the element tests check focus moves and see moves and the
    // release that happen outside the probe.
    SetFocus();
    Root()->SetCaptureElement(this);
}
void Probe::LButtonUp(std::uint32_t f, int x, int y) {
    if (container_) {
        CLayerWnd::LButtonUp(f, x, y);
        return;
    }
    log.push_back(platform::Format(L"up {} {}", x, y));
}
void Probe::MouseMove(std::uint32_t, int x, int y) {
    log.push_back(platform::Format(L"move {} {}", x, y));
}
void Probe::MouseLeave() {
    log.push_back(L"leave");
    // The base class still runs after the entry is logged, so its own handling of the leave still
    // happens.
    CLayerWnd::MouseLeave();
}
bool Probe::MouseWheel(std::uint32_t, int delta, int x, int y) {
    log.push_back(platform::Format(L"wheel {} {} {}", delta, x, y));
    // Returning true marks the wheel turn as handled.
    return true;
}
void Probe::KeyDown(std::uint32_t key, std::uint32_t, std::uint32_t) {
    log.push_back(platform::Format(L"key {}", key));
}
int Probe::OnMessage(std::uint32_t message, std::intptr_t param, int) {
    log.push_back(platform::Format(L"message {} {}", message, param));
    // The fixed 7 is what the message test expects to come back through Send.
    return 7;
}

Fixture::Fixture() {
    dialog_ = std::make_unique<CxSkinDialog>(loop_);
    dialog_->SetDialogSize(kWidth, kHeight);
    dialog_->Create();
}

Fixture::~Fixture() {
    // Resetting in the body destroys the dialog, and the buttons that point at recorder_, before
    // any member destructor runs, so recorder_ outlives them.
    dialog_.reset();
}

void Fixture::Open() {
    ASSERT_TRUE(dialog_->Open());
    dialog_->ShowDialog(true);
    Pump();
}

void Fixture::Pump() {
    // RunPending returns true while it still finds work, so this runs until nothing more is due.
    while (loop_.RunPending()) {
    }
}

void Fixture::Advance(unsigned ms) {
    // In steps, so that timers due on the way fire in order.
    for (unsigned done = 0; done < ms;) {
        // The step is always 1 ms, so Advance(500) is 500 clock steps, each followed by a pump,
        // and a timer due at 500 ms fires at exactly that step.
        const unsigned step = std::min(ms - done, 1u);
        clock_.Advance(step);
        done += step;
        Pump();
    }
}

platform::Point Fixture::Screen(int x, int y) const {
    const platform::Rect r = loop_.GetRect(dialog_->Window());
    return {r.left + x, r.top + y};
}

void Fixture::Move(int x, int y) {
    backend_.Move(Screen(x, y));
    Pump();
}
void Fixture::Press(int x, int y) {
    // Far enough from the last press not to make a double click.
    clock_.Advance(platform::UiLoop::kDoubleClickMs + 1);
    backend_.Move(Screen(x, y));
    backend_.Press(Screen(x, y));
    Pump();
}
void Fixture::Release(int x, int y) {
    backend_.Release(Screen(x, y));
    Pump();
}
void Fixture::Click(int x, int y) {
    Press(x, y);
    Release(x, y);
}
void Fixture::RightClick(int x, int y) {
    backend_.Move(Screen(x, y));
    // Unlike Press, this does not advance the clock.
    backend_.Press(Screen(x, y), platform::MouseButton::Right);
    backend_.Release(Screen(x, y), platform::MouseButton::Right);
    Pump();
}

CxSkinButton2* Fixture::AddButton(const std::wstring& name, platform::Rect rect,
                                  CLayerWnd* parent) {
    auto* button = new CxSkinButton2();
    button->SetName(name);
    button->SetListener(&recorder_);
    button->Create(rect, parent ? parent : dialog_.get(), 0);
    return button;
}

Probe* Fixture::AddProbe(platform::Rect rect, CLayerWnd* parent, bool container) {
    auto* probe = new Probe(container);
    probe->Create(rect, parent ? parent : dialog_.get(), 0);
    return probe;
}

std::filesystem::path TempDir() {
    // The lambda runs once, on the first call, so every picture in the process goes into one
    // folder whose name carries a random suffix.
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("vk-controls-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

std::wstring MakePicture(const std::wstring& name, int width, int height, std::uint32_t argb,
                         std::uint32_t rightArgb) {
    platform::Surface s(width, height);
    {
        platform::Graphics g(s);
        g.Clear(platform::Color::Argb(argb));
        // A rightArgb of zero means one colour. Otherwise the right half is filled from width / 2,
        // so an 8-pixel-wide picture gets columns 4 to 7 in the second colour.
        if (rightArgb) {
            g.FillRect({static_cast<float>(width) / 2, 0, static_cast<float>(width) / 2,
                        static_cast<float>(height)},
                       platform::Brush::Solid(platform::Color::Argb(rightArgb)));
        }
    }
    // The path goes through UTF-8 to the wide form the controls take.
    const std::wstring path = platform::FromUtf8((TempDir() / platform::ToUtf8(name)).string());
    s.SavePng(path);
    return path;
}

}  // namespace controls_test
