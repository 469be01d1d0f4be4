/*
 * Imports one song from a community song text or a lyric file. Import picks the path by extension.
 * Each importer reads its source, fills an ImportResult with title, artist and a song id hashed
 * from the source bytes, and gathers a Files bundle. Install then refuses duplicates, missing or
 * undecodable audio, and writes through StagedFiles. That class copies everything under hidden
 * names, renames them into place, and deletes whatever remains unless Commit was reached after the
 * shelf accepted the record.
 */
#include "songimport/SongImporter.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "catalogue/CatalogueJson.h"
#include "catalogue/CatalogueNames.h"
#include "content/LyricFile.h"
#include "evaluation/Melody.h"
#include "karaoke/LrcManager.h"
#include "platform/crypto/Sha1.h"
#include "platform/folders/Folders.h"
#include "platform/media/MediaReader.h"
#include "platform/media/MediaSource.h"
#include "platform/text/CodePage936.h"
#include "platform/text/Utf.h"
#include "songimport/CommunityLyric.h"
#include "songimport/CommunitySongReader.h"

namespace songimport {

namespace fs = std::filesystem;

namespace {

// Reads before giving up on finding decoded samples at the start.
constexpr int kDecodeAttempts = 64;

// The extension keeps its dot and is lowered for ASCII letters only, so ".MP3" becomes ".mp3".
std::wstring LowerExtension(const std::wstring& path) {
    std::wstring ext = platform::FromUtf8(fs::path(platform::ToUtf8(path)).extension().string());
    for (wchar_t& c : ext) {
        c = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    }
    return ext;
}

std::wstring FolderOf(const std::wstring& path) {
    // The trailing '/' lets callers append a file name directly.
    return platform::FromUtf8(fs::path(platform::ToUtf8(path)).parent_path().string()) + L"/";
}

std::wstring StemOf(const std::wstring& path) {
    return platform::FromUtf8(fs::path(platform::ToUtf8(path)).stem().string());
}

// A file named in a song text, beside it; names written on systems that
// ignore case still match. Empty when there is none.
std::wstring FileBeside(const std::wstring& folder, const std::wstring& name) {
    // A name holding a '/' or equal to ".." could point outside the folder, so it counts as
    // absent.
    if (name.empty() || name.find(L'/') != std::wstring::npos || name == L"..") {
        return {};
    }
    const std::wstring exact = folder + name;
    if (platform::FileExists(exact)) {
        return exact;
    }
    for (const auto& f : platform::FindFiles(folder, name)) {
        // Takes the first entry of FindFiles for the name that is not a folder and whose name has
        // the same length as the one asked for. The exact path is tried first.
        if (!f.isFolder && f.name.size() == name.size()) {
            return folder + f.name;
        }
    }
    return {};
}

std::wstring LocalSongId(std::string_view bytes) {
    // Only the first 16 hex characters (64 bits) of the SHA-1 are kept. The same bytes always give
    // the same id, which is how HasSong spots a re-import.
    const std::string hex = platform::Sha1::ToHex(platform::Sha1::Of(bytes));
    return catalogue::kLocalSongIdPrefix + platform::FromUtf8(hex.substr(0, 16));
}

std::int32_t FileSize(const std::wstring& path) {
    std::error_code ec;
    const auto size = fs::file_size(platform::ToUtf8(path), ec);
    // An unreadable size is reported as 0; sizes above INT32_MAX are clamped to it.
    return ec ? 0 : static_cast<std::int32_t>(std::min<std::uintmax_t>(size, INT32_MAX));
}

int ReplacedCharacters(const std::wstring& text, const std::string& bytes) {
    // Counts the characters that did not survive the code page 936 round trip, position by
    // position over the shorter of the two texts.
    const std::wstring back = platform::FromCodePage936(bytes);
    int count = 0;
    for (std::size_t i = 0; i < text.size() && i < back.size(); ++i) {
        count += text[i] != back[i] ? 1 : 0;
    }
    return count;
}

bool HasPitchedNote(const std::wstring& lyricText) {
    const auto melody = evaluation::ParseMelody(lyricText);
    return std::any_of(melody.begin(), melody.end(),
                       [](MelodyEntry e) { return !evaluation::IsRest(e); });
}

// Files written under a temporary name first; whatever is not committed is
// removed when this goes.
class StagedFiles {
  public:
    // Staged names are always removed; the final names are removed too unless Commit ran. This
    // also undoes files that Place already renamed when the shelf later refuses the record.
    ~StagedFiles() {
        std::error_code ec;
        for (const auto& [staged, final] : files_) {
            fs::remove(staged, ec);
            if (!committed_) {
                fs::remove(final, ec);
            }
        }
    }
    bool Copy(const std::wstring& from, const std::wstring& to) {
        std::error_code ec;
        const fs::path staged = Staged(to);
        // Overwrites a staged leftover from an earlier run.
        fs::copy_file(platform::ToUtf8(from), staged, fs::copy_options::overwrite_existing, ec);
        return !ec;
    }
    bool Write(const std::string& bytes, const std::wstring& to) {
        const fs::path staged = Staged(to);
        // The fflush result is checked so a failed write shows before the rename.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(staged.c_str(), "wb"),
                                                          &std::fclose);
        return f && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size() &&
               std::fflush(f.get()) == 0;
    }
    // Renames every staged file into place.
    bool Place() {
        std::error_code ec;
        for (const auto& [staged, final] : files_) {
            // Stops at the first failed rename; files already renamed stay for the destructor to
            // remove.
            fs::rename(staged, final, ec);
            if (ec) {
                return false;
            }
        }
        return true;
    }
    void Commit() { committed_ = true; }

