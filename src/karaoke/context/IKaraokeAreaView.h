#pragma once
// What the karaoke window's lyric and result area hands to the drawing
// component of the evaluation (the pitch graph, the level gauge, the
// waiting animation and the result panels). With a view, the view paints
// the whole area (ground, picture, its own parts) and calls back for the
// lyrics while singing; without one the area paints the ground, its picture
// and the lyrics itself. Everything runs on the user-interface thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/draw/Graphics.h"
#include "platform/ui/UiTypes.h"

// What the area shows besides its background.
enum class KaraokeAreaPhase {
    // The song is loading, or a finished performance is being scored: the
    // waiting animation with its text.
    kWaiting,
    // Before, while and after singing: the lyrics are drawn by the area; the
    // view adds the pitch graph, the strip, the level gauge and the time.
    kSinging,
    // The result panels.
    kResults,
};

// The values the result panels show, each partial score within 0..100.
struct KaraokeResultValues {
    float pitch = 0;
    float vibrato = 0;
    float portamento = 0;
    float performance = 0;
    float stability = 0;
    float total = 0;
    int vibratoCount = 0;     // vibrato events
    int portamentoCount = 0;  // up and down portamento events
};

struct KaraokeAreaSetup {
    bool replay = false;
    bool largeLayout = false;
    std::wstring programFolder;  // ends with '/'
    // The record folder of a replay (its score data files), else empty.
    std::wstring recordFolder;
    // The code of the window's language file ("Enu", "Chs", "Cht").
    std::wstring languageCode;
    // The window's language texts ("IDS_STATIC_TOTALSCORE" ...).
    std::function<std::wstring(const std::wstring& key)> text;
};

class IKaraokeAreaView {
  public:
    virtual ~IKaraokeAreaView() = default;
    // Once, when the window opens.
    virtual void Setup(const KaraokeAreaSetup& setup) = 0;
    // The playing position in milliseconds, on every position update.
    virtual void SetPosition(int positionMs, bool started) = 0;
    // A replay's score data files are read (from the setup's folder).
    virtual void LoadReplayData() = 0;
    // The values of a finished performance; the results phase follows.
    virtual void ShowResults(const KaraokeResultValues& values) = 0;
    // Paints the whole area (in g's coordinates); lyrics draws the lyric
    // lines where the view wants them while singing.
    virtual void Paint(platform::Graphics& g, const platform::Rect& area, KaraokeAreaPhase phase,
                       const std::function<void(platform::Graphics&)>& lyrics) = 0;
};

// Makes the view for each new karaoke window; the program installs it at
// start-up. Without one the area shows the lyrics and the waiting text only.
using KaraokeAreaViewFactory = std::function<std::unique_ptr<IKaraokeAreaView>()>;
