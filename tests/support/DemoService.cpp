/*
 * Starts the demo catalogue binary as a child process with port 0 and a port file, waits until the
 * file has content or the child has exited, and reads three port numbers from it. The address
 * helpers, catalogue.ini and the failure switch are all built from those ports. Stop ends the
 * process, and the destructor calls it.
 */
#include "support/DemoService.h"

#include <signal.h>

#include <sstream>

#include "support/TestSupport.h"
#include "support/WatchedProcess.h"

namespace testing_support {

namespace fs = std::filesystem;

DemoService::DemoService(const fs::path& workDir, const std::vector<std::string>& arguments) {
    // The counter gives every service started in one test program its own port file, so a later
    // service never reads an earlier one's ports.
    static int started = 0;
    const fs::path portFile = workDir / ("demo-ports-" + std::to_string(++started));
    std::vector<std::string> argv{std::string(VOKARI_BIN_DIR) + "/vokari-demo-catalogue", "--port",
                                  "0", "--port-file", portFile.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    process_ = std::make_unique<Child>(argv);
    // Preparing an update package takes a while before the ports are told.
    WaitFor([&] { return !ReadFile(portFile).empty() || process_->Wait(0).has_value(); }, 120000);
    std::istringstream numbers(ReadFile(portFile));
    numbers >> ports_[0] >> ports_[1] >> ports_[2];
}

DemoService::~DemoService() {
    Stop();
}

// The third port is read last, so its being above zero shows the whole file was read.
bool DemoService::Running() const {
    return ports_[2] > 0 && process_ && !process_->Wait(0).has_value();
}

std::string DemoService::Address(int server) const {
    return "http://127.0.0.1:" + std::to_string(ports_[server]);
}

void DemoService::WriteCatalogueIni(const fs::path& dataFolder) const {
    fs::create_directories(dataFolder);
    WriteBytes((dataFolder / "catalogue.ini").string(), "[Servers]\r\nCatalogue=" + Address(0) +
                                                            "\r\nFile=" + Address(1) +
                                                            "\r\nMusic=" + Address(2) + "\r\n");
}

bool DemoService::SetFailure(const std::string& mode) const {
    return Shell("curl -sf -o /dev/null '" + Address(0) + "/_control/fail?mode=" + mode + "'") == 0;
}

std::string DemoService::Log() const {
    return process_ ? process_->Err() : std::string();
}

void DemoService::Stop() {
    // A child that has already exited is skipped, so calling Stop and then the destructor is
    // harmless; SIGKILL follows only if 10 s after SIGTERM it is still running.
    if (process_ && !process_->Wait(0).has_value()) {
        process_->Kill(SIGTERM);
        if (!process_->Wait(10000)) {
            process_->Kill(SIGKILL);
            process_->Wait(10000);
        }
    }
}

}  // namespace testing_support
