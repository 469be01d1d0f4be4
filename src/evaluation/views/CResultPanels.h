#pragma once
// The result panels after a performance: the total score in digit
// pictures, the five-axis radar (pitch, stability, performance, vibrato,
// portamento) and five gradient bars with their values and the vibrato and
// portamento counts. Text layouts are made at set-up; new results only
// change the number texts. The panels are drawn once into a layer of their
// own when set up or given new results; every paint copies that layer.
// Only the user-interface thread uses the panels.
#include <array>

#include "evaluation/views/ResultCaptions.h"
#include "evaluation/views/ResultLayout.h"
#include "evaluation/views/ResultPictures.h"
#include "evaluation/views/ResultValues.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/Surface.h"
#include "platform/draw/TextLayout.h"

class CResultPanels {
  public:
    static constexpr int kRows = 5;

    // layout, pictures and captions must outlive the panels.
    void Setup(const evaluation::views::ResultLayout& layout,
               const evaluation::views::ResultPictures& pictures,
               const evaluation::views::ResultCaptions& captions);
    void SetResults(const evaluation::views::ResultValues& values);
    const evaluation::views::ResultValues& Results() const { return values_; }
    // The five values in the order of the radar axes and the bars.
    std::array<float, kRows> RowValues() const;

    void Paint(platform::Graphics& g);

  private:
    void BuildLayer();
    void PaintTotal(platform::Graphics& g);
    void PaintRadar(platform::Graphics& g);
    void PaintBars(platform::Graphics& g);

    const evaluation::views::ResultLayout* layout_ = nullptr;
    const evaluation::views::ResultPictures* pictures_ = nullptr;
    evaluation::views::ResultValues values_;
    platform::TextLayout totalTitle_;
    std::array<platform::TextLayout, kRows> radarLabels_;
    std::array<platform::PointF, kRows> radarLabelAt_{};
    std::array<platform::TextLayout, kRows> barLabels_;
    std::array<platform::TextLayout, kRows> barValues_;
    std::array<platform::TextLayout, 2> barCounts_;
    std::array<platform::TextLayout, 2> barUnits_;
    platform::Surface layer_;  // from the panel origin to the area's right
    bool layerReady_ = false;
};
