#include "platform/ui/UiBackends.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace platform;

// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UiBackends, WithoutADisplayOrWhenAskedTheHeadlessBackendIsPicked) {
    {
        ScopedEnv display("DISPLAY", nullptr);
        EXPECT_EQ(OpenUiBackend()->Kind(), UiBackendKind::Headless) << "no display";
    }
    {
        // A display nobody serves: GTK cannot open it.
        ScopedEnv display("DISPLAY", ":987");
        EXPECT_EQ(OpenUiBackend()->Kind(), UiBackendKind::Headless) << "no server there";
    }
    {
        ScopedEnv display("DISPLAY", ":987");
        ScopedEnv forced("VOKARI_UI_BACKEND", "headless");
        EXPECT_EQ(OpenUiBackend()->Kind(), UiBackendKind::Headless);
    }
    EXPECT_EQ(OpenUiBackend(UiBackendChoice::Headless)->Kind(), UiBackendKind::Headless);
}

TEST(UiBackends, ScreenFactsOfTheHeadlessBackend) {
    auto backend = OpenUiBackend(UiBackendChoice::Headless);
    EXPECT_GT(backend->ScreenSize().width, 0);
    const Rect work = backend->WorkArea();
    EXPECT_FALSE(work.Empty());
    EXPECT_LE(work.Height(), backend->ScreenSize().height);
    EXPECT_EQ(backend->HorizontalDpi(), 96);
}

}  // namespace
