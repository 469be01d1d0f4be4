#pragma once
// The numbers the result panels show, as the score data files hold them.
#include "evaluation/ScoreFiles.h"

namespace evaluation::views {

struct ResultValues {
    float pitch = 0;
    float stability = 0;
    float performance = 0;
    float vibrato = 0;
    float portamento = 0;
    float total = 0;
    int vibratoCount = 0;     // vibrato events kept by the validation
    int portamentoCount = 0;  // up and down portamento events kept

    // The radar values and total of the feature report, and the counts of
    // its events of each kind (struck-off events have type 0). report: as
    // ParseFeatureTrack gives it, before the live count limits the events.
    static ResultValues FromFiles(const ScoreFileSet& report);
};

}  // namespace evaluation::views
