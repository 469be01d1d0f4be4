/*
 * Tests PathResolver, which turns paths written with backslashes into native paths and, when a
 * path does not exist as written, finds an existing one by matching each component without regard
 * to case. The fixture builds a small skin tree in a temp dir, and Touch creates files relative to
 * it. Answers found by case matching are cached until Clear. The shared SkinPaths resolver is also
 * used from several threads at once.
 */
#include "platform/paths/PathResolver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/Utf.h"
#include "support/TempDir.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

class Paths : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = dir_.Path();
        fs::create_directories(root_ / "Skin" / "Vokari" / "DialogWaiting");
        fs::create_directories(root_ / "Skin" / "Vokari" / "Song");
        Touch("Skin/Vokari/DialogWaiting/bg.png");
        Touch("Skin/Vokari/Song/Empty.png");
        // A file whose name only starts like Empty.png sits beside it, so the search must compare
        // whole names, not prefixes.
        Touch("Skin/Vokari/Song/empty.PNG.bak");
    }
    void Touch(const std::string& relative) { std::ofstream(root_ / relative) << "x"; }
    // Root has no trailing slash, so every case appends a leading separator of its own.
    std::wstring Root() const { return FromUtf8(root_.string()); }

    testing_support::TempDir dir_;
    fs::path root_;
    PathResolver resolver;
};

TEST_F(Paths, BackslashesBecomeSlashesAndAbsolutePathsAreRecognised) {
    EXPECT_EQ(PathResolver::ToNativePath(L"DialogWaiting\\bg.png"), L"DialogWaiting/bg.png");
    EXPECT_EQ(PathResolver::ToNativePath(L"\\Skin\\a/b"), L"/Skin/a/b");
    const struct {
        const wchar_t* path;
        bool absolute;
    } cases[] = {{L"C:\\Skin\\a.png", true},  {L"/usr/share", true}, {L"\\Skin", true},
                 {L"Song\\Empty.png", false}, {L"", false},          {L"a", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(PathResolver::IsAbsolute(c.path), c.absolute) << ToUtf8(c.path);
    }
}

TEST_F(Paths, AnExactPathIsUsedAsItIs) {
    const std::wstring path = Root() + L"\\Skin\\Vokari\\Song\\Empty.png";
    EXPECT_EQ(resolver.Resolve(path), Root() + L"/Skin/Vokari/Song/Empty.png");
}

// When a component has no match under any case, the rest of the path is kept as written, with
// separators still converted: the last two rows stop at missing.png and at nowhere.
TEST_F(Paths, AMissingPathIsFoundIgnoringCaseInEveryComponent) {
    const struct {
        const wchar_t* written;
        const wchar_t* found;
    } cases[] = {
        {L"\\skin\\Vokari\\dialogwaiting\\BG.PNG", L"/Skin/Vokari/DialogWaiting/bg.png"},
        {L"\\SKIN\\vokari\\song\\empty.png", L"/Skin/Vokari/Song/Empty.png"},
        {L"/skin/VOKARI/Song", L"/Skin/Vokari/Song"},
        {L"\\skin\\vokari\\song\\missing.png", L"/skin/vokari/song/missing.png"},
        {L"\\skin\\nowhere\\Empty.png", L"/skin/nowhere/Empty.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolver.Resolve(Root() + c.written), Root() + c.found) << ToUtf8(c.written);
    }
}

TEST_F(Paths, ResultsAreCachedUntilCleared) {
    const std::wstring written = Root() + L"\\skin\\vokari\\song\\EMPTY.png";
    EXPECT_EQ(resolver.Resolve(written), Root() + L"/Skin/Vokari/Song/Empty.png");
    // Moving the found file away and creating a differently cased one means only a cached entry
    // can still give Empty.png.
    fs::rename(root_ / "Skin/Vokari/Song/Empty.png", root_ / "Skin/Vokari/Song/Empty2.png");
    Touch("Skin/Vokari/Song/eMpty.png");
    EXPECT_EQ(resolver.Resolve(written), Root() + L"/Skin/Vokari/Song/Empty.png")
        << "the cached answer";
    resolver.Clear();
    EXPECT_EQ(resolver.Resolve(written), Root() + L"/Skin/Vokari/Song/eMpty.png");
    // A path that exists as written never goes through the cache.
    Touch("Skin/Vokari/Song/EMPTY.png");
    EXPECT_EQ(resolver.Resolve(Root() + L"\\Skin\\Vokari\\Song\\EMPTY.png"),
              Root() + L"/Skin/Vokari/Song/EMPTY.png");
}

TEST_F(Paths, ManyThreadsResolveAtOnce) {
    std::vector<std::thread> threads;
    std::vector<std::wstring> results(8);
    for (std::size_t t = 0; t < results.size(); ++t) {
        // Each thread writes only its own slot of results, so the vector needs no lock; the joins
        // below make those writes visible before the checks.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                results[t] = SkinPaths().Resolve(Root() + L"\\skin\\vokari\\dialogwaiting\\Bg.png");
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    for (const auto& r : results) {
        EXPECT_EQ(r, Root() + L"/Skin/Vokari/DialogWaiting/bg.png");
    }
    // The free function must agree with the shared resolver's answer.
    EXPECT_EQ(ResolveSkinPath(Root() + L"\\skin\\vokari\\dialogwaiting\\Bg.png"), results[0]);
}

}  // namespace
