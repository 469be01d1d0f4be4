/*
 * Declares the shape control. Its shape and fill are stored as plain ints compared with the Shape
 * and Fill enums, so an unknown shape draws as a rectangle and an unknown fill draws no fill.
 */
#pragma once
// A rectangle, ellipse or (upward) triangle, filled with nothing, a solid
// colour or a linear gradient through any number of stops, with an
// optional outline.
#include <cstdint>
#include <vector>

#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/IxSkinShape.h"

class CxSkinShape : public CxSkinCtrl, public IxSkinShape {
  public:
    enum Shape { kRectangle = 0, kEllipse = 1, kTriangle = 2 };
    enum Fill { kNoFill = 0, kSolid = 1, kGradient = 2 };

    void SetShapeType(int type) override { shape_ = type; }
    void SetFillType(int type) override { fill_ = type; }
    void SetFillColor(std::uint32_t argb) override { colour_ = argb; }
    void SetGradientPoints(double x1, double y1, double x2, double y2) override;
    void AddGradientStop(double offset, std::uint32_t argb) override;
    void SetStroke(int width, std::uint32_t argb) override;
    CxSkinCtrl* Clone() override;

  protected:
    void DrawControl(platform::Graphics& g) override;

  private:
    struct Stop {
        double offset;
        std::uint32_t argb;
    };
    platform::Path Outline() const;
    void FillGradient(platform::Graphics& g, const platform::Path& outline) const;

    int shape_ = kRectangle;
    int fill_ = kNoFill;
    std::uint32_t colour_ = 0xFFFFFFFF;
    // The gradient's start and end as fractions of the width and height. The defaults run from the
    // left edge to the right along the top.
    double x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 0;
    // Kept sorted by offset by AddGradientStop.
    std::vector<Stop> stops_;
    int strokeWidth_ = 0;
    std::uint32_t strokeColour_ = 0xFF000000;
};
