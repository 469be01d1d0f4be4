#pragma once
// The operations of a drawn shape.
#include <cstdint>

class IxSkinShape {
  public:
    virtual ~IxSkinShape() = default;
    // 0 rectangle, 1 ellipse, 2 triangle.
    virtual void SetShapeType(int type) = 0;
    // 0 nothing, 1 solid colour, 2 linear gradient.
    virtual void SetFillType(int type) = 0;
    virtual void SetFillColor(std::uint32_t argb) = 0;
    // Start and end of the gradient, relative to the shape's box (0..1).
    virtual void SetGradientPoints(double x1, double y1, double x2, double y2) = 0;
    // A colour at offset 0..1 along the gradient.
    virtual void AddGradientStop(double offset, std::uint32_t argb) = 0;
    virtual void SetStroke(int width, std::uint32_t argb) = 0;
};
