#pragma once
// The only owner of loaded pictures in the process. Pictures are kept under
// a key made from the normalised path: the part after the first "/Skin"
// and the separator that follows it, or the whole path when it has none.
// Controls and windows hold shared references; releasing a control's slot
// never frees a picture another control shows. Safe from any thread.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/draw/Image.h"

class CxSkinImageCache {
  public:
    static CxSkinImageCache& Instance();

    // The cached picture, loading it on first use; null when the file is
    // missing or cannot be decoded (failures are not cached).
    std::shared_ptr<const platform::Image> Load(const std::wstring& path);
    // Registers a picture made in memory under path (tools and tests).
    void Put(const std::wstring& path, std::shared_ptr<const platform::Image> image);
    bool Contains(const std::wstring& path) const;
    std::size_t Size() const;
    // The toolkit's shut-down: drops every picture.
    void Clear();

    // Backslashes become slashes.
    static std::wstring NormalisePath(const std::wstring& path);
    static std::wstring KeyFor(const std::wstring& path);

  private:
    mutable std::mutex mutex_;
    std::map<std::wstring, std::shared_ptr<const platform::Image>> images_;
};
