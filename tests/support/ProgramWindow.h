#pragma once
// A program's windows on the test display, found and driven through
// xdotool (input goes in through XTest, as a person's would).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct WindowGeometry {
    std::uint64_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// Standard output of a shell command.
std::string Capture(const std::string& command);
// The shown windows of a process, with their places on the screen.
std::vector<WindowGeometry> WindowsOf(int pid);
WindowGeometry GeometryOf(std::uint64_t window);
// The shown window of the process that is width × height, waiting for it.
std::optional<WindowGeometry> WaitForWindowOf(int pid, int width, int height,
                                              int timeoutMs = 30000);
// A click (button 1 left, 3 right) at a point of the window; the pointer is
// moved away afterwards unless stay is set, so no control keeps its hover look.
void ClickAt(const WindowGeometry& window, int x, int y, int button = 1, bool stay = false);
// Wheel notches at a point of the window, downwards when positive.
void WheelAt(const WindowGeometry& window, int x, int y, int notches);
void TypeText(const std::string& text);
void PressKey(const std::string& key);
// The window's contents as a PNG (workDir holds the intermediate xwd file).
bool SaveWindowPng(const std::filesystem::path& workDir, const WindowGeometry& window,
                   const std::filesystem::path& png);

}  // namespace testing_support
