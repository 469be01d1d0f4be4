/*
 * Exercises the folder helpers against real temporary directories and environment variables. It
 * covers the program location, data and private temp folders chosen from XDG variables, recursive
 * folder creation, sorted wildcard listing, deletion, whole-file atomic writes and path joining.
 * ScopedEnv sets or unsets a variable for one block, so each brace block sees its own environment.
 * Folder results end in a slash, which lets the tests append names to them directly.
 */
#include "platform/folders/Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/text/Utf.h"
#include "support/TestSupport.h"

namespace platform {
namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

TEST(Folders, ProgramFolderHoldsTheRunningProgram) {
    const std::wstring folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'/');
    // The program path must begin with the folder, so the folder is the path's directory part with
    // its trailing slash.
    EXPECT_EQ(ProgramPath().substr(0, folder.size()), folder);
    EXPECT_TRUE(FileExists(ProgramPath()));
}

TEST(Folders, CommonDataFolderFollowsXdgDataHome) {
    {
        ScopedEnv data("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(CommonDataFolder(), L"/srv/data/");
    }
    {
        // A relative value is not a usable folder: the default applies.
        ScopedEnv data("XDG_DATA_HOME", "relative/dir");
        ScopedEnv home("HOME", "/home/singer");
        EXPECT_EQ(CommonDataFolder(), L"/home/singer/.local/share/");
    }
    {
        // With neither variable set there is no folder to offer, and the result is an empty
        // string.
        ScopedEnv data("XDG_DATA_HOME", std::nullopt);
        ScopedEnv home("HOME", std::nullopt);
        EXPECT_EQ(CommonDataFolder(), L"");
    }
}

TEST(Folders, UserTempFolderIsPrivate) {
    TempDir runtime;
    // Pointing XDG_RUNTIME_DIR at a fresh temp dir keeps the test away from the real runtime
    // folder and lets it inspect the subfolder that gets created.
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path());
    const std::wstring folder = UserTempFolder();
    ASSERT_EQ(folder, runtime.Folder() + L"vokari/");
    struct stat st {};
    ASSERT_EQ(stat(ToUtf8(folder).c_str(), &st), 0);
    // Only the permission bits are compared; 0700 means access for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder left too open is narrowed again.
    chmod(ToUtf8(folder).c_str(), 0777);
    EXPECT_EQ(UserTempFolder(), folder);
    ASSERT_EQ(stat(ToUtf8(folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Folders, UserTempFolderRefusesALinkOrAFile) {
    TempDir runtime, elsewhere;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path());
    // A symlink in the subfolder's place must be refused even though it points at a real
    // directory, and so must a plain file put there afterwards.
    ASSERT_EQ(symlink(elsewhere.Path().c_str(), runtime.File("vokari").c_str()), 0);
    EXPECT_EQ(UserTempFolder(), L"");
    unlink(runtime.File("vokari").c_str());
    testing_support::WriteBytes(runtime.File("vokari"), "x");
    EXPECT_EQ(UserTempFolder(), L"");
}

TEST(Folders, UserTempFolderRefusesAFolderAnotherUserOwns) {
    // Handing the folder to another owner needs root, so the case is skipped otherwise; the mode
    // is owner-only, so ownership is the only thing wrong with it.
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand a folder to another user";
    }
    TempDir runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path());
    const std::string folder = runtime.File("vokari");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_EQ(UserTempFolder(), L"");
}

TEST(Folders, MakeWholePathCreatesEveryLevel) {
    TempDir dir;
    // The last level is a non-ASCII name, so the wide path has to survive conversion to a native
    // path.
    const std::wstring deep = dir.Folder() + L"Vokari/KTV/\u6B4C/";
    EXPECT_TRUE(MakeWholePath(deep));
    EXPECT_TRUE(FolderExists(deep));
    EXPECT_TRUE(MakeWholePath(deep));  // already there
    testing_support::WriteBytes(dir.File("file"), "x");
    // An existing regular file in the way and an empty path both make creation fail.
    EXPECT_FALSE(MakeWholePath(dir.WFile("file")));
    EXPECT_FALSE(MakeWholePath(L""));
}

