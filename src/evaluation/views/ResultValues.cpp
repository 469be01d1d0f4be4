#include "evaluation/views/ResultValues.h"

namespace evaluation::views {

ResultValues ResultValues::FromFiles(const ScoreFileSet& files) {
    ResultValues v;
    v.pitch = files.radar.pitch;
    v.stability = files.radar.stability;
    v.performance = files.radar.performance;
    v.vibrato = files.radar.vibrato;
    v.portamento = files.radar.portamento;
    v.total = files.radar.total;
    for (const ScoreEvent& e : files.events) {
        v.vibratoCount += e.type == 3 ? 1 : 0;
        v.portamentoCount += e.type == 1 || e.type == 2 ? 1 : 0;
    }
    return v;
}

}  // namespace evaluation::views
