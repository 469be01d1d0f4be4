#pragma once
// Paths as skin data writes them, turned into paths of this file system at
// the one place files are opened: backslashes become slashes, and a path
// that does not exist as written is looked up again ignoring case in every
// component (skins were made on a file system that ignores case, and spell
// "Skin" and "skin" as they come). Folder listings are cached, so a repeated
// miss costs no further disk access. Safe from any thread.
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PathResolver {
  public:
    // Backslashes to slashes; nothing else changes.
    static std::wstring ToNativePath(std::wstring_view path);
    // Absolute as skins mean it: a leading slash or backslash, or a drive
    // letter's colon as second character.
    static bool IsAbsolute(std::wstring_view path);

    // The existing file or folder path names: itself when it exists as
    // written; otherwise the entry whose components match ignoring case
    // (the first in byte order when several do). The native path unchanged
    // when nothing matches, so the caller's open fails as it would have.
    std::wstring Resolve(std::wstring_view path);

    // Forgets cached listings and results (files were added or removed).
    void Clear();

  private:
    const std::vector<std::string>& Listing(const std::string& folder);
    std::string ResolveUtf8(const std::string& native);

    std::mutex mutex_;
    std::map<std::string, std::vector<std::string>> listings_;
    std::map<std::string, std::string> resolved_;
};

// The process-wide resolver that file access goes through.
PathResolver& SkinPaths();

// SkinPaths().Resolve(path).
std::wstring ResolveSkinPath(std::wstring_view path);

}  // namespace platform
