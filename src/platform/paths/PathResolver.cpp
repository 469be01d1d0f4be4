#include "platform/paths/PathResolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/text/Utf.h"

namespace platform {

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// ASCII letters only: skins name their files in ASCII, and folding other
// scripts would need the locale this program never sets.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
               return lower(x) == lower(y);
           });
}

}  // namespace

std::wstring PathResolver::ToNativePath(std::wstring_view path) {
    std::wstring out(path);
    std::replace(out.begin(), out.end(), L'\\', L'/');
    return out;
}

bool PathResolver::IsAbsolute(std::wstring_view path) {
    return (!path.empty() && (path[0] == L'/' || path[0] == L'\\')) ||
           (path.size() >= 2 && path[1] == L':');
}

const std::vector<std::string>& PathResolver::Listing(const std::string& folder) {
    const auto it = listings_.find(folder);
    if (it != listings_.end()) {
        return it->second;
    }
    std::vector<std::string>& names = listings_[folder];
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") {
                names.emplace_back(name);
            }
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string PathResolver::ResolveUtf8(const std::string& native) {
    if (Exists(native)) {
        return native;
    }
    const auto cached = resolved_.find(native);
    if (cached != resolved_.end()) {
        return cached->second;
    }
    // Component by component from the root (or the working folder): each
    // one as written when it exists, else its first case-insensitive match.
    std::string found = native.starts_with('/') ? "/" : "";
    std::size_t at = found.size();
    bool matched = true;
    while (at <= native.size() && matched) {
        std::size_t end = native.find('/', at);
        if (end == std::string::npos) {
            end = native.size();
        }
        const std::string_view part(native.data() + at, end - at);
        if (!part.empty()) {
            const std::string exact = found + std::string(part);
            if (part == "." || part == ".." || Exists(exact)) {
                found = exact;
            } else {
                matched = false;
                for (const std::string& name : Listing(found)) {
                    if (SameIgnoringCase(name, part)) {
                        found += name;
                        matched = true;
                        break;
                    }
                }
            }
            if (end < native.size()) {
                found += '/';
            }
        }
        at = end + 1;
    }
    std::string result = matched ? found : native;
    resolved_[native] = result;
    return result;
}

std::wstring PathResolver::Resolve(std::wstring_view path) {
    const std::string native = ToUtf8(ToNativePath(path));
    std::lock_guard lock(mutex_);
    return FromUtf8(ResolveUtf8(native));
}

void PathResolver::Clear() {
    std::lock_guard lock(mutex_);
    listings_.clear();
    resolved_.clear();
}

PathResolver& SkinPaths() {
    static PathResolver resolver;
    return resolver;
}

std::wstring ResolveSkinPath(std::wstring_view path) {
    return SkinPaths().Resolve(path);
}

}  // namespace platform
