/*
 * Copies the radar values and the total from the score files and counts events by type: type 3 as
 * vibrato, types 1 and 2 as portamento, and any other type as neither.
 */
#include "evaluation/views/ResultValues.h"

namespace evaluation::views {

ResultValues ResultValues::FromFiles(const ScoreFileSet& report) {
    ResultValues v;
    v.pitch = report.radar.pitch;
    v.stability = report.radar.stability;
    v.performance = report.radar.performance;
    v.vibrato = report.radar.vibrato;
    v.portamento = report.radar.portamento;
    v.total = report.radar.total;
    for (const ScoreEvent& e : report.events) {
        v.vibratoCount += e.type == 3 ? 1 : 0;
        v.portamentoCount += e.type == 1 || e.type == 2 ? 1 : 0;
    }
    return v;
}

}  // namespace evaluation::views
