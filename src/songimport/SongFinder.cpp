/*
 * Collects the import candidates under a path. Find returns a path that is not a folder unchanged,
 * even if it does not exist. For a folder it walks the whole tree and sorts each regular file into
 * its parent folder's song texts (by extension, then by LooksLikeSongText reading the file's head)
 * or its lyric files. It then keeps, per folder, either the texts or, when there are none, the
 * lyrics.
 */
#include "songimport/SongFinder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/text/Utf.h"
#include "songimport/SongImporter.h"

namespace songimport {

namespace fs = std::filesystem;

namespace {

// The header of a song text is at its very start; this much is plenty.
constexpr std::size_t kSniffBytes = 4096;

}  // namespace

bool SongFinder::LooksLikeSongText(const std::wstring& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(
        std::fopen(platform::ToUtf8(path).c_str(), "rb"), &std::fclose);
    if (!f) {
        return false;
    }
    char buffer[kSniffBytes];
    // A short read just gives a shorter head; a header past this many bytes is not seen.
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
    std::string_view head(buffer, n);
    // A UTF-8 byte order mark in front of the header would otherwise hide the '#'.
    if (head.starts_with("\xEF\xBB\xBF")) {
        head.remove_prefix(3);
    }
    const std::size_t first = head.find_first_not_of(" \t\r\n");
    // An empty, blank or unopenable file is not a song text.
    return first != std::string_view::npos && head[first] == '#';
}

std::vector<std::wstring> SongFinder::Find(const std::wstring& path) {
    std::error_code ec;
    const fs::path root(platform::ToUtf8(path));
    if (!fs::is_directory(root, ec)) {
        return {path};
    }
    // Per folder: its song texts and its lyric files.
    std::map<fs::path, std::pair<std::vector<std::wstring>, std::vector<std::wstring>>> folders;
    for (fs::recursive_directory_iterator
             it(root, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            continue;
        }
        const std::wstring file = platform::FromUtf8(it->path().string());
        // A folder enters the map with its first regular file, even if it then holds neither kind.
        auto& [texts, lyrics] = folders[it->path().parent_path()];
        if (SongImporter::IsSongText(file) && LooksLikeSongText(file)) {
            texts.push_back(file);
        } else if (SongImporter::IsLyricFile(file)) {
            lyrics.push_back(file);
        }
    }
    std::vector<std::wstring> songs;
    for (auto& [folder, found] : folders) {
        auto& [texts, lyrics] = found;
        // A lyric file beside a song text is that song's plain words.
        const auto& taken = texts.empty() ? lyrics : texts;
        songs.insert(songs.end(), taken.begin(), taken.end());
    }
    // Plain wide-string comparison, so the order depends only on the paths.
    std::sort(songs.begin(), songs.end());
    return songs;
}

}  // namespace songimport