  private:
    // Records the pair before any copy is attempted, so even a half-written staged file is cleaned
    // up.
    fs::path Staged(const std::wstring& to) {
        const fs::path final(platform::ToUtf8(to));
        // A hidden name beside the final one, so the rename never crosses
        // file systems.
        fs::path staged = final.parent_path() / ".";
        staged += final.filename();
        // Example: "song/ab/x.mp3" is staged as "song/ab/.x.mp3.import".
        staged += ".import";
        files_.emplace_back(staged, final);
        return staged;
    }
    std::vector<std::pair<fs::path, fs::path>> files_;
    bool committed_ = false;
};

}  // namespace

// What Install needs to place one song: the id names every file, the audio and cover are copied
// from their source paths, and the lyric is written from bytes under the given extension.
struct SongImporter::Files {
    std::wstring id;
    std::wstring audio;  // source path
    std::string lyric;   // the lyric file's bytes
    std::wstring lyricExtension;
    std::wstring cover;  // source path, may be empty
};

SongImporter::SongImporter(std::wstring songFolder, ISongShelf& shelf)
    : songFolder_(std::move(songFolder)), shelf_(shelf) {
    // An empty folder stays empty.
    if (!songFolder_.empty() && songFolder_.back() != L'/') {
        songFolder_ += L'/';
    }
}

bool SongImporter::IsSongText(const std::wstring& path) {
    return LowerExtension(path) == L".txt";
}

bool SongImporter::IsLyricFile(const std::wstring& path) {
    const std::wstring ext = LowerExtension(path);
    return ext == L".lrc" || ext == L".hlf";
}

bool SongImporter::IsAudioFile(const std::wstring& path) {
    static const wchar_t* const kExtensions[] = {L".mp3",  L".ogg", L".oga", L".opus", L".wav",
                                                 L".flac", L".m4a", L".aac", L".wma"};
    const std::wstring ext = LowerExtension(path);
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const wchar_t* e) { return ext == e; });
}

bool SongImporter::CanDecodeAudio(const std::wstring& path) {
    std::shared_ptr<platform::MediaSource> source;
    if (platform::Failed(platform::MediaSource::Open(platform::ToUtf8(path), &source)) ||
        !source->HasAudio()) {
        return false;
    }
    std::unique_ptr<platform::MediaReader> reader;
    if (platform::Failed(platform::MediaReader::Create(*source, {}, &reader))) {
        return false;
    }
    std::vector<std::byte> pcm;
    // Some readers return empty buffers before the first decoded samples; after kDecodeAttempts
    // empty reads the file counts as undecodable.
    for (int i = 0; i < kDecodeAttempts; ++i) {
        if (platform::Failed(reader->Read(&pcm))) {
            return false;
        }
        if (!pcm.empty()) {
            return true;
        }
    }
    return false;
}

ImportResult SongImporter::Import(const std::wstring& path) {
    if (IsSongText(path) && platform::FileExists(path)) {
        return ImportSongText(path);
    }
    if (IsLyricFile(path) && platform::FileExists(path)) {
        return ImportLyricFile(path);
    }
    ImportResult result;
    // An existing path of another kind, or a folder, is NotASong; a missing .txt or .lrc also ends
    // up here as NotFound.
    result.verdict = platform::PathExists(path) ? ImportVerdict::NotASong : ImportVerdict::NotFound;
    return result;
}

ImportResult SongImporter::ImportSongText(const std::wstring& path) {
    ImportResult result;
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        result.verdict = ImportVerdict::Unreadable;
        return result;
    }
    CommunitySong song;
    const ReadResult read = CommunitySongReader::ReadBytes(bytes, song);
    // Title, artist and id are filled before any check, so even a failed result names the song.
    result.title = song.title.empty() ? StemOf(path) : song.title;
    result.artist = song.artist;
    result.songId = LocalSongId(bytes);
    if (!read.Ok()) {
        result.line = read.line;
        // Every read problem other than NoBpm and NoNotes is reported as BadTiming.
        result.verdict = read.problem == ReadProblem::NoBpm     ? ImportVerdict::NoBpm
                         : read.problem == ReadProblem::NoNotes ? ImportVerdict::NoNotes
                                                                : ImportVerdict::BadTiming;
        return result;
    }
    if (CommunityLyric::PitchedNoteCount(song) == 0) {
        result.verdict = ImportVerdict::NoNotes;
        return result;
    }
    const std::wstring folder = FolderOf(path);
    Files files;
    files.id = result.songId;
    files.audio = FileBeside(folder, song.audio);
    files.cover = FileBeside(folder, song.cover);
    const std::wstring text =
        LyricWriter::Text(result.title, result.artist, CommunityLyric::Lines(song));
    // The lyric is stored as code page 936 bytes; characters it cannot hold are counted in
    // replacedCharacters rather than failing the import.
    files.lyric = platform::ToCodePage936(text);
    files.lyricExtension = L".lrc";
    result.replacedCharacters = ReplacedCharacters(text, files.lyric);
    // What the melody reader will make of the file, not of the text before
    // it was encoded.
    if (!HasPitchedNote(platform::FromCodePage936(files.lyric))) {
        result.verdict = ImportVerdict::NoNotes;
        return result;
    }
    CSongItem record;
    record.name = result.title;
    record.singer = result.artist;
    result.verdict = Install(files, record);
    return result;
}

