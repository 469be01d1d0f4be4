#pragma once
// What the main window's page handler does for the window, and the window
// commands it sends: the window tells it when it comes back (a later start
// of the program, or the desktop's activation after hiding), and the
// handler minimises and closes it. Pages report through it what they have
// to show, so that it can cover them with the matching notice.
#include <cstdint>
#include <string>

namespace main_window {
// Commands of the main window (message platform::msg::kCommand, wParam).
inline constexpr std::uintptr_t kCmdHide = 1001;
inline constexpr std::uintptr_t kCmdMinimize = 1002;
inline constexpr std::uintptr_t kCmdRestore = 32887;
inline constexpr std::uintptr_t kCmdExit = 32888;
inline constexpr std::uintptr_t kCmdExitNow = 32890;
}  // namespace main_window

class IMainHandler {
  public:
    virtual ~IMainHandler() = default;
    // The window is being restored.
    virtual void Restore() = 0;
    // Asks the window to minimise itself.
    virtual void Minimize() = 0;
    // Closes the window: hidden when the tray setting is on, else the
    // program exits.
    virtual void Close() = 0;
    // A page's state: the result code of its last request, how many items
    // it shows, its name and its own sub-state (2: a search found nothing).
    virtual void ShowException(int resultCode, int itemCount, const std::wstring& page,
                               int subState) = 0;
};
