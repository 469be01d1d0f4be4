#pragma once
// The karaoke window's horizontal slider: a range, a position, and four
// pictures (track, fill from the left edge to the thumb, thumb, thumb while
// pressed). It posts to its window kChanged (wParam = the slider) when the
// user moves the value, kPressed (lParam = the slider) when pressed and
// kReleased (wParam = the slider) when released.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/draw/Image.h"
#include "ui/controls/CLayerWnd.h"

class CMySlider : public CLayerWnd {
  public:
    static constexpr std::uint32_t kChanged = 0x600;
    static constexpr std::uint32_t kPressed = 0x601;
    static constexpr std::uint32_t kReleased = 0x602;

    // Pictures "<folder><name>.png"; a missing picture is not drawn.
    void SetPictures(const std::wstring& folder, const std::wstring& track,
                     const std::wstring& fill, const std::wstring& thumb,
                     const std::wstring& pressedThumb);
    void SetRange(int minimum, int maximum);
    int Minimum() const { return min_; }
    int Maximum() const { return max_; }
    // Refused (false, nothing changes) outside the range or on an empty range.
    bool SetPos(int position);
    int GetPos() const { return pos_; }
    void Enable(bool enabled);
    bool IsPressed() const { return pressed_; }

    // The thumb's centre: left + (pos - min) / (max - min) x width,
    // rounded; the left edge on an empty range.
    int ThumbX() const;
    // The position under x (clamped to the range).
    int PosFromX(int x) const;

    void Draw(platform::Graphics& g, const platform::Rect* clip) override;
    void LButtonDown(std::uint32_t flags, int x, int y) override;
    void MouseMove(std::uint32_t flags, int x, int y) override;
    void LButtonUp(std::uint32_t flags, int x, int y) override;
    bool IsContainer() const override { return false; }

  private:
    void Post(std::uint32_t message, bool inLParam);
    void MoveTo(int x);
    std::shared_ptr<const platform::Image> track_, fill_, thumb_, pressedThumb_;
    int min_ = 0;
    int max_ = 100;
    int pos_ = 0;
    bool pressed_ = false;
};