ImportResult SongImporter::ImportLyricFile(const std::wstring& path) {
    ImportResult result;
    std::string raw;
    std::vector<std::uint8_t> plain;
    // raw is kept for the id and the copy; plain is the readable content, which for ".hlf" comes
    // out of its container.
    if (!platform::ReadWholeFile(path, raw) || ReadLyricBytes(path, plain) != hlf::Status::Ok) {
        result.verdict = ImportVerdict::Unreadable;
        return result;
    }
    const std::wstring text = platform::FromCodePage936(
        std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
    LrcManager lyric;
    lyric.Load(text);
    const auto& tags = lyric.IdTags();
    const auto title = tags.find(L"ti");
    const auto artist = tags.find(L"ar");
    // A file called after its role ("lyric.hlf") takes its folder's name.
    const std::wstring folder = FolderOf(path);
    // Example: "songs/Moon/lyric.hlf" gives the folder "songs/Moon/", whose parent_path is
    // "songs/Moon", so the title is "Moon".
    result.title = title != tags.end()
                       ? title->second
                       : platform::FromUtf8(
                             fs::path(platform::ToUtf8(folder)).parent_path().filename().string());
    result.artist = artist != tags.end() ? artist->second : std::wstring();
    result.songId = LocalSongId(raw);
    if (!HasPitchedNote(text)) {
        result.verdict = ImportVerdict::NoNotes;
        return result;
    }
    Files files;
    files.id = result.songId;
    files.lyric = std::move(raw);
    // The lyric is copied byte for byte, so it keeps its own extension.
    files.lyricExtension = LowerExtension(path);
    // The audio file of the same name, else the folder's only audio file.
    std::vector<std::wstring> audio;
    for (const auto& f : platform::FindFiles(folder, L"*")) {
        if (!f.isFolder && IsAudioFile(f.name)) {
            audio.push_back(folder + f.name);
            // A same-stem match wins over the single-file rule; with several same-stem files the
            // last listed wins.
            if (StemOf(f.name) == StemOf(path)) {
                files.audio = audio.back();
            }
        }
    }
    // With no stem match and several audio files, audio stays empty and Install returns NoAudio.
    if (files.audio.empty() && audio.size() == 1) {
        files.audio = audio.front();
    }
    CSongItem record;
    record.name = result.title;
    record.singer = result.artist;
    result.verdict = Install(files, record);
    return result;
}

ImportVerdict SongImporter::Install(const Files& files, CSongItem& record) {
    // Checked first, so a duplicate is reported as AlreadyThere whatever its audio.
    if (shelf_.HasSong(files.id)) {
        return ImportVerdict::AlreadyThere;
    }
    if (files.audio.empty()) {
        return ImportVerdict::NoAudio;
    }
    if (!CanDecodeAudio(files.audio)) {
        return ImportVerdict::AudioNotDecodable;
    }
    // Every file of the song lives in the id's bucket and is named by the id plus its extension.
    const std::wstring bucket = songFolder_ + catalogue::SongBucket(files.id) + L"/";
    if (!platform::MakeWholePath(bucket)) {
        return ImportVerdict::CannotWrite;
    }
    record.kind = 0;
    record.status = 2;
    record.songId = files.id;
    record.musicLocation = bucket + files.id + LowerExtension(files.audio);
    record.lyricLocation = bucket + files.id + files.lyricExtension;
    StagedFiles staged;
    bool ok = staged.Copy(files.audio, record.musicLocation) &&
              staged.Write(files.lyric, record.lyricLocation);
    // The cover is copied only when the audio and lyric were staged.
    if (ok && !files.cover.empty()) {
        record.iconLocation = bucket + files.id + LowerExtension(files.cover);
        record.iconOnDisk = true;
        ok = staged.Copy(files.cover, record.iconLocation);
    }
    if (!ok || !staged.Place()) {
        return ImportVerdict::CannotWrite;
    }
    // Read after Place, from the file at its final name.
    record.musicSize = FileSize(record.musicLocation);
    record.lyricSize = static_cast<std::int32_t>(files.lyric.size());
    if (!shelf_.AddSong(record)) {
        return ImportVerdict::CannotWrite;
    }
    // Only now do the placed files survive the destructor of staged.
    staged.Commit();
    return ImportVerdict::Imported;
}

}  // namespace songimport
