/*
 * Checks that DynamicLibrary opens a shared library by full path, binds functions by name through
 * Find with a typed signature, reports failures through LastError, and hands its open library to
 * another object on move.
 */
#include "platform/dynlib/DynamicLibrary.h"

#include <gtest/gtest.h>

#include "platform/text/Utf.h"
#include "support/TestSupport.h"

namespace platform {
namespace {

TEST(DynamicLibrary, BindsFunctionsByName) {
    DynamicLibrary lib;
    // Open takes a wide path, so the UTF-8 macro value goes through FromUtf8; LastError is
    // streamed out only if the assertion fails.
    ASSERT_TRUE(lib.Open(FromUtf8(PLATFORM_TESTLIB_PATH))) << lib.LastError();
    auto* answer = lib.Find<int()>("TestLibraryAnswer");
    auto* twice = lib.Find<int(int)>("TestLibraryTwice");
    ASSERT_NE(answer, nullptr);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(twice(21), 42);
    // A failed lookup gives null and leaves a message in LastError, which the next line checks.
    EXPECT_EQ(lib.Find<int()>("NoSuchFunction"), nullptr);
    EXPECT_FALSE(lib.LastError().empty());
}

TEST(DynamicLibrary, MissingOrBrokenFilesFailCleanly) {
    testing_support::TempDir dir;
    testing_support::WriteBytes(dir.File("libBroken.so"), "not an ELF file");
    DynamicLibrary lib;
    EXPECT_FALSE(lib.Open(dir.WFile("libMissing.so")));
    EXPECT_FALSE(lib.Open(dir.WFile("libBroken.so")));
    EXPECT_FALSE(lib.LastError().empty());
    // A bare name would be looked up on the library path; it is refused.
    EXPECT_FALSE(lib.Open(L"libc.so.6"));
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_EQ(lib.Symbol("anything"), nullptr);
}

TEST(DynamicLibrary, MovedOwnerKeepsTheLibrary) {
    DynamicLibrary a;
    ASSERT_TRUE(a.Open(FromUtf8(PLATFORM_TESTLIB_PATH)));
    // After the move only b holds the library, so a must report that it is not open.
    DynamicLibrary b = std::move(a);
    EXPECT_FALSE(a.IsOpen());
    ASSERT_TRUE(b.IsOpen());
    EXPECT_EQ(b.Find<int()>("TestLibraryAnswer")(), 42);
}

}  // namespace
}  // namespace platform
