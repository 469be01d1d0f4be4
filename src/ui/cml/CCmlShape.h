#pragma once
// "Shape": a rectangle, ellipse or triangle filled with a colour or a
// linear gradient.
#include <array>

#include "ui/cml/CCmlObject.h"

class CCmlShape : public CCmlObject {
  public:
    using CCmlObject::CCmlObject;

    // Start (x, y) and end (x, y) of the gradient, relative to the shape.
    std::array<double, 4>& GradientPoints() { return points_; }

  protected:
    // The common table, then the shape's.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;
    std::unique_ptr<CxSkinCtrl> MakeControl() override;

  private:
    std::array<double, 4> points_{0, 0, 1, 1};
};
