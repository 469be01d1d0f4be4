#pragma once
// The mapping between a position in a range and the place of a thumb on a
// track, shared by sliders and scroll bars. Positions run from minimum to
// maximum; the thumb's leading edge runs from 0 to the track length less
// the thumb's length. A reversed track (a vertical slider) puts the
// minimum at the far end.
#include <cstdint>

class SkinTrackGeometry {
  public:
    void SetRange(int minimum, int maximum);
    // Track and thumb lengths in pixels; negative values count as 0.
    void SetLengths(int track, int thumb);
    void SetReversed(bool reversed) { reversed_ = reversed; }

    int Minimum() const { return min_; }
    int Maximum() const { return max_; }
    int TrackLength() const { return track_; }
    int ThumbLength() const { return thumb_; }
    // The pixels the thumb's leading edge can travel.
    int Travel() const;

    // Leading edge of the thumb for position (clamped to the range).
    int ThumbOffset(int position) const;
    // The position whose thumb centre lies nearest to pixel (clamped).
    int PositionAtCentre(int pixel) const;
    // The position whose thumb leading edge lies nearest to offset (clamped).
    int PositionAtOffset(int offset) const;
    int Clamp(int position) const;

  private:
    int min_ = 0;
    int max_ = 100;
    int track_ = 0;
    int thumb_ = 0;
    bool reversed_ = false;
};
