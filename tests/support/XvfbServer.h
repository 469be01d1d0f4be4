#pragma once
// A virtual X server on a free display for the display tests, ended with
// the object (and by its watcher if the test program dies first).
#include <filesystem>
#include <string>

namespace testing_support {

class XvfbServer {
  public:
    // Starts Xvfb with the screen given as WIDTHxHEIGHTxDEPTH; its pid,
    // log and display number are kept in workDir under name.
    XvfbServer(const std::filesystem::path& workDir, const std::string& screen = "1280x800x24",
               const std::string& name = "xvfb");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return !display_.empty(); }
    // ":N", empty when the server did not start.
    const std::string& Display() const { return display_; }
    // Points this process (and so every child it starts) at the display,
    // on the X11 backend of GTK.
    void Export() const;
    void Stop();

  private:
    std::filesystem::path pidFile_;
    std::string display_;
};

}  // namespace testing_support
