#pragma once
// The scrolling pitch graph of a performance: 8 s across with the present
// moment at the centre, the reference melody as bars, the sung pitch as a
// cyan line up to the present, the present line with its band, the arrow at
// the sung pitch and the marks of the expression events; above it the
// melody strip (16 s across) with the small marks, and the counter of
// expression events at the graph's right end.
//
// Set up once per layout (pictures, text layouts and the cached grid layer
// are made there, never per paint); the data source is set for live or
// replay data. Only the user-interface thread uses a view.
#include <string>
#include <vector>

#include "evaluation/views/GraphScale.h"
#include "evaluation/views/IPitchGraphData.h"
#include "evaluation/views/ResultCaptions.h"
#include "evaluation/views/ResultPictures.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/Surface.h"
#include "platform/draw/TextLayout.h"

class CPitchGraphView {
  public:
    struct Switches {
        bool graph = true;
        bool reference = true;
        bool sung = true;
        bool upMarks = true;
        bool downAndVibratoMarks = true;
    };

    // The strip lies 139 pixels in from the graph's sides, from y 30 to 96.
    static constexpr int kStripInset = 139;
    static constexpr int kStripTop = 30;
    static constexpr int kStripBottom = 96;
    static constexpr int kCounterWidth = 147;

    // pictures and captions must outlive the view.
    void Setup(const evaluation::views::GraphRect& graph,
               const evaluation::views::ResultPictures& pictures,
               const evaluation::views::ResultCaptions& captions);
    // Not owned; null shows no evaluation. Set after Setup (the counter's
    // title depends on it).
    void SetData(const evaluation::views::IPitchGraphData* data);
    // The range from the highest code of the key-shifted melody.
    void SetHighestCode(int highestCode);
    void SetSwitches(const Switches& switches) { switches_ = switches; }
    // Moves both time origins so that the position lies at the present x.
    void SetPosition(int positionMs);
    int Position() const { return positionMs_; }

    // The graph, the counter and the strip.
    void Paint(platform::Graphics& g);
    // The current level of the gauge (0..100 as the data gives it).
    float Level() const;

    const evaluation::views::GraphScale& GraphScale() const { return graph_; }
    const evaluation::views::GraphScale& StripScale() const { return strip_; }
    // The counter's number as the last paint showed it.
    int ShownCount() const { return shownCount_; }

  private:
    struct Note {
        int startMs;
        int endMs;
        int code;
    };
    void BuildGridLayer();
    void BuildBarSprites();
    // A note's rounded bar in box; sung: with the past colours over it.
    static void PaintBarShape(platform::Graphics& g, const platform::RectF& box, float half,
                              bool sung);
    // A bar from x0 to x1 put together from a sprite's ends and middle.
    void PaintBar(platform::Graphics& g, const platform::Surface& sprite, float x0, float x1,
                  float top);
    // Notes of the items overlapping [fromMs, toMs) into notes_.
    void CollectNotes(int fromMs, int toMs);
    void PaintGraph(platform::Graphics& g);
    void PaintBars(platform::Graphics& g);
    void PaintSung(platform::Graphics& g);
    void PaintPresent(platform::Graphics& g, float x, float top, float bottom, float width,
                      platform::Color colour);
    void PaintArrow(platform::Graphics& g);
    void PaintMarks(platform::Graphics& g);
    void PaintCounter(platform::Graphics& g);
    void PaintStrip(platform::Graphics& g);
    void PaintStripMarks(platform::Graphics& g);
    const evaluation::views::Picture* MarkPicture(int type, bool small) const;
    bool OnNote(int timeMs) const;

    evaluation::views::GraphScale graph_;
    evaluation::views::GraphScale strip_;
    const evaluation::views::ResultPictures* pictures_ = nullptr;
    const evaluation::views::ResultCaptions* captions_ = nullptr;
    const evaluation::views::IPitchGraphData* data_ = nullptr;
    Switches switches_;
    int positionMs_ = 0;
    platform::Surface gridLayer_;
    platform::Surface barAhead_;
    platform::Surface barSung_;
    int barCap_ = 0;
    std::vector<Note> notes_;
    platform::TextLayout title_;
    platform::TextLayout unit_;
    platform::TextLayout count_;
    int shownCount_ = -1;
};
