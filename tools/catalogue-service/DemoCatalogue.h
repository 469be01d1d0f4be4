#pragma once
// The demo catalogue: a fixed set of songs, the catalogue answers built
// from it, and the songs' files (from a content folder, or generated).
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace demo {

struct Song {
    std::string id;
    std::string name;
    std::string singer;
    std::string index;  // the singer's index text
    int type = 1;       // song type and singer group, 1-3
};

struct Answer {
    Answer() = default;
    Answer(int s, std::string type, std::string b)
        : status(s), contentType(std::move(type)), body(std::move(b)) {}
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    // A large body shared between answers (the update package): the bytes
    // [bulkFrom, bulkFrom + bulkLength) of *bulk, sent in place of body.
    std::shared_ptr<const std::string> bulk;
    std::size_t bulkFrom = 0;
    std::size_t bulkLength = 0;
    std::string extraHeaders;
    bool stall = false;     // send nothing, keep the connection
    bool dropHalf = false;  // send half the body, then close
    bool paced = false;     // a file's bytes: sent at the service's rate, if it has one
};

// How the service misbehaves when told to.
enum class Failure {
    None,
    Refuse,     // 403 for everything
    Stall,      // accept and stay silent
    Drop,       // half of every body, then the connection closes
    Malformed,  // catalogue answers that are not JSON
    ArrayRoot,  // catalogue answers whose root is an array
    Traversal,  // songs whose ids try to leave the song folder
    HugeNumbers,
    WrongTypes,
    OneBadId,      // the first song of each page has an id that cannot name a file
    OneWrongType,  // the first two songs of each page each have a field of the wrong type
    DotlessIcon,   // icon values without a dot
    NoGroups,      // singer categories without the arrays "b" and "c"
    Oversized,     // catalogue answers padded past 16 MiB
    WrongHash,     // the version answer announces a hash the package does not have
};

// The version the service offers and the program folder its package is
// made from. Without an offer the service answers that the program's own
// version (0.38) is the newest.
struct UpdateOffer {
    std::string version = "0.40";
    std::string content = "Faster start\\nNew demo songs";
    bool forced = false;
    std::string programFolder;  // ending with '/'
};

inline constexpr char kPackagePath[] = "/update/Norvane_Karaoke_Setup.zip";

bool ParseFailure(const std::string& text, Failure& failure);

class DemoCatalogue {
  public:
    // contentFolder may be empty: the files are then generated.
    DemoCatalogue(std::string contentFolder, int songCount);

    // target: the request target ("/api/v3/GetSongList?..."); range: the
    // Range header value ("" when none).
    Answer Handle(const std::string& target, const std::string& range);

    void SetFailure(Failure f) { failure_ = f; }
    // The offer, and the file server's address ("http://127.0.0.1:PORT")
    // from which the package is fetched.
    void SetUpdateOffer(UpdateOffer offer, std::string fileServer);
    // Makes the offered package now (it is made on first use otherwise);
    // false when there is none.
    bool PreparePackage();
    std::vector<std::string> Log() const;

  private:
    Answer Catalogue(const std::string& path, const std::map<std::string, std::string>& query);
    Answer File(const std::string& path, const std::string& range);
    std::string SongJson(const Song& song) const;
    std::string FileBytes(const std::string& kind, const std::string& id) const;
    Answer VersionAnswer();
    // The package and its announced hash, made on first use.
    struct Package {
        std::shared_ptr<const std::string> bytes;
        std::string hash;
    };
    Package UpdatePackage();

    std::string content_;
    std::vector<Song> songs_;
    std::atomic<Failure> failure_{Failure::None};
    mutable std::mutex logLock_;
    std::vector<std::string> log_;
    std::mutex packageLock_;
    bool offering_ = false;
    UpdateOffer offer_;
    std::string fileServer_;
    Package package_;
    bool packageTried_ = false;
};

// The bytes of `data` that a Range header value asks for (206, or 416), or
// all of them (200) without a usable range.
Answer RangedAnswer(std::shared_ptr<const std::string> data, const std::string& type,
                    const std::string& range);

std::string UrlDecode(const std::string& text);

}  // namespace demo
