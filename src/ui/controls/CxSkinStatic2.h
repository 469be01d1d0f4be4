#pragma once
// A picture and/or text: the picture in a stretch mode (an animated GIF is
// played, its frame kept per control), the text with optional glow and
// markup tags stripped, and an optional border line.
#include <cstdint>
#include <memory>

#include "platform/draw/Image.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/IxSkinStatic.h"

class CxSkinStatic2 : public CxSkinCtrl, public IxSkinStatic {
  public:
    ~CxSkinStatic2() override;

    void SetSkin(const std::wstring& path) override;
    void SetStretchMode(int mode) override { stretchMode_ = mode; }
    void SetBorder(int width, std::uint32_t argb) override;
    void SetTextLighting(bool on) override { CxSkinCtrl::SetTextLighting(on); }
    void SetTextMarkup(bool on) override { CxSkinCtrl::SetTextMarkup(on); }
    void SetAntiAlias(bool on) override { CxSkinCtrl::SetAntiAlias(on); }

    CxSkinCtrl* Clone() override;
    void OnTimer(std::uintptr_t id) override;
    void OnHostReady() override;
    int Frame() const { return frame_; }
    bool Animating() const { return timer_ != 0; }

  protected:
    void DrawControl(platform::Graphics& g) override;
    void OnCreated() override;

  private:
    void StartAnimation();
    void StopAnimation();

    std::shared_ptr<const platform::Image> picture_;
    int stretchMode_ = 0;
    int borderWidth_ = 0;
    std::uint32_t borderColour_ = 0xFF000000;
    int frame_ = 0;
    std::uintptr_t timer_ = 0;
};
