/*
 * Drives ResultAreaView for the karaoke area. In live mode the pitch graph reads from the score
 * engine. In replay mode it reads from the recording loaded from the record folder, and the result
 * panels are filled from that recording at once. SetPosition updates the frame_ that Paint hands
 * to the view. Paint also maps the area's phase onto the view's phases.
 */
#include "karaoke/window/CResultAreaAdapter.h"

#include "evaluation/EngineFunctions.h"

// live_ wraps the score engine for the live pitch graph.
CResultAreaAdapter::CResultAreaAdapter() : live_(GetScoreEngine()) {}

void CResultAreaAdapter::Setup(const KaraokeAreaSetup& setup) {
    replayMode_ = setup.replay;
    // sang_ is reset on every setup. It becomes true at the first SetPosition that reports the
    // song as started and stays true.
    sang_ = false;
    recordFolder_ = setup.recordFolder;
    view_.Setup(setup.programFolder, setup.largeLayout,
                evaluation::views::ResultCaptions::Load(setup.programFolder, setup.languageCode));
    view_.SetLive(!setup.replay);
    if (setup.replay) {
        LoadReplayData();
    } else {
        // The graph is given the address of the member live_.
        view_.Graph().SetData(&live_);
        view_.Graph().SetHighestCode(live_.HighestCode());
    }
}

void CResultAreaAdapter::SetPosition(int positionMs, bool started) {
    frame_.positionMs = positionMs;
    frame_.songStarted = started;
    sang_ = sang_ || started;
    // Before the song starts the key may still change, and the graph's
    // range with it.
    if (!replayMode_ && !started) {
        view_.Graph().SetHighestCode(live_.HighestCode());
    }
    view_.Graph().SetPosition(positionMs);
}

void CResultAreaAdapter::LoadReplayData() {
    replay_.Load(recordFolder_);
    view_.Graph().SetData(&replay_);
    view_.Graph().SetHighestCode(replay_.HighestCode());
    // In replay mode the recorded results are shown without waiting for the song's end.
    view_.Panels().SetResults(replay_.Results());
}

void CResultAreaAdapter::ShowResults(const KaraokeResultValues& v) {
    evaluation::views::ResultValues values;
    values.pitch = v.pitch;
    values.stability = v.stability;
    values.performance = v.performance;
    values.vibrato = v.vibrato;
    values.portamento = v.portamento;
    values.total = v.total;
    values.vibratoCount = v.vibratoCount;
    values.portamentoCount = v.portamentoCount;
    // The values are copied field by field into the view's own result type.
    view_.Panels().SetResults(values);
}

void CResultAreaAdapter::Paint(platform::Graphics& g, const platform::Rect& area,
                               KaraokeAreaPhase phase,
                               const std::function<void(platform::Graphics&)>& lyrics) {
    switch (phase) {
        case KaraokeAreaPhase::kWaiting:
            // Before the song has started the wait is for the song itself.
            view_.SetPhase(sang_ ? ResultAreaView::Phase::Preparing
                                 : ResultAreaView::Phase::Loading);
            break;
        case KaraokeAreaPhase::kResults:
            view_.SetPhase(ResultAreaView::Phase::Results);
            break;
        case KaraokeAreaPhase::kSinging:
            view_.SetPhase(ResultAreaView::Phase::Singing);
            break;
    }
    // The integer area is converted to the view's float rectangle of left, top, width and height.
    view_.Paint(g,
                {static_cast<float>(area.left), static_cast<float>(area.top),
                 static_cast<float>(area.Width()), static_cast<float>(area.Height())},
                frame_, lyrics);
}
