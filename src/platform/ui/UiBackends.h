#pragma once
// The one place that picks the windowing backend: the GTK one when an X
// display is there, the headless one in tests, headless tools and on
// machines without a display. Nothing else names a backend.
#include <functional>
#include <memory>

#include "platform/ui/UiBackend.h"

namespace platform {

enum class UiBackendChoice {
    // GTK when a display opens, headless otherwise. The environment variable
    // VOKARI_UI_BACKEND=headless forces the headless one.
    Automatic,
    // Headless whatever the environment says (screenshots, tests).
    Headless,
};

std::unique_ptr<UiBackend> OpenUiBackend(UiBackendChoice choice = UiBackendChoice::Automatic);

// Runs handler on the user-interface thread when the connection to the
// display breaks under the program (the session ended); the process then
// ends with code 0. The handler must not touch any window.
void SetDisplayLostHandler(std::function<void()> handler);

// True when the environment asks for the headless backend (tests and tools
// that run the program without a display on purpose).
bool HeadlessRequested();

}  // namespace platform
