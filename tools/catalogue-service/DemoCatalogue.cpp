/*
 * Serves a demo song catalogue and its files over HTTP-style requests, with switchable failure
 * modes for testing clients. Handle logs every target, answers the /_control paths itself, then
 * applies the current failure mode and routes /api/ paths to Catalogue, which builds JSON from the
 * songs the constructor generated. Every other path goes to File, which serves song files or the
 * update package with byte-range support. Song files come from the content folder when it has
 * them, otherwise from deterministic generated bytes. The update offer and its lazily built,
 * hashed package are guarded by packageLock_, the request log by logLock_.
 */
#include "DemoCatalogue.h"

#include <json/json.h>

#include <cstdio>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "UpdatePackage.h"
#include "platform/crypto/Sha1.h"
#include "update/PackageHash.h"

namespace demo {

namespace {

// Splits on '&'; parts without '=' are dropped, a repeated key keeps its last value, and only
// values are URL-decoded, so "word=a%26b&page=2" gives word "a&b" and page "2".
std::map<std::string, std::string> Query(const std::string& q) {
    std::map<std::string, std::string> out;
    std::stringstream ss(q);
    std::string part;
    while (std::getline(ss, part, '&')) {
        const std::size_t eq = part.find('=');
        if (eq != std::string::npos) {
            out[part.substr(0, eq)] = UrlDecode(part.substr(eq + 1));
        }
    }
    return out;
}

// std::stoi takes leading digits and ignores the rest, so "3x" gives 3; text with no number, a
// value out of int range or a missing key gives the fallback.
int Int(const std::map<std::string, std::string>& q, const std::string& key, int fallback) {
    const auto it = q.find(key);
    if (it == q.end()) {
        return fallback;
    }
    try {
        return std::stoi(it->second);
    } catch (...) {
        return fallback;
    }
}

std::string Compact(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return Json::writeString(b, v);
}

// A deterministic stand-in for a file the content folder does not have.
std::string Generated(const std::string& kind, const std::string& id) {
    // The lyric names the song by its id, so each id gets its own title over the same two lines.
    if (kind == "lrc") {
        return "[ti:Demo song " + id +
               "]\r\n[00:00.00]Demo lyric line one\r\n"
               "[00:04.00]Demo lyric line two\r\n";
    }
    if (kind == "png") {
        // A one-pixel cover in one of four muted colours of the skin, chosen
        // by the song id, so that rows of different songs look different.
        static const unsigned char kPngs[4][70] = {
            {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
             0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
             0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
             0xDA, 0x63, 0xB0, 0xF3, 0xC9, 0xFB, 0x0F, 0x00, 0x03, 0xBC, 0x01, 0xF8, 0x7A, 0x7A,
             0xDB, 0xDE, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82},
            {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
             0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
             0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
             0xDA, 0x63, 0xD0, 0xCF, 0xAF, 0xFA, 0x0F, 0x00, 0x04, 0x01, 0x02, 0x18, 0x08, 0x1D,
             0xAA, 0xA1, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82},
            {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
             0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
             0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
             0xDA, 0x63, 0xE8, 0xCA, 0xD2, 0xFB, 0x0F, 0x00, 0x04, 0xC6, 0x02, 0x22, 0xFA, 0x60,
             0xFB, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82},
            {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
             0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
             0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
             0xDA, 0x63, 0xC8, 0xB3, 0x4B, 0xFA, 0x0F, 0x00, 0x04, 0x3A, 0x02, 0x0E, 0xF1, 0x83,
             0xCF, 0xC7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82}};
        // The 32-bit FNV-1a hash of the id picks one of the four images.
        std::uint32_t h = 2166136261u;
        for (char c : id) {
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        }
        const unsigned char* png = kPngs[h % 4];
        return std::string(reinterpret_cast<const char*>(png), sizeof kPngs[0]);
    }
    // Any other kind, mp3 included, gets 96 KiB plus 7 bytes per id character, e.g. 98339 bytes
    // for id "12300", filled with the low byte of each step of a xorshift32 sequence seeded by the
    // id's FNV-1a hash, so the same id always gives the same bytes.
    std::string out(96 * 1024 + id.size() * 7, '\0');
    std::uint32_t x = 2166136261u;
    for (char c : id) {
        x = (x ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return out;
}

}  // namespace

// Only '%' followed by two hex digits is decoded, e.g. "%41" to "A"; a lone or short '%' and '+'
// are copied unchanged.
std::string UrlDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Names must match exactly, in lower case; on an unknown name `failure` is left as it was.
bool ParseFailure(const std::string& text, Failure& failure) {
    static const std::map<std::string, Failure> kNames = {{"none", Failure::None},
                                                          {"refuse", Failure::Refuse},
                                                          {"stall", Failure::Stall},
                                                          {"drop", Failure::Drop},
                                                          {"malformed", Failure::Malformed},
                                                          {"arrayroot", Failure::ArrayRoot},
                                                          {"traversal", Failure::Traversal},
                                                          {"hugenumbers", Failure::HugeNumbers},
                                                          {"wrongtypes", Failure::WrongTypes},
                                                          {"onebadid", Failure::OneBadId},
                                                          {"onewrongtype", Failure::OneWrongType},
                                                          {"dotlessicon", Failure::DotlessIcon},
                                                          {"nogroups", Failure::NoGroups},
                                                          {"oversized", Failure::Oversized},
                                                          {"wronghash", Failure::WrongHash}};
    const auto it = kNames.find(text);
    if (it == kNames.end()) {
        return false;
    }
    failure = it->second;
    return true;
}

DemoCatalogue::DemoCatalogue(std::string contentFolder, int songCount)
    : content_(std::move(contentFolder)) {
    // Five singers repeat in turn, each with its index letter; the names include a non-ASCII
    // letter, '&' and '*'.
    static const char* const kSingers[][2] = {
        {"Ann Lee", "A"}, {"Bo Chen", "B"}, {"Zo\xC3\xAB", "Z"}, {"a&b", "A"}, {"Kai*Star", "K"}};
    // Song i gets id 12300 + i and type i % 3 + 1, e.g. i = 7 gives id "12307", "Demo Song 8", the
    // third singer under "Z", type 2.
    for (int i = 0; i < songCount; ++i) {
        Song s;
        s.id = std::to_string(12300 + i);
        s.name = "Demo Song " + std::to_string(i + 1);
        s.singer = kSingers[i % 5][0];
        s.index = kSingers[i % 5][1];
        s.type = i % 3 + 1;
        songs_.push_back(s);
    }
}

// A copy is returned, so the caller reads it without holding logLock_.
std::vector<std::string> DemoCatalogue::Log() const {
    std::lock_guard lock(logLock_);
    return log_;
}

// A file in the content folder wins, under /mp3/bgmusic_64k/, /lyric/lrc/ or, for any other kind,
// /pic/icon/, named by id and kind; with no folder or no readable file, the generated bytes stand
// in.
std::string DemoCatalogue::FileBytes(const std::string& kind, const std::string& id) const {
    if (!content_.empty()) {
        const std::string sub = kind == "mp3"   ? "/mp3/bgmusic_64k/"
                                : kind == "lrc" ? "/lyric/lrc/"
                                                : "/pic/icon/";
        std::ifstream in(content_ + sub + id + "." + kind, std::ios::binary);
        if (in) {
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return Generated(kind, id);
}

// Each size is the length of the bytes FileBytes gives for that id, the same bytes File serves.
std::string DemoCatalogue::SongJson(const Song& s) const {
    Json::Value v(Json::objectValue);
    v["a1"] = s.id;
    v["a2"] = "";
    v["a3"] = s.name;
    v["a5"] = s.id + ".mp3";
    v["a6"] = static_cast<Json::Int>(FileBytes("mp3", s.id).size());
    v["a9"] = s.id + ".lrc";
    v["a10"] = static_cast<Json::Int>(FileBytes("lrc", s.id).size());
    v["a13"] = s.id + ".png";
    v["a14"] = 0;
    v["a16"] = s.singer;
    v["a20"] = "";
    v["a21"] = "";
    v["a31"] = "0";
    return Compact(v);
}

Answer DemoCatalogue::Handle(const std::string& target, const std::string& range) {
    {
        std::lock_guard lock(logLock_);
        // Every target is logged, control paths included; the block releases the lock before Log
        // takes it again for /_control/log.
        log_.push_back(target);
    }
    const std::size_t q = target.find('?');
    const std::string path = target.substr(0, q);
    const auto query = Query(q == std::string::npos ? "" : target.substr(q + 1));
    // The control paths come before the failure checks, so a failure mode can be switched back
    // even while requests are refused or stalled; an unknown or missing mode answers 400 and keeps
    // the current one.
    if (path == "/_control/fail") {
        Failure f;
        if (!ParseFailure(query.count("mode") ? query.at("mode") : "", f)) {
            return Answer{400, "text/plain", "unknown mode\n"};
        }
        SetFailure(f);
        return Answer{200, "text/plain", "ok\n"};
    }
    if (path == "/_control/log") {
        std::string text;
        for (const auto& line : Log()) {
            text += line + "\n";
        }
        return Answer{200, "text/plain", text};
    }
    const Failure f = failure_;
    if (f == Failure::Refuse) {
        return Answer{403, "text/plain", "refused\n"};
    }
    // A stalling answer carries nothing but the flag.
    if (f == Failure::Stall) {
        Answer a;
        a.stall = true;
        return a;
    }
    const bool catalogue = path.rfind("/api/", 0) == 0;
    Answer a = catalogue ? Catalogue(path, query) : File(path, range);
    a.paced = !catalogue;
    // Only file answers are paced, and Drop cuts only successful answers.
    a.dropHalf = f == Failure::Drop && a.status / 100 == 2;
    return a;
}

Answer DemoCatalogue::Catalogue(const std::string& path,
                                const std::map<std::string, std::string>& query) {
    const Failure f = failure_;
    // These two apply to every /api/ path, GetVersion included: a JSON text cut off midway, and an
    // array where an object is expected.
    if (f == Failure::Malformed) {
        return Answer{200, "application/json", "{\"o\":\"0\",\"a\":[{\"a1\":\"1\","};
    }
    if (f == Failure::ArrayRoot) {
        return Answer{200, "application/json", "[{\"o\":\"0\"}]"};
    }
    if (path == "/api/GetVersion") {
        return VersionAnswer();
    }
    // Page and page size are at least 1; a missing or unreadable value gives page 1 of size 10.
    const int page = std::max(1, Int(query, "page", 1));
    const int size = std::max(1, Int(query, "page_size", 10));
    std::vector<const Song*> chosen;
    // Each singer appears once, at the first song that names them, in the group of that song's
    // type: type 1 under "a" with keys "a1"/"a2", type 2 under "b", type 3 under "c".
    if (path == "/api/v3/GetSongTypeGroup") {
        std::string groups[3];
        std::vector<std::string> seen;
        for (const Song& s : songs_) {
            if (std::find(seen.begin(), seen.end(), s.singer) != seen.end()) {
                continue;
            }
            seen.push_back(s.singer);
            const char g = "abc"[s.type - 1];
            Json::Value e(Json::objectValue);
            e[std::string(1, g) + "1"] = s.singer;
            e[std::string(1, g) + "2"] = s.index;
            groups[s.type - 1] += (groups[s.type - 1].empty() ? "" : ",") + Compact(e);
        }
        // NoGroups sends only the "a" group and leaves "b" and "c" out.
        if (f == Failure::NoGroups) {
            return Answer{200, "application/json", "{\"o\":\"0\",\"a\":[" + groups[0] + "]}"};
        }
        return Answer{200, "application/json",
                      "{\"o\":\"0\",\"a\":[" + groups[0] + "],\"b\":[" + groups[1] + "],\"c\":[" +
                          groups[2] + "]}"};
    }
    if (path == "/api/v3/GetSearchWordList") {
        const std::string word = query.count("word") ? query.at("word") : "";
        std::string words;
        for (const Song& s : songs_) {
            // Names are added until the text reaches 2000 characters, so the last one added can
            // take it past that; an empty word matches every name.
            if (s.name.find(word) != std::string::npos && words.size() < 2000) {
                words += (words.empty() ? "" : ",") + std::string("{\"a1\":\"") + s.name + "\"}";
            }
        }
        return Answer{200, "application/json", "{\"o\":\"0\",\"a\":[" + words + "]}"};
    }
    for (const Song& s : songs_) {
        bool take = false;
        // A path outside this list answers 404 while the first song is checked.
        if (path == "/api/v3/GetSongList") {
            take = true;  // newest and ranking list alike
        } else if (path == "/api/v3/GetSongInfoBySongType") {
            // A missing or unreadable song_type gives 0, which no song has, since types run from 1
            // to 3.
            take = s.type == Int(query, "song_type", 0);
        } else if (path == "/api/v3/GetSongListBySinger") {
            take = query.count("artist") && s.singer == query.at("artist");
        } else if (path == "/api/v3/GetSongListByQuery") {
            const std::string w = query.count("word") ? query.at("word") : "";
            // Matches on name or singer; an empty word matches every song.
            take = s.name.find(w) != std::string::npos || s.singer.find(w) != std::string::npos;
        } else {
            return Answer{404, "text/plain", "no such path\n"};
        }
        if (take) {
            chosen.push_back(&s);
        }
    }
    std::string entries;
    // Page 2 with size 10 takes entries 10 to 19 of the chosen songs; a page past the end gives an
    // empty "a" list.
    const std::size_t first = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(size);
    for (std::size_t i = first; i < chosen.size() && i < first + static_cast<std::size_t>(size);
         ++i) {
        std::string e = SongJson(*chosen[i]);
        // Traversal, HugeNumbers, WrongTypes and DotlessIcon change every entry of the page,
        // OneBadId only the first, and OneWrongType the first two, one field each.
        if (f == Failure::Traversal) {
            e = "{\"a1\":\"../../evil" + std::to_string(i) + "\",\"a3\":\"x\",\"a5\":\"x.mp3\"}";
        } else if (f == Failure::HugeNumbers) {
            e = "{\"a1\":\"" + chosen[i]->id + "\",\"a6\":30000000000000000000000}";
        } else if (f == Failure::WrongTypes) {
            e = "{\"a1\":[1,2],\"a3\":{\"x\":1}}";
        } else if (f == Failure::OneBadId && i == first) {
            e = "{\"a1\":\"12.5\",\"a3\":\"x\"}";
        } else if (f == Failure::OneWrongType && i == first) {
            e = "{\"a1\":\"" + chosen[i]->id + "\",\"a6\":12.5}";
        } else if (f == Failure::OneWrongType && i == first + 1) {
            e = "{\"a1\":\"" + chosen[i]->id + "\",\"a3\":1999}";
        } else if (f == Failure::DotlessIcon) {
            const std::size_t at = e.find(chosen[i]->id + ".png");
            if (at != std::string::npos) {
                // The only place the id is followed by ".png" is the a13 value, so erasing the
                // four characters after the id leaves the bare id.
                e.erase(at + chosen[i]->id.size(), 4);  // the value without ".png"
            }
        }
        entries += (entries.empty() ? "" : ",") + e;
    }
    // Padding in a key the client does not read.
    const std::string padding =
        f == Failure::Oversized ? ",\"z\":\"" + std::string(17 << 20, 'z') + "\"" : "";
    // Oversized adds 17 << 20 bytes, 17 MiB, of 'z'.
    return Answer{200, "application/json",
                  "{\"o\":\"0\",\"a\":[" + entries + "],\"b\":\"\",\"c\":\"\"" + padding + "}"};
}

// A new offer drops any package built for the previous one, so the next request builds it again.
void DemoCatalogue::SetUpdateOffer(UpdateOffer offer, std::string fileServer) {
    std::lock_guard lock(packageLock_);
    offering_ = true;
    offer_ = std::move(offer);
    fileServer_ = std::move(fileServer);
    package_ = {};
    packageTried_ = false;
}

// The package is built at most once per offer, under packageLock_, so concurrent requests wait for
// one build; a failed build is reported once and not retried, and with no program folder nothing
// is built and the bytes stay null. The copy returned shares the bytes.
DemoCatalogue::Package DemoCatalogue::UpdatePackage() {
    std::lock_guard lock(packageLock_);
    if (!packageTried_ && !offer_.programFolder.empty()) {
        packageTried_ = true;
        std::string error;
        auto bytes = std::make_shared<const std::string>(
            BuildUpdatePackage(offer_.programFolder, offer_.version, error));
        if (bytes->empty()) {
            std::fprintf(stderr, "no update package: %s\n", error.c_str());
        } else {
            package_.hash = update::PackageHashText(platform::Sha1::Of(*bytes));
            package_.bytes = std::move(bytes);
        }
    }
    return package_;
}

// Builds the package before the first request needs it; false when none could be built.
bool DemoCatalogue::PreparePackage() {
    return UpdatePackage().bytes != nullptr;
}

// With no offer set, the version answer is fixed at 0.38, with no package.
Answer DemoCatalogue::VersionAnswer() {
    {
        std::lock_guard lock(packageLock_);
        if (!offering_) {
            return Answer{200, "application/json",
                          "{\"current_version\":\"0.38\",\"content\":\"Demo service\","
                          "\"app_url\":\"\",\"file_hash\":\"\",\"force\":\"0\"}"};
        }
    }
    // UpdatePackage takes packageLock_ itself, so it is called between the two locked blocks.
    const Package package = UpdatePackage();
    Json::Value v(Json::objectValue);
    {
        std::lock_guard lock(packageLock_);
        v["current_version"] = offer_.version;
        v["content"] = offer_.content;
        v["force"] = offer_.forced ? "1" : "0";
        // The URL is empty when no package could be built.
        v["app_url"] = package.bytes ? fileServer_ + kPackagePath : "";
    }
    // The right digest in the wrong form: what a damaged or replaced
    // package looks like to the program.
    v["file_hash"] = failure_ == Failure::WrongHash
                         ? update::PackageHashText(platform::Sha1::Of(std::string_view("wrong")))
                         : package.hash;
    return Answer{200, "application/json", Compact(v)};
}

// Serves `data` whole with 200 unless `range` has the single "bytes=from-to" form: "bytes=100-199"
// on 1000 bytes gives 206 with bytes 100 to 199, and "bytes=900-" and "bytes=900-5000" both give
// 900 to 999.
Answer RangedAnswer(std::shared_ptr<const std::string> data, const std::string& type,
                    const std::string& range) {
    const std::size_t size = data->size();
    Answer a{200, type, ""};
    a.bulk = std::move(data);
    a.bulkLength = size;
    // Empty data is always sent whole, even when a range is asked for.
    if (range.rfind("bytes=", 0) != 0 || size == 0) {
        return a;
    }
    const std::string byteRange = range.substr(6);
    const std::size_t dash = byteRange.find('-');
    std::size_t from = 0, to = size - 1;
    // A suffix range such as "bytes=-500" has no start, so stoull throws and the whole body goes
    // out with 200; in "0-1,5-6" the end parses as 1, so only the first range is served.
    try {
        from = std::stoull(byteRange.substr(0, dash));
        if (dash != std::string::npos && dash + 1 < byteRange.size()) {
            to = std::min<std::size_t>(to, std::stoull(byteRange.substr(dash + 1)));
        }
    } catch (...) {
        return a;
    }
    // A start at or past the end, or after the requested end, answers 416 with the size in
    // Content-Range.
    if (from >= size || from > to) {
        Answer refused{416, "text/plain", ""};
        refused.extraHeaders = "Content-Range: bytes */" + std::to_string(size) + "\r\n";
        return refused;
    }
    a.status = 206;
    a.bulkFrom = from;
    // E.g. bytes 100 to 199 of 1000 give length 100 and "Content-Range: bytes 100-199/1000".
    a.bulkLength = to - from + 1;
    a.extraHeaders = "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(to) +
                     "/" + std::to_string(size) + "\r\n";
    return a;
}

// The update package is served from the shared bytes, and answers 404 while there is none.
Answer DemoCatalogue::File(const std::string& path, const std::string& range) {
    if (path == kPackagePath) {
        const Package package = UpdatePackage();
        if (!package.bytes) {
            return Answer{404, "text/plain", "not found\n"};
        }
        return RangedAnswer(package.bytes, "application/zip", range);
    }
    std::string kind, rest;
    for (const auto& [prefix, k] : std::initializer_list<std::pair<std::string, std::string>>{
             {"/mp3/bgmusic_64k/", "mp3"}, {"/lyric/lrc/", "lrc"}, {"/pic/icon/", "png"}}) {
        // The prefixes do not overlap, so at most one matches.
        if (path.rfind(prefix, 0) == 0) {
            kind = k;
            rest = path.substr(prefix.size());
        }
    }
    const std::string suffix = "." + kind;
    // The rest must be an id of at least one character followed by ".<kind>", e.g.
    // "/lyric/lrc/12300.lrc" gives id "12300", while "/lyric/lrc/.lrc" answers 404.
    if (kind.empty() || rest.size() <= suffix.size() ||
        rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return Answer{404, "text/plain", "not found\n"};
    }
    const std::string id = rest.substr(0, rest.size() - suffix.size());
    // Only ids of songs the constructor made pass, so FileBytes is never given any other id from a
    // request.
    if (std::none_of(songs_.begin(), songs_.end(), [&](const Song& s) { return s.id == id; })) {
        return Answer{404, "text/plain", "not found\n"};
    }
    // Lyrics are sent as UTF-8 text.
    const std::string type = kind == "mp3"   ? "audio/mpeg"
                             : kind == "png" ? "image/png"
                                             : "text/plain; charset=utf-8";
    return RangedAnswer(std::make_shared<const std::string>(FileBytes(kind, id)), type, range);
}

}  // namespace demo
