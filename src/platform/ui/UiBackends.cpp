/*
 * Picks and opens the windowing backend. GTK is tried only under the automatic choice, when
 * headless is not forced and DISPLAY is set and non-empty. Every other case gets the headless
 * backend, including a failed GTK open.
 */
#include "platform/ui/UiBackends.h"

#include <cstdlib>
#include <cstring>

#include "platform/gtk/GtkBackend.h"
#include "platform/ui/HeadlessBackend.h"

namespace platform {

bool HeadlessRequested() {
    const char* value = std::getenv("VOKARI_UI_BACKEND");
    return value && std::strcmp(value, "headless") == 0;
}

void SetDisplayLostHandler(std::function<void()> handler) {
    GtkBackend::SetDisplayLostHandler(std::move(handler));
}

std::unique_ptr<UiBackend> OpenUiBackend(UiBackendChoice choice) {
    if (choice == UiBackendChoice::Automatic && !HeadlessRequested()) {
        const char* display = std::getenv("DISPLAY");
        if (display && *display) {
            if (auto gtk = GtkBackend::Open()) {
                return gtk;
            }
        }
    }
    return std::make_unique<HeadlessBackend>();
}

}  // namespace platform
