/*
 * Runs each Mendra scenario in a forked child process. The child loads libMendra.so, and
 * optionally the libZelto.so layer, from the given folder, binds their exports into a MendraApi
 * and hands it to the test body. The parent gives the child a fresh configuration folder through
 * XDG_CONFIG_HOME, waits for it, and turns a signal or a non-zero exit into a failure. Library
 * state and environment changes therefore end with the child.
 */
#include "Scenario.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/TempDir.h"

std::wstring MendraApi::Messages() const {
    wchar_t buffer[4096];
    // DumpMSG reports success with 1, and only then is the text read from the 4096-wide buffer.
    if (DumpMSG(buffer, 4096) != 1)
        return L"<DumpMSG failed>";
    return buffer;
}

namespace {

template <typename F>
void Bind(void* lib, const char* name, F& out) {
    // A missing symbol leaves a null pointer and a recorded failure, and that failure keeps Child
    // from running the body.
    out = reinterpret_cast<F>(dlsym(lib, name));
    if (out == nullptr) {
        ADD_FAILURE() << "missing export " << name;
    }
}

void Child(const ScenarioOptions& options, const std::function<void(MendraApi&)>& body,
           const std::string& configHome) {
    MendraApi api{};
    api.configHome = configHome;
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    if (!options.platformVersion.empty())
        ::setenv("VOKARI_PLATFORM_VERSION", options.platformVersion.c_str(), 1);
    if (options.prepare)
        options.prepare(api.configHome);

    void* mendra = dlopen((options.folder + "libMendra.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mendra == nullptr) {
        ADD_FAILURE() << dlerror();
        ::_exit(2);
    }
    Bind(mendra, "ConfLibInit", api.ConfLibInit);
    Bind(mendra, "ConfLibUnInit", api.ConfLibUnInit);
    Bind(mendra, "DisabletKaraokeEffect", api.DisabletKaraokeEffect);
    Bind(mendra, "RecoverKaraokeEffect", api.RecoverKaraokeEffect);
    Bind(mendra, "GetRecordVolumeScalar", api.GetRecordVolumeScalar);
    Bind(mendra, "SetRecordVolumeScalar", api.SetRecordVolumeScalar);
    Bind(mendra, "GetVersions", api.GetVersions);
    Bind(mendra, "DumpMSG", api.DumpMSG);
    if (options.withDouble) {
        void* layer = dlopen((options.folder + "libZelto.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (layer == nullptr) {
            ADD_FAILURE() << dlerror();
            ::_exit(2);
        }
        DoubleState* (*state)() = nullptr;
        Bind(layer, "ZeltoDoubleState", state);
        Bind(layer, "ZeltoDoubleReset", api.Reset);
        Bind(layer, "ZeltoDoubleFail", api.Fail);
        Bind(layer, "ZeltoDoubleFailAll", api.FailAll);
        api.hw = state();
    }
    if (!::testing::Test::HasFailure())
        body(api);
    // _exit skips stdio's flush, so without this the buffered output of the body and of failed
    // assertions would be lost.
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace

void RunScenario(const ScenarioOptions& options, const std::function<void(MendraApi&)>& body) {
    // Made and removed by this process: the scenario's process ends with
    // _exit.
    const testing_support::TempDir configHome;
    // Flushed before fork so that output still buffered here is not copied into the child and
    // printed twice.
    std::fflush(stdout);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        Child(options, body, configHome.Path().string());
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status))
        << "the scenario crashed (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the scenario's assertions failed (see above)";
}
