#include "support/XvfbServer.h"

#include <cstdlib>

#include "support/TestSupport.h"
#include "support/WatchedProcess.h"

namespace testing_support {

XvfbServer::XvfbServer(const std::filesystem::path& workDir, const std::string& screen,
                       const std::string& name) {
    // -noreset: no client stays connected between the programs a test
    // starts, and a reset in between would refuse the next one for a moment.
    const auto displayFile = workDir / (name + ".display");
    pidFile_ = Spawn(workDir, name,
                     "Xvfb -displayfd 3 -screen 0 " + screen + " -nolisten tcp -noreset 3>'" +
                         displayFile.string() + "'");
    std::string display;
    WaitFor([&] {
        display = ReadFile(displayFile);
        return !display.empty() && display.back() == '\n';
    });
    if (!display.empty() && display.back() == '\n') {
        display.pop_back();
        display_ = ":" + display;
    }
}

XvfbServer::~XvfbServer() {
    Stop();
}

void XvfbServer::Export() const {
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::setenv("GDK_BACKEND", "x11", 1);
    ::unsetenv("WAYLAND_DISPLAY");
}

void XvfbServer::Stop() {
    Kill(pidFile_);
    display_.clear();
}

}  // namespace testing_support
