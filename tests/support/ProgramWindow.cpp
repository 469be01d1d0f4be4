/*
 * Inspects and drives the program's X windows by running xdotool through a shell. Capture collects
 * a command's standard output. Window ids for a process become geometries parsed from xdotool's
 * shell-style output. Clicks, wheel turns, typing and key presses are sent at positions relative
 * to a window, and SaveWindowPng grabs one window through XwdScreenshot.
 */
#include "support/ProgramWindow.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/TestSupport.h"
#include "support/WatchedProcess.h"
#include "support/XwdScreenshot.h"

namespace testing_support {

std::string Capture(const std::string& command) {
    std::string out;
    // Standard error is discarded, so a failed command yields empty or partial output rather than
    // messages mixed into it.
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    ::pclose(pipe);
    return out;
}

WindowGeometry GeometryOf(std::uint64_t window) {
    WindowGeometry g;
    g.id = window;
    std::istringstream shell(
        Capture("xdotool getwindowgeometry --shell " + std::to_string(window)));
    std::string line;
    while (std::getline(shell, line)) {
        // Only KEY=value lines are read, and keys other than the four are ignored; a value atoi
        // cannot parse becomes 0.
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") {
            g.x = value;
        } else if (key == "Y") {
            g.y = value;
        } else if (key == "WIDTH") {
            g.width = value;
        } else if (key == "HEIGHT") {
            g.height = value;
        }
    }
    return g;
}

std::vector<WindowGeometry> WindowsOf(int pid) {
    std::vector<WindowGeometry> found;
    // One window id per line; no visible window gives an empty list.
    std::istringstream ids(Capture("xdotool search --onlyvisible --pid " + std::to_string(pid)));
    std::uint64_t id = 0;
    while (ids >> id) {
        found.push_back(GeometryOf(id));
    }
    return found;
}

std::optional<WindowGeometry> WaitForWindowOf(int pid, int width, int height, int timeoutMs) {
    std::optional<WindowGeometry> found;
    WaitFor(
        [&] {
            for (const WindowGeometry& g : WindowsOf(pid)) {
                // WaitFor polls until a window of exactly that size shows up, the last match in
                // the list winning; nullopt when the time runs out.
                if (g.width == width && g.height == height) {
                    found = g;
                }
            }
            return found.has_value();
        },
        timeoutMs);
    return found;
}

void ClickAt(const WindowGeometry& window, int x, int y, int button, bool stay) {
    // Window-relative coordinates become screen ones by adding the window's position; unless stay
    // is set, the pointer then moves to 1,1, off the window.
    Shell("xdotool mousemove " + std::to_string(window.x + x) + " " + std::to_string(window.y + y) +
          " click " + std::to_string(button) + (stay ? "" : " mousemove 1 1"));
}

void WheelAt(const WindowGeometry& window, int x, int y, int notches) {
    // Positive notches send X button 5 (down), negative ones button 4 (up).
    const int button = notches >= 0 ? 5 : 4;
    Shell("xdotool mousemove " + std::to_string(window.x + x) + " " + std::to_string(window.y + y) +
          " click --repeat " + std::to_string(std::abs(notches)) + " --delay 30 " +
          std::to_string(button));
}

void TypeText(const std::string& text) {
    std::string quoted;
    for (char c : text) {
        // Each single quote closes the quoting, adds an escaped quote and reopens it, so the shell
        // passes the text through literally.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    Shell("xdotool type --delay 30 '" + quoted + "'");
}

void PressKey(const std::string& key) {
    Shell("xdotool key " + key);
}

bool SaveWindowPng(const std::filesystem::path& workDir, const WindowGeometry& window,
                   const std::filesystem::path& png) {
    XwdScreenshot shot;
    std::error_code ec;
    // Folder creation errors are ignored; the result is false if either the capture or the PNG
    // write fails.
    std::filesystem::create_directories(png.parent_path(), ec);
    return shot.Take(workDir, window.id) && shot.SavePng(png);
}

}  // namespace testing_support
