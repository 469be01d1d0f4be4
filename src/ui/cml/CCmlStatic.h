#pragma once
// "Image" and "TextBlock": a picture and/or a text, with stretch mode,
// wrapping, border line and the text drawing flags.
#include <cstdint>

#include "ui/cml/CCmlObject.h"

class CxSkinStatic2;

class CCmlStatic : public CCmlObject {
  public:
    using CCmlObject::CCmlObject;

    // The border is drawn in this colour until "BorderLineColor" says.
    static constexpr std::uint32_t kDefaultBorderColour = 0xFF000000;
    // The format flag that keeps text on one line.
    static constexpr int kNoWrap = 4096;

    int& BorderWidth() { return borderWidth_; }
    std::uint32_t& BorderColour() { return borderColour_; }

  protected:
    // The common table, then the static's.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;
    std::unique_ptr<CxSkinCtrl> MakeControl() override;

  private:
    int borderWidth_ = 0;
    std::uint32_t borderColour_ = kDefaultBorderColour;
};
