#pragma once
// The demo catalogue service (vokari-demo-catalogue from the build) on free
// loopback ports, for tests of the real program: started with the
// arguments given, its three addresses read from its port file, ended with
// the object.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class Child;

class DemoService {
  public:
    // arguments: extra options, e.g. {"--songs", "40"} or {"--offer", "9.9.9"}.
    DemoService(const std::filesystem::path& workDir,
                const std::vector<std::string>& arguments = {});
    ~DemoService();
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;

    bool Running() const;
    // "http://127.0.0.1:PORT" of the catalogue (0), file (1) and music (2) servers.
    std::string Address(int server) const;
    // catalogue.ini in the program's data folder (…/Vokari), naming the three servers.
    void WriteCatalogueIni(const std::filesystem::path& dataFolder) const;
    // Switches the service's failure mode ("stall", "refuse", "none", ...).
    bool SetFailure(const std::string& mode) const;
    // What the service printed on stderr so far.
    std::string Log() const;
    void Stop();

  private:
    std::unique_ptr<Child> process_;
    int ports_[3] = {0, 0, 0};
};

}  // namespace testing_support
