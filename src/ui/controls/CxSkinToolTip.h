#pragma once
// The tooltip of one skinned window: a pop-up of the user-interface layer
// that never takes the activation. The host relays pointer moves; after the
// pointer rests on a registered tool for the delay, the tip shows beside
// the pointer, and it hides when the pointer leaves the tool, a button is
// pressed, the host loses the activation, or after the show time.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/Surface.h"
#include "platform/ui/UiLoop.h"
#include "ui/controls/CxSkinToolTipInfo.h"

class CxSkinToolTip : public platform::WindowHandler {
  public:
    static constexpr unsigned kInitialDelayMs = 500;
    static constexpr unsigned kShowTimeMs = 5000;
    static constexpr std::uint32_t kBackground = 0xF0303036;
    static constexpr std::uint32_t kBorder = 0xFF8A8A96;
    static constexpr std::uint32_t kTextColour = 0xFFF2F2F2;

    CxSkinToolTip(platform::UiLoop& loop, platform::WindowId owner);
    ~CxSkinToolTip() override;

    void AddTool(CLayerWnd* element, const std::wstring& text);
    void RemoveTool(CLayerWnd* element);
    const std::vector<CxSkinToolTipInfo>& Tools() const { return tools_; }
    const CxSkinToolTipInfo* FindTool(const CLayerWnd* element) const;

    // The pointer moved to point (the host's coordinates) over root's tree.
    void RelayMouseMove(platform::Point point, CLayerWnd* root);
    // A press, the pointer leaving the host, or the host deactivated.
    void Pop();

    bool Showing() const;
    const std::wstring& ShownText() const { return shownText_; }
    // What the tip window shows (for screenshots).
    const platform::Surface& Picture() const { return surface_; }
    platform::WindowId Window() const { return window_; }
    std::intptr_t OnMessage(const platform::Message& message) override;

  private:
    enum TimerId : std::uintptr_t { kDelayTimer = 1, kPopTimer = 2 };
    const CxSkinToolTipInfo* ToolAt(platform::Point point) const;
    void Show();

    platform::UiLoop& loop_;
    platform::WindowId owner_;
    platform::WindowId window_ = 0;
    std::vector<CxSkinToolTipInfo> tools_;
    const CLayerWnd* current_ = nullptr;
    std::wstring shownText_;
    platform::Surface surface_;
};
