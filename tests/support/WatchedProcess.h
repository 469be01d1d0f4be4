#pragma once
// Servers the display tests start through the shell (Xvfb, xcompmgr): each
// runs in the background with a watcher that ends it when the test program
// ends, however that happens, so nothing outlives a failed test.
#include <filesystem>
#include <string>

namespace testing_support {

// Runs a command through /bin/sh; its exit status.
int Shell(const std::string& command);
// A whole file as text; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Starts command in the background with its output in workDir/name.log;
// returns its pid file (workDir/name.pid), once written.
std::filesystem::path Spawn(const std::filesystem::path& workDir, const std::string& name,
                            const std::string& command);
// Ends what Spawn started and removes its pid file.
void Kill(const std::filesystem::path& pidFile);

}  // namespace testing_support
