/*
 * Tests RegistryStore, which keeps registry-style string values in an INI file: key paths and
 * value names match ignoring case, values read back exactly, and an absent value reads as no
 * result. Values a line cannot hold are refused, and the default file location comes from the XDG
 * config variable or HOME.
 */
#include "platform/registry/RegistryStore.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace platform {
namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

TEST(RegistryStore, ValuesRoundTripExactly) {
    TempDir dir;
    // The file lies in a folder that does not exist yet; the writes below still succeed.
    RegistryStore store(dir.WFile("sub/registry.ini"));
    EXPECT_FALSE(store.ReadString(L"Software\\Norvane\\Setting", L"CPLVersion"));
    // Blanks, quotes, an empty string and = or ; inside a value must all come back exactly as
    // written.
    const wchar_t* values[] = {L"1.0.10", L"  blanks kept  ", L"\"quoted\"", L"", L"a=b;c"};
    for (const wchar_t* v : values) {
        ASSERT_TRUE(store.WriteString(L"Software\\Norvane\\Setting", L"CPLVersion", v));
        EXPECT_EQ(store.ReadString(L"software\\norvane\\setting", L"cplversion"), v);
    }
    // A second store over the same file sees the value.
    EXPECT_EQ(RegistryStore(dir.WFile("sub/registry.ini"))
                  .ReadString(L"Software\\Norvane\\Setting", L"CPLVersion"),
              L"a=b;c");
    EXPECT_TRUE(store.DeleteValue(L"Software\\Norvane\\Setting", L"CPLVersion"));
    EXPECT_FALSE(store.ReadString(L"Software\\Norvane\\Setting", L"CPLVersion"));
}

TEST(RegistryStore, RefusesUnstorableValues) {
    TempDir dir;
    RegistryStore store(dir.WFile("registry.ini"));
    // A line break in a value or = in a name cannot be stored, so the write fails and the later
    // read finds nothing.
    EXPECT_FALSE(store.WriteString(L"Key", L"Name", L"line\nbreak"));
    EXPECT_FALSE(store.WriteString(L"Key", L"Na=me", L"x"));
    EXPECT_FALSE(store.ReadString(L"Key", L"Name"));
}

TEST(RegistryStore, DefaultPathFollowsXdgConfigHome) {
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
        // The path is XDG_CONFIG_HOME, or HOME/.config when that is unset, followed by the program
        // folder and registry.ini.
        EXPECT_EQ(RegistryStore::DefaultPath(), L"/cfg/Vokari/registry.ini");
    }
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(RegistryStore::DefaultPath(), L"/home/u/.config/Vokari/registry.ini");
}

}  // namespace
}  // namespace platform
