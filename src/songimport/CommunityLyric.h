#pragma once
// Turns a community song into the lines of the program's lyric document.
// Golden notes sing like normal ones; freestyle and rap notes keep their
// words without a reference pitch. In a duet each part's lines carry the
// part's mark ({M} for the first, {W} for the second, {C} for both); where
// lines of two parts overlap in time they share one lyric line, the one
// that starts first timed word by word (it gives the reference melody) and
// the other as plain text beside it.
#include <vector>

#include "songimport/CommunitySong.h"
#include "songimport/LyricWriter.h"

namespace songimport {

class CommunityLyric {
  public:
    static std::vector<LyricDraftLine> Lines(const CommunitySong& song);
    // Notes that give the reference melody a pitch.
    static int PitchedNoteCount(const CommunitySong& song);
};

}  // namespace songimport
