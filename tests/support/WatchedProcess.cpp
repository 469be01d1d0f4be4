/*
 * Shell runs commands through std::system. Spawn starts a command in a background subshell that
 * writes the command's pid file and then watches both the test program and the command, killing
 * the command once the program is gone. Kill ends the command through its pid file.
 */
#include "support/WatchedProcess.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/clock/Clock.h"

namespace testing_support {

int Shell(const std::string& command) {
    // This is std::system's raw result, which is a wait status on POSIX, so only a comparison with
    // zero reads it directly.
    return std::system(command.c_str());
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path Spawn(const std::filesystem::path& workDir, const std::string& name,
                            const std::string& command) {
    const auto pidFile = workDir / (name + ".pid");
    const auto log = workDir / (name + ".log");
    // $PPID is the test program, because the shell that system starts is its child; the watcher
    // checks both processes every second.
    Shell("(parent=$PPID; " + command + " >'" + log.string() + "' 2>&1 & child=$!; echo $child >'" +
          pidFile.string() +
          "'; while kill -0 $parent 2>/dev/null && kill -0 $child 2>/dev/null; " +
          "do sleep 1; done; kill $child 2>/dev/null) >/dev/null 2>&1 &");
    const std::uint64_t deadline = platform::MonotonicMs() + 10000;
    // Waits at most 10 s for the pid file; the path is returned whether or not the file appeared.
    while (!std::filesystem::exists(pidFile) && platform::MonotonicMs() < deadline) {
        platform::SleepMs(20);
    }
    return pidFile;
}

void Kill(const std::filesystem::path& pidFile) {
    if (std::filesystem::exists(pidFile)) {
        Shell("kill $(cat '" + pidFile.string() + "') 2>/dev/null");
        // Removing the pid file makes any later Kill on it do nothing.
        std::filesystem::remove(pidFile);
    }
}

}  // namespace testing_support
