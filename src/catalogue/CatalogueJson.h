#pragma once
// Type-checked reading of catalogue answers, cache files and the
// downloaded-songs list. JsonCpp throws on a value of an unexpected type;
// every access here checks the type first, so hostile input is refused
// instead of ending the program.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/SongItem.h"

namespace Json {
class Value;
}

namespace catalogue {

// The largest catalogue answer accepted (bytes).
inline constexpr std::size_t kMaxAnswerBytes = 16 * 1024 * 1024;

// A song entry as received, before the client works out its locations.
struct RawSongList {
    std::vector<CSongItem> songs;
    std::wstring musicBase;  // "b"
    std::wstring lyricBase;  // "c"
    int rejected = 0;        // entries left out (unusable fields or ids)
};

// Parses text as JSON (UTF-8, at most `maxBytes`); nullopt when it is not
// JSON or the root is not an object.
std::optional<Json::Value> ParseObject(std::string_view text);

// The envelope check: "o" is the string "0".
bool EnvelopeOk(const Json::Value& root);

// Song answers: false when the answer as a whole is malformed (bad
// envelope, "a" not an array, "b" or "c" not a string). A song with a field
// of the wrong type or out of range, or an unsafe id, is left out and
// counted in `rejected`.
bool ParseSongList(std::string_view text, RawSongList& out);
// Singer categories: selector 1, 2, 3, or 4 for all groups; false when an
// array asked for is missing or is not an array.
bool ParseTypeGroup(std::string_view text, int selector, std::vector<CSongTypeEntry>& out);
bool ParseSearchWords(std::string_view text, std::vector<std::wstring>& out);
// The version answer (no envelope).
bool ParseVersion(std::string_view text, CVersionRecord& out);

// Reads one song object; false when a field has the wrong type. With
// `stored` the locations are taken as they are (the downloaded list).
bool ReadSong(const Json::Value& entry, CSongItem& song);

// A song id that can safely name files: 1-64 characters of letters,
// digits, "_" and "-".
bool IsPlainSongId(std::wstring_view id);

// Songs the singer imported have ids of their own range, "local-" and a
// hash; a catalogue answer that uses the range is refused, so the two
// never meet in the list of downloaded songs.
inline constexpr const wchar_t* kLocalSongIdPrefix = L"local-";
bool IsLocalSongId(std::wstring_view id);

// "downloaditem.jsn": {"a":[songs]} in JsonCpp's compact form.
std::string WriteDownloadList(const std::vector<CSongItem>& songs);
// False when the text is not a valid list; songs with unsafe ids are left
// out.
bool ParseDownloadList(std::string_view text, std::vector<CSongItem>& out);

}  // namespace catalogue
