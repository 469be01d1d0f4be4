#pragma once
// The list folder: catalogue answers kept as the server sent them, one
// file per request, read again instead of asking the server.
#include <cstdint>
#include <string>

class CListCache {
  public:
    // Files larger than maxBytes are never read.
    CListCache(std::wstring folder, std::int64_t maxBytes);

    const std::wstring& Folder() const noexcept { return folder_; }
    // Reads the cache file `name` into `text` (unless `force`); true when
    // read. Otherwise any old file is deleted, `name` becomes `freshName`
    // and the caller requests it.
    bool Read(std::wstring& name, bool force, const std::wstring& freshName, std::string& text);
    // Checks a freshly downloaded answer by its kind; one that cannot be
    // read is deleted and false is returned.
    bool Accept(const std::wstring& name);
    // Deletes one cache file (an answer found unreadable later).
    void Drop(const std::wstring& name);
    // Deletes every cache file.
    void Clear();

  private:
    // Reads the file unless it is larger than maxBytes_.
    bool ReadBounded(const std::wstring& path, std::string& text) const;

    std::wstring folder_;
    std::int64_t maxBytes_;
};