TEST(Folders, FindFilesListsSortedMatches) {
    TempDir dir;
    // The names mix case, a dot file, a name with no extension and, below, a folder with a
    // file-like name, to exercise both matching and sorting.
    for (const char* name : {"b.jsn", "A.JSN", "c.txt", ".hidden", "noext"}) {
        testing_support::WriteBytes(dir.File(name), "x");
    }
    std::filesystem::create_directory(dir.File("sub.jsn"));

    std::vector<std::wstring> names;
    // The pattern *.* also matches a name with no dot (noext), and folders are listed with
    // isFolder set.
    for (const FoundFile& f : FindFiles(dir.Folder(), L"*.*")) {
        names.push_back(f.name + (f.isFolder ? L"/" : L""));
    }
    // Expected order is sorted by name, and the dot file is listed like any other entry.
    const std::vector<std::wstring> all = {L".hidden", L"A.JSN", L"b.jsn",
                                           L"c.txt",   L"noext", L"sub.jsn/"};
    EXPECT_EQ(names, all);

    names.clear();
    for (const FoundFile& f : FindFiles(dir.Folder(), L"*.jsn")) {
        names.push_back(f.name);
    }
    // Matching *.jsn ignores case and includes the folder sub.jsn.
    const std::vector<std::wstring> jsn = {L"A.JSN", L"b.jsn", L"sub.jsn"};
    EXPECT_EQ(names, jsn);
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(FindFiles(dir.Folder() + L"missing/", L"*").empty());
}

// Each row gives pattern, name and expected result: * spans any run, ? exactly one character, case
// is ignored, *.* accepts a name without a dot, and an empty pattern matches only an empty name.
TEST(Folders, WildcardTable) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* name;
        bool match;
    };
    const Case cases[] = {
        {L"*", L"anything", true},
        {L"*.*", L"noext", true},
        {L"*.xaml", L"common.xaml", true},
        {L"*.xaml", L"common.xaml.bak", false},
        {L"K?EMP1", L"KTEMP1", true},
        {L"K?EMP1", L"KEMP1", false},
        {L"a*b*c", L"aXXbYYc", true},
        {L"a*b*c", L"aXXbYY", false},
        {L"*.HLF", L"Mixed.hlf", true},
        {L"", L"", true},
        {L"", L"x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match)
            << ToUtf8(c.pattern) << " vs " << ToUtf8(c.name);
    }
}

TEST(Folders, DeleteFileLeavesFoldersAlone) {
    TempDir dir;
    testing_support::WriteBytes(dir.File("f"), "x");
    std::filesystem::create_directory(dir.File("d"));
    EXPECT_TRUE(DeleteFile(dir.WFile("f")));
    EXPECT_FALSE(FileExists(dir.WFile("f")));
    // Deleting a file that is already gone fails, and DeleteFile refuses folders; only
    // DeleteFolderTree removes a folder that still has content.
    EXPECT_FALSE(DeleteFile(dir.WFile("f")));
    EXPECT_FALSE(DeleteFile(dir.WFile("d")));
    EXPECT_TRUE(FolderExists(dir.WFile("d")));
    testing_support::WriteBytes(dir.File("d/inner"), "x");
    EXPECT_TRUE(DeleteFolderTree(dir.WFile("d")));
    EXPECT_FALSE(PathExists(dir.WFile("d")));
}

TEST(Folders, WriteFileAtomicallyReplacesWholeFiles) {
    TempDir dir;
    const std::wstring path = dir.WFile("data.bin");
    // The explicit length 7 keeps the embedded NUL, so the check shows data is written as bytes
    // rather than as a C string.
    ASSERT_TRUE(WriteFileAtomically(path, std::string("one\0two", 7)));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, std::string("one\0two", 7));
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "new");
    // Nothing is left beside it.
    EXPECT_EQ(FindFiles(dir.Folder(), L"*").size(), 1u);
    // A write into a missing folder fails instead of creating the folder.
    EXPECT_FALSE(WriteFileAtomically(dir.WFile("missing/x"), "y"));
}

TEST(Folders, JoinPathPutsOneSlash) {
    // Exactly one slash joins the parts whether the left ends with one or the right starts with
    // one; an empty left gives the right unchanged.
    EXPECT_EQ(JoinPath(L"/a/", L"b"), L"/a/b");
    EXPECT_EQ(JoinPath(L"/a", L"/b"), L"/a/b");
    EXPECT_EQ(JoinPath(L"", L"b"), L"b");
}

}  // namespace
}  // namespace platform
