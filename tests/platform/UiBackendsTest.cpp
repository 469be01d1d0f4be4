/*
 * Checks how OpenUiBackend chooses between backends, from the environment or from an explicit
 * choice, and what screen the headless backend reports. Each case runs in a block of its own so
 * that its ScopedEnv settings end with that block.
 */
#include "platform/ui/UiBackends.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/TestSupport.h"

namespace {

using namespace platform;

using testing_support::ScopedEnv;

TEST(UiBackends, WithoutADisplayOrWhenAskedTheHeadlessBackendIsPicked) {
    {
        ScopedEnv display("DISPLAY", std::nullopt);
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
    // An explicit Headless choice gives the headless backend whatever the environment says.
    EXPECT_EQ(OpenUiBackend(UiBackendChoice::Headless)->Kind(), UiBackendKind::Headless);
}

TEST(UiBackends, ScreenFactsOfTheHeadlessBackend) {
    auto backend = OpenUiBackend(UiBackendChoice::Headless);
    EXPECT_GT(backend->ScreenSize().width, 0);
    const Rect work = backend->WorkArea();
    EXPECT_FALSE(work.Empty());
    EXPECT_LE(work.Height(), backend->ScreenSize().height);
    // The UiLoop tests expect the same 96 from a display that reports no resolution.
    EXPECT_EQ(backend->HorizontalDpi(), 96);
}

}  // namespace
