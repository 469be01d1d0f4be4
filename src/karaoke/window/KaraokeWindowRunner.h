#pragma once
// The karaoke window in the program: StartKaraoke and StartPlayback open
// it on the user-interface loop through the karaoke subsystem's window
// step; the shut-down steps delete its texts, its volume state and its
// player settings.
#include <functional>
#include <optional>

#include "karaoke/KaraokeSystem.h"
#include "platform/ui/UiLoop.h"

class CKaraokePlayerDlg;

struct KaraokeWindowOptions {
    // The layout; by default the screen decides (at least 1600 x 900: large).
    std::optional<bool> largeLayout;
    // The language code; by default the system locale decides.
    std::optional<std::wstring> languageCode;
};

// Fills the window and shut-down steps of seams so that the entry points
// open the window on loop (which must outlive the subsystem).
void AddKaraokeWindowSeams(KaraokeSystemSeams& seams, platform::UiLoop& loop,
                           KaraokeWindowOptions options = {});
// The same on the subsystem's current steps.
void InstallKaraokeWindow(platform::UiLoop& loop, KaraokeWindowOptions options = {});

// Opens the window for the performance the karaoke context describes, runs
// it modally and closes it; the dialog's result.
int RunKaraokeWindow(platform::UiLoop& loop, const KaraokeWindowOptions& options);
