#pragma once
// A skinned dialog on the headless backend with a fake clock, the helpers
// to press, move and release on it in its own coordinates, a listener that
// records what buttons report, and pictures made in code.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UiLoop.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/IxSkinButtonListener.h"

namespace controls_test {

// What buttons reported, as "click:name", "right:name", "double:name".
class Recorder : public IxSkinButtonListener {
  public:
    void OnClick(const std::wstring& name) override { Add(L"click:" + name); }
    void OnRightClick(const std::wstring& name) override { Add(L"right:" + name); }
    void OnDoubleClick(const std::wstring& name) override { Add(L"double:" + name); }
    std::vector<std::wstring> events;
    std::function<void(const std::wstring&)> onEvent;

  private:
    void Add(const std::wstring& e) {
        events.push_back(e);
        if (onEvent) {
            onEvent(e);
        }
    }
};

// An element that records what reaches it.
class Probe : public CLayerWnd {
  public:
    explicit Probe(bool container = false) : container_(container) {}
    bool IsContainer() const override { return container_; }
    void LButtonDown(std::uint32_t f, int x, int y) override;
    void LButtonUp(std::uint32_t f, int x, int y) override;
    void MouseMove(std::uint32_t f, int x, int y) override;
    void MouseLeave() override;
    bool MouseWheel(std::uint32_t f, int delta, int x, int y) override;
    void KeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) override;
    void OnKillFocus() override { log.push_back(L"killfocus"); }
    int OnMessage(std::uint32_t message, std::intptr_t param, int) override;
    std::vector<std::wstring> log;

  private:
    bool container_;
};

class Fixture : public ::testing::Test {
  protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    Fixture();
    ~Fixture() override;

    // Opens and shows the dialog (kWidth x kHeight, grey) and paints it.
    void Open();
    // Handles what is due now.
    void Pump();
    void Advance(unsigned ms);
    // Mouse at a point of the dialog (its own coordinates).
    platform::Point Screen(int x, int y) const;
    void Move(int x, int y);
    void Press(int x, int y);
    void Release(int x, int y);
    void Click(int x, int y);
    void RightClick(int x, int y);

    // A button with a listener, created in parent (the dialog when null).
    CxSkinButton2* AddButton(const std::wstring& name, platform::Rect rect,
                             CLayerWnd* parent = nullptr);
    Probe* AddProbe(platform::Rect rect, CLayerWnd* parent = nullptr, bool container = false);

    platform::HeadlessBackend backend_;
    platform::FakeClock clock_{1000};
    platform::UiLoop loop_{backend_, clock_};
    std::unique_ptr<CxSkinDialog> dialog_;
    Recorder recorder_;
};

// A PNG of one colour (or a left/right split) written to a temporary
// folder; the path to it.
std::wstring MakePicture(const std::wstring& name, int width, int height, std::uint32_t argb,
                         std::uint32_t rightArgb = 0);
std::filesystem::path TempDir();

}  // namespace controls_test
