/*
 * Process-wide picture store. Instance returns the one cache, and every method goes through
 * KeyFor, so paths that differ only before "/Skin" or in their separators share an entry. Every
 * map access holds mutex_. Load checks the map, decodes outside the lock, then inserts.
 */
#include "ui/controls/CxSkinImageCache.h"

#include "platform/paths/PathResolver.h"

CxSkinImageCache& CxSkinImageCache::Instance() {
    static CxSkinImageCache cache;
    return cache;
}

std::wstring CxSkinImageCache::NormalisePath(const std::wstring& path) {
    return platform::PathResolver::ToNativePath(path);
}

std::wstring CxSkinImageCache::KeyFor(const std::wstring& path) {
    const std::wstring normal = NormalisePath(path);
    // For example, "C:\App\Skin\menu\bg.png" normalises to "C:/App/Skin/menu/bg.png", and the key
    // is "menu/bg.png".
    const std::size_t at = normal.find(L"/Skin");
    if (at == std::wstring::npos) {
        return normal;
    }
    const std::size_t tail = at + 5 + 1;  // "/Skin" and the separator after it
    // A path that ends exactly at "/Skin" has nothing after the separator and gets an empty key.
    return tail <= normal.size() ? normal.substr(tail) : std::wstring();
}

std::shared_ptr<const platform::Image> CxSkinImageCache::Load(const std::wstring& path) {
    // An empty path returns null without a lookup or a load.
    if (path.empty()) {
        return nullptr;
    }
    const std::wstring key = KeyFor(path);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = images_.find(key);
        if (it != images_.end()) {
            return it->second;
        }
    }
    // Decoding runs outside the lock; the first picture stored wins.
    std::shared_ptr<const platform::Image> image =
        platform::Image::Load(platform::ResolveSkinPath(path));
    if (!image) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Two threads may both decode the same picture; emplace keeps whichever was stored first and
    // returns it, dropping the later one.
    return images_.emplace(key, std::move(image)).first->second;
}

void CxSkinImageCache::Put(const std::wstring& path, std::shared_ptr<const platform::Image> image) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Unlike Load, Put replaces any picture already under the key.
    images_[KeyFor(path)] = std::move(image);
}

bool CxSkinImageCache::Contains(const std::wstring& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return images_.count(KeyFor(path)) != 0;
}

std::size_t CxSkinImageCache::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return images_.size();
}

void CxSkinImageCache::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    images_.clear();
}
