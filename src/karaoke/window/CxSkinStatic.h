#pragma once
// A line of text in one colour and font, optionally centred. The text may
// be set from any thread (it is kept under its own lock); it is drawn on the
// user-interface thread, which lays it out only when it changed.
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/draw/TextLayout.h"
#include "ui/controls/CLayerWnd.h"

class CxSkinStatic : public CLayerWnd {
  public:
    void SetText(const std::wstring& text);
    std::wstring GetText() const;
    void SetColour(std::uint32_t argb) { colour_ = argb; }
    void SetCentred(bool centred) { centred_ = centred; }
    void SetFont(const platform::Font& font) { font_ = font; }
    const platform::Font& GetFont() const { return font_; }

    void Draw(platform::Graphics& g, const platform::Rect* clip) override;
    bool IsContainer() const override { return false; }
    // Clicks fall through to the window (it is dragged by them).
    bool HitTest(int, int) const override { return false; }

  private:
    mutable std::mutex mutex_;
    std::wstring text_;
    std::uint32_t colour_ = 0xFFFFFFFF;
    bool centred_ = false;
    platform::Font font_;
    platform::TextLayout layout_;
};
