#pragma once
// The scrolling pitch graph of a performance: 8 s across with the present
// moment at the centre, the reference melody as bars, the sung pitch as a
// cyan line up to the present, the present line with its band, the arrow at
// the sung pitch and the marks of the expression events; above it the
// melody strip (16 s across) with the small marks, and the counter of
// expression events at the graph's right end.
//
// Set up once per layout: the pictures that do not move (the grid layer,
// the present lines with their bands, the counter with its texts) are drawn
// there into layers of their own and only copied at each paint; no text is
// laid out per paint (the counter's number only when it changes). The data
// source is set for live or replay data. Only the user-interface thread
// uses a view.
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

    bool Shown() const { return switches_.graph && pictures_ != nullptr; }
    // The graph, the counter and the strip: PaintBackdrop then PaintMoving.
    void Paint(platform::Graphics& g);
    // The graph's ground, fill, grid and fade, which never change: a caller
    // that keeps a picture of the whole area draws this into it once.
    void PaintBackdrop(platform::Graphics& g);
    // Everything over the backdrop; parts outside g's clip are skipped.
    void PaintMoving(platform::Graphics& g);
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
    // The present line with its band, x at the sprite's kBandWidth.
    static platform::Surface PresentSprite(float height, float lineWidth, platform::Color colour);
    void BuildCounterLayer(int counted);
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
    static void PaintPresent(platform::Graphics& g, float x, float top, float bottom, float width,
                             platform::Color colour);
    void DrawPresent(platform::Graphics& g, const platform::Surface& sprite,
                     const evaluation::views::GraphScale& scale);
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
    platform::Surface graphPresent_;
    platform::Surface stripPresent_;
    std::vector<Note> notes_;
    platform::Path sungLine_;
    platform::TextLayout title_;
    platform::TextLayout unit_;
    platform::TextLayout count_;
    // The counter's picture, titles and number; redrawn when they change.
    platform::Surface counterLayer_;
    int shownCount_ = -1;
};
