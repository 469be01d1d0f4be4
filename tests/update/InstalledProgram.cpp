/*
 * Sets up an installed copy of this build for end-to-end update tests. cmake installs it into a
 * temporary prefix. The demo catalogue service then starts on ports it picks, and the data
 * folder's catalogue.ini is written to point at them. User files are seeded and read back as a map
 * of relative path to contents. Env gives a child process the same temporary data, runtime and
 * configuration folders.
 */
#include "update/InstalledProgram.h"

#include <sstream>

#include "support/ByteFiles.h"
#include "support/WatchedProcess.h"

namespace update_test {

namespace fs = std::filesystem;

namespace {
const fs::path kBin = VOKARI_BIN_DIR;
const std::string kBuildTree = VOKARI_BINARY_DIR;
}  // namespace

std::vector<std::string> InstalledProgram::Env(const std::string& display) const {
    // The XDG variables send all data, runtime and configuration into the temporary folders. An
    // empty WAYLAND_DISPLAY, and by default an empty DISPLAY, leave no display to open, and LC_ALL
    // fixes the locale.
    return {"XDG_DATA_HOME=" + data_.Path().string(),
            "XDG_RUNTIME_DIR=" + runtime_.Path().string(),
            "XDG_CONFIG_HOME=" + config_.Path().string(),
            "DISPLAY=" + display,
            "WAYLAND_DISPLAY=",
            "LC_ALL=C.UTF-8"};
}

fs::path InstalledProgram::Install() {
    const std::string log = (work_.Path() / "install.log").string();
    // The install's output goes to install.log, which is printed only when the exit code is not 0.
    EXPECT_EQ(testing_support::Shell("cmake --install '" + kBuildTree + "' --prefix '" +
                                     prefix_.Path().string() + "' >'" + log + "' 2>&1"),
              0)
        << testing_support::ReadFile(log);
    // The program folder is the first entry under the prefix that holds the executable in its
    // program subfolder; directory_iterator visits entries in no set order.
    for (const auto& e : fs::directory_iterator(prefix_.Path())) {
        if (fs::exists(e.path() / "vokari" / "Vokari")) {
            return e.path() / "vokari";
        }
    }
    ADD_FAILURE() << "no program folder under " << prefix_.Path();
    return {};
}

std::unique_ptr<testing_support::Child> InstalledProgram::StartService(const std::string& failure) {
    const fs::path ports = work_.Path() / "ports";
    // Port 0 lets the service pick free ports, which it writes to the port file once it is ready.
    std::vector<std::string> args = {(kBin / "vokari-demo-catalogue").string(),
                                     "--port",
                                     "0",
                                     "--port-file",
                                     ports.string(),
                                     "--offer",
                                     "0.40"};
    if (!failure.empty()) {
        args.insert(args.end(), {"--fail", failure});
    }
    auto service = std::make_unique<testing_support::Child>(args);
    // The package is made first: on a busy machine that takes a while.
    EXPECT_TRUE(testing_support::WaitFor([&] { return fs::exists(ports); }, 180000))
        << service->Err();
    std::istringstream in(testing_support::ReadFile(ports));
    int catalogue = 0, file = 0, music = 0;
    in >> catalogue >> file >> music;
    fs::create_directories(DataFolder());
    testing_support::WriteText(
        DataFolder() / "catalogue.ini",
        "[Servers]\nCatalogue=http://127.0.0.1:" + std::to_string(catalogue) +
            "\nFile=http://127.0.0.1:" + std::to_string(file) +
            "\nMusic=http://127.0.0.1:" + std::to_string(music) + "\n");
    return service;
}

void InstalledProgram::PutUserData() {
    for (const char* folder : {"song/123", "KTV/1"}) {
        fs::create_directories(DataFolder() / folder);
    }
    testing_support::WriteText(DataFolder() / "song" / "123" / "12345.mp3", "backing track");
    testing_support::WriteText(DataFolder() / "KTV" / "1" / "Mixed.hlf", "performance");
}

std::map<std::string, std::string> InstalledProgram::UserData() const {
    std::map<std::string, std::string> files;
    for (const char* folder : {"song", "KTV"}) {
        // recursive_directory_iterator throws when a folder is missing, so both folders must
        // exist, as PutUserData makes them. Keys are relative to the data folder, for example
        // "song/123/12345.mp3".
        for (const auto& e : fs::recursive_directory_iterator(DataFolder() / folder)) {
            if (e.is_regular_file()) {
                files[fs::relative(e.path(), DataFolder()).string()] =
                    testing_support::ReadFile(e.path());
            }
        }
    }
    return files;
}

}  // namespace update_test
