/*
 * Keeps each catalogue answer as one file in the list folder. Read either returns a cached answer
 * or deletes the stale file and hands the caller a fresh name to request. Accept checks a freshly
 * downloaded file by parsing it with the parser its name implies and deletes it if the parse
 * fails. Drop and Clear only delete files. Every read goes through ReadBounded's size limit.
 */
#include "catalogue/ListCache.h"

#include <filesystem>
#include <vector>

#include "catalogue/CatalogueJson.h"
#include "catalogue/CatalogueNames.h"
#include "catalogue/DownloadUrl.h"
#include "platform/debug/DebugLog.h"
#include "platform/folders/Folders.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

enum class ListKind { Songs, TypeGroup, Words, Version };

// The type-group and version names must match exactly, a "search_word_" prefix means a word list,
// and any other name is read as a song list.
ListKind KindOf(const std::wstring& name) {
    if (name == catalogue::TypeGroupCacheName()) {
        return ListKind::TypeGroup;
    }
    if (name == catalogue::VersionCacheName()) {
        return ListKind::Version;
    }
    if (name.rfind(L"search_word_", 0) == 0) {
        return ListKind::Words;
    }
    return ListKind::Songs;
}

bool Readable(ListKind kind, const std::string& text) {
    switch (kind) {
        case ListKind::Songs: {
            catalogue::RawSongList list;
            return catalogue::ParseSongList(text, list);
        }
        case ListKind::TypeGroup: {
            std::vector<CSongTypeEntry> entries;
            return catalogue::ParseTypeGroup(text, 4, entries);
        }
        case ListKind::Words: {
            std::vector<std::wstring> words;
            return catalogue::ParseSearchWords(text, words);
        }
        case ListKind::Version: {
            CVersionRecord record;
            return catalogue::ParseVersion(text, record);
        }
    }
    // Reached only for a value outside the four kinds.
    return false;
}

}  // namespace

CListCache::CListCache(std::wstring folder, std::int64_t maxBytes)
    : folder_(std::move(folder)), maxBytes_(maxBytes) {}

bool CListCache::ReadBounded(const std::wstring& path, std::string& text) const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(platform::ToUtf8(path), ec);
    // A maxBytes_ of zero or less means no limit, and a size that cannot be found falls through to
    // the read. With maxBytes_ 1000, a 1500-byte file is refused.
    if (!ec && maxBytes_ > 0 && static_cast<std::uintmax_t>(maxBytes_) < size) {
        platform::DebugOutput(
            platform::Format(L"Catalogue: {} is larger than an answer can be.\n", path));
        return false;
    }
    return platform::ReadWholeFile(path, text);
}

bool CListCache::Read(std::wstring& name, bool force, const std::wstring& freshName,
                      std::string& text) {
    if (!name.empty()) {
        // Only names this client makes: a name with a path in it is refused.
        const std::wstring path = folder_ + download::SanitizeFileName(name);
        if (force) {
            // A forced read deletes the cached copy so the answer is requested again.
            platform::DeleteFile(path);
        } else if (ReadBounded(path, text)) {
            // The text ends at the first NUL byte: "abc\0xyz" reads as "abc".
            const std::size_t nul = text.find('\0');
            if (nul != std::string::npos) {
                text.resize(nul);
            }
            return true;
        } else {
            // A file that is too large or cannot be read is deleted.
            platform::DeleteFile(path);
        }
    }
    // The caller requests under freshName, and any leftover file with that name is deleted first
    // so the download starts from nothing.
    name = freshName;
    platform::DeleteFile(folder_ + name);
    return false;
}

bool CListCache::Accept(const std::wstring& name) {
    std::string text;
    const std::wstring path = folder_ + name;
    if (ReadBounded(path, text) && Readable(KindOf(name), text)) {
        return true;
    }
    platform::DeleteFile(path);
    return false;
}

void CListCache::Drop(const std::wstring& name) {
    platform::DeleteFile(folder_ + name);
}

void CListCache::Clear() {
    // Only files are deleted; subfolders stay.
    for (const auto& f : platform::FindFiles(folder_, L"*")) {
        if (!f.isFolder) {
            platform::DeleteFile(folder_ + f.name);
        }
    }
}
