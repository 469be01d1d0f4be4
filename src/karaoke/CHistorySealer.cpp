/*
 * Keeps sung performances as numbered history records. Seal enciphers each member file of a source
 * folder on its own thread into a dot-named staging folder, and the last thread to finish renames
 * it to the next free ten-digit record folder. Unseal deciphers a record's members into the temp
 * folder the same way, and the Wait calls join the threads and return each member's result.
 * sealMutex_ orders seal, unseal and cleanup against each other, configMutex_ guards the two
 * folders, and listMutex_ guards the cached list. Listing deciphers each record's information file
 * into a scratch folder to read its keys.
 */
#include "karaoke/CHistorySealer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "content/HlfContainer.h"
#include "platform/debug/DebugLog.h"
#include "platform/folders/Folders.h"
#include "platform/profile/ProfileFile.h"
#include "platform/text/Format.h"
#include "platform/text/Number.h"
#include "platform/text/Utf.h"

namespace fs = std::filesystem;

// Members are addressed by index; index 2, ResultInfo, is the information file that Seal and
// Rescan test for.
const wchar_t* const CHistorySealer::kMemberBaseNames[kMemberCount] = {
    L"Mixed",      L"Vocal",      L"ResultInfo",     L"PitchData", L"Score", L"VocalFeatureTrack",
    L"PitchData2", L"VolumeData", L"MaxFeatureCount"};

// Parallel to kMemberBaseNames: one extension per member for the plain copies, while every sealed
// copy uses .hlf instead.
const wchar_t* const CHistorySealer::kMemberExtensions[kMemberCount] = {
    L".wav", L".wav", L".ini", L".txt", L".txt", L".txt", L".txt", L".txt", L".txt"};

namespace {

// Listed values of this length or longer are cut to one character less.
constexpr std::size_t kProfileBufferChars = 260;
constexpr const wchar_t* kSealedExtension = L".hlf";
// The listing's copies of the information files; a folder of its own, so
// that a listing never deletes the files of a performance being recorded or
// replayed in the temp folder.
constexpr const wchar_t* kListScratch = L"HistoryList/";

std::string U8(const std::wstring& s) {
    return platform::ToUtf8(s);
}

std::wstring WithSlash(std::wstring folder) {
    // An empty folder stays empty rather than becoming "/".
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder;
}

// Cleared after joining, so the vector is ready for the next batch of threads.
void JoinAll(std::vector<std::thread>& threads) {
    for (auto& t : threads) {
        if (t.joinable())
            t.join();
    }
    threads.clear();
}

template <typename Results>
std::array<int, CHistorySealer::kMemberCount> Snapshot(const Results& results) {
    std::array<int, CHistorySealer::kMemberCount> out{};
    for (int i = 0; i < CHistorySealer::kMemberCount; ++i)
        out[i] = results[i].load();
    return out;
}

}  // namespace

CHistorySealer::CHistorySealer(std::wstring historyRoot, std::wstring tempFolder) {
    Configure(std::move(historyRoot), std::move(tempFolder));
}

CHistorySealer::~CHistorySealer() {
    // Joins under sealMutex_, so no thread still writes the result arrays while the members are
    // destroyed.
    std::lock_guard lock(sealMutex_);
    JoinAll(sealThreads_);
    JoinAll(unsealThreads_);
}

void CHistorySealer::Configure(std::wstring historyRoot, std::wstring tempFolder) {
    std::lock_guard lock(configMutex_);
    // Both folders end in a slash, which every later path concatenation relies on.
    historyRoot_ = WithSlash(std::move(historyRoot));
    tempFolder_ = WithSlash(std::move(tempFolder));
}

std::wstring CHistorySealer::HistoryRoot() const {
    std::lock_guard lock(configMutex_);
    return historyRoot_;
}

std::wstring CHistorySealer::TempFolder() const {
    std::lock_guard lock(configMutex_);
    return tempFolder_;
}

std::wstring CHistorySealer::PlainName(int member) {
    return std::wstring(kMemberBaseNames[member]) + kMemberExtensions[member];
}

std::wstring CHistorySealer::SealedName(int member) {
    return std::wstring(kMemberBaseNames[member]) + kSealedExtension;
}

std::wstring CHistorySealer::RecordFolder(const std::wstring& root, std::uint32_t id) {
    // Ten digits with leading zeros; e.g. root "H" and id 42 give "H/0000000042/".
    return platform::Format(L"{}{:010}/", WithSlash(root), id);
}

std::optional<std::uint32_t> CHistorySealer::ParseRecordId(std::wstring_view name) {
    // Only names of exactly ten decimal digits are records. Ten digits cannot overflow the 64-bit
    // sum, and values above the 32-bit maximum, such as "4294967296", are refused.
    if (name.size() != 10)
        return std::nullopt;
    std::uint64_t value = 0;
    for (wchar_t c : name) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    if (value > 0xFFFFFFFFu)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::wstring CHistorySealer::NextRecordFolder(const std::wstring& root) {
    // A root that exists must be a folder we can search: otherwise every
    // id would look taken (or free) for ever. A missing root is fine; it is
    // created with the record.
    // Without the trailing slash: stat of "file/" reports ENOTDIR, which the
    // library reads as "not found".
    std::wstring bare = root;
    // Stops at one character, so a lone "/" stays as it is.
    while (bare.size() > 1 && bare.back() == L'/')
        bare.pop_back();
    const fs::path rootPath(U8(bare));
    std::error_code ec;
    const fs::file_type rootType = fs::status(rootPath, ec).type();
    if (rootType != fs::file_type::not_found) {
        if (rootType != fs::file_type::directory)
            return {};
        fs::directory_iterator probe(rootPath, ec);
        if (ec)
            return {};
    }
    // Linear search from id 1: the first id whose folder does not exist is taken, so the id of a
    // deleted record is handed out again. A dangling link counts as taken.
    for (std::uint64_t id = 1; id <= 0xFFFFFFFFu; ++id) {
        const std::wstring folder = RecordFolder(root, static_cast<std::uint32_t>(id));
        const fs::file_status st = fs::symlink_status(fs::path(U8(folder)), ec);
        if (st.type() == fs::file_type::not_found)
            return folder;
        // Any other status error ends the search with an empty result.
        if (ec)
            return {};
    }
    return {};
}

// Returns the text after the first 12 characters of the last line containing "Total Score"; e.g.
// "Total Score:87.5" gives "87.5". It gives "0" when the file cannot be read, no line matches, or
// the last match has nothing after its first 12 characters.
std::wstring CHistorySealer::ExtractTotalScore(const std::wstring& featureTrackPath) {
    std::string bytes;
    if (!platform::ReadWholeFile(featureTrackPath, bytes))
        return L"0";
    std::wstring found;
    bool any = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::string_view line(bytes.data() + pos, end - pos);
        pos = end + 1;
        // Strips a trailing carriage return, so CRLF line ends leave nothing in the score.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        if (line.find("Total Score") == std::string_view::npos)
            continue;
        any = true;
        // Later matches replace earlier ones, so an empty last match gives "0" even when an
        // earlier line had a value.
        found = line.size() > 12 ? platform::FromUtf8(line.substr(12)) : std::wstring();
    }
    if (!any || found.empty())
        return L"0";
    return found;
}

bool CHistorySealer::WriteInfoFile(const std::wstring& folder, const std::wstring& musicTitle,
                                   const std::wstring& lyricPath, const std::wstring& songId,
                                   std::uint64_t karaokeTime) {
    const std::wstring dir = WithSlash(folder);
    const std::wstring path = dir + kInfoFileName;
    // A new file starts with the UTF-16LE byte-order mark, which keeps every
    // later write in UTF-16LE. "x": an existing file is left as it is and
    // only gets the keys.
    if (std::FILE* f = std::fopen(U8(path).c_str(), "wbx")) {
        const unsigned char bom[2] = {0xFF, 0xFE};
        const bool ok = std::fwrite(bom, 1, 2, f) == 2;
        // Fails unless both the write of the two bytes and the close succeed.
        if (std::fclose(f) != 0 || !ok)
            return false;
    }
    // A time of zero means now.
    if (karaokeTime == 0)
        karaokeTime = LocalFileTimeNow();
    // The score comes from the feature track in the same folder, which must exist before this
    // call; otherwise "0" is written.
    const std::wstring score = ExtractTotalScore(dir + L"VocalFeatureTrack.txt");
    platform::ProfileFile profile;
    if (!profile.Load(path))
        return false;
    // Each Set runs even after an earlier one fails; ok collects the results, and Save runs either
    // way.
    bool ok = profile.Set(kInfoSection, L"MusicTitle", musicTitle);
    ok = profile.Set(kInfoSection, L"LyricPath", lyricPath) && ok;
    ok = profile.Set(kInfoSection, L"KaraokeTime", platform::Format(L"{}", karaokeTime)) && ok;
    ok = profile.Set(kInfoSection, L"TotalScore", score) && ok;
    ok = profile.Set(kInfoSection, L"SongID", songId) && ok;
    return profile.Save(path) && ok;
}

std::wstring CHistorySealer::Seal(const std::wstring& sourceFolder) {
    // A new seal first waits for the previous one's threads, then resets every result to kPending.
    std::lock_guard lock(sealMutex_);
    JoinAll(sealThreads_);
    for (auto& r : sealResults_)
        r = kPending;

    const std::wstring historyRoot = HistoryRoot();
    const std::wstring destination = NextRecordFolder(historyRoot);
    if (destination.empty()) {
        platform::DebugOutput(L"Seal: no free record folder under " + historyRoot + L"\n");
        return {};
    }
    // The record's ten-digit name: destination begins with historyRoot, which ends in a slash;
    // e.g. staging becomes ".0000000042.sealing/".
    std::wstring name = destination.substr(historyRoot.size());
    name.pop_back();  // the slash
    // The staging name starts with a dot and is not ten digits, so Rescan never lists a
    // half-sealed record.
    const std::wstring staging = historyRoot + L"." + name + L".sealing/";
    platform::DeleteFolderTree(staging);  // left over by a crash
    if (!platform::MakeWholePath(staging)) {
        platform::DebugOutput(L"Seal: cannot create " + staging + L"\n");
        return {};
    }

    // Each thread gets its paths by value; the last one to finish puts the
    // record in place.
    auto remaining = std::make_shared<std::atomic<int>>(kMemberCount);
    const std::wstring source = WithSlash(sourceFolder);
    for (int i = 0; i < kMemberCount; ++i) {
        // Each path is captured by value, so the thread does not depend on Seal's locals after it
        // returns.
        sealThreads_.emplace_back([this, i, remaining, plain = source + PlainName(i),
                                   sealed = staging + SealedName(i), staging, destination] {
            int result = kMissing;
            if (platform::FileExists(plain)) {
                const hlf::Status s = hlf::EncipherFile(U8(plain), U8(sealed));
                result = s == hlf::Status::Ok ? kDone : kFailed;
                if (s != hlf::Status::Ok) {
                    platform::DebugOutput(platform::Format(L"Seal: {}: {}\n", plain,
                                                           platform::FromUtf8(hlf::StatusText(s))));
                }
            }
            sealResults_[i] = result;
            // fetch_sub returns the value before subtracting, so only the thread that takes the
            // count from 1 to 0 goes on.
            if (remaining->fetch_sub(1) != 1)
                return;
            // Without its information file a record cannot be listed; keep
            // no such half record.
            std::error_code ec;
            // SealedName(2) is ResultInfo.hlf.
            if (!platform::FileExists(staging + SealedName(2))) {
                platform::DeleteFolderTree(staging);
                return;
            }
            std::wstring target = destination;
            target.pop_back();
            // Both paths are given without their trailing slash.
            fs::rename(fs::path(U8(staging.substr(0, staging.size() - 1))), fs::path(U8(target)),
                       ec);
            if (ec)
                platform::DebugOutput(L"Seal: cannot move the record into " + destination + L"\n");
        });
    }
    // Returns while the threads still run. The folder appears only after the last thread renames
    // it, and not at all without ResultInfo; WaitSealed gives each member's result.
    return destination;
}

std::array<int, CHistorySealer::kMemberCount> CHistorySealer::WaitSealed() {
    std::lock_guard lock(sealMutex_);
    JoinAll(sealThreads_);
    return Snapshot(sealResults_);
}

void CHistorySealer::DeleteFilesIn(const std::wstring& folder) {
    // Deletes only files directly in folder; subfolders such as the listing's scratch folder stay.
    for (const auto& f : platform::FindFiles(folder, L"*.*")) {
        if (!f.isFolder)
            platform::DeleteFile(platform::JoinPath(folder, f.name));
    }
}

bool CHistorySealer::Unseal(const std::wstring& recordFolder) {
    std::lock_guard lock(sealMutex_);
    JoinAll(sealThreads_);  // they may still read the temp folder
    JoinAll(unsealThreads_);
    for (auto& r : unsealResults_)
        r = kPending;
    const std::wstring temp = TempFolder();
    if (!platform::MakeWholePath(temp))
        return false;
    // Files left from an earlier performance are removed before the new members are written.
    DeleteFilesIn(temp);
    const std::wstring source = WithSlash(recordFolder);
    for (int i = 0; i < kMemberCount; ++i) {
        unsealThreads_.emplace_back(
            [this, i, sealed = source + SealedName(i), plain = temp + PlainName(i)] {
                int result = kMissing;
                if (platform::FileExists(sealed)) {
                    const hlf::Status s = hlf::DecipherFile(U8(sealed), U8(plain));
                    result = s == hlf::Status::Ok ? kDone : kFailed;
                    if (s != hlf::Status::Ok) {
                        platform::DebugOutput(platform::Format(
                            L"Unseal: {}: {}\n", sealed, platform::FromUtf8(hlf::StatusText(s))));
                    }
                }
                unsealResults_[i] = result;
            });
    }
    // true only means the threads were started; the members' outcomes come from WaitUnsealed.
    return true;
}

std::array<int, CHistorySealer::kMemberCount> CHistorySealer::WaitUnsealed() {
    std::lock_guard lock(sealMutex_);
    JoinAll(unsealThreads_);
    return Snapshot(unsealResults_);
}

bool CHistorySealer::CleanTempFolder() {
    std::lock_guard lock(sealMutex_);
    JoinAll(sealThreads_);
    JoinAll(unsealThreads_);
    const std::wstring temp = TempFolder();
    if (!platform::MakeWholePath(temp))
        return false;
    DeleteFilesIn(temp);
    return true;
}

std::vector<HistoryEntry> CHistorySealer::Rescan() {
    std::vector<HistoryEntry> entries;
    const std::wstring root = HistoryRoot();
    const std::wstring scratch = TempFolder() + kListScratch;
    if (!platform::MakeWholePath(scratch)) {
        platform::DebugOutput(L"LoadHistory: cannot create " + scratch + L"\n");
        return entries;
    }
    DeleteFilesIn(scratch);
    int copies = 0;
    for (const auto& found : platform::FindFiles(root, L"*.*")) {
        if (!found.isFolder)
            continue;
        const auto id = ParseRecordId(found.name);
        if (!id)
            continue;
        // A record is listed only when its information file exists and deciphers.
        const std::wstring info = root + found.name + L"/" + SealedName(2);
        if (!platform::FileExists(info))
            continue;
        // Copies are numbered by successful decipher: ResultInfo0.ini, ResultInfo1.ini and so on.
        const std::wstring copy = platform::Format(L"{}ResultInfo{}.ini", scratch, copies);
        if (hlf::DecipherFile(U8(info), U8(copy)) != hlf::Status::Ok)
            continue;
        ++copies;
        HistoryEntry e;
        e.recordId = *id;
        platform::ProfileFile profile;
        // When the copy cannot be loaded, the entry still appears with only its id.
        if (profile.Load(copy)) {
            auto get = [&](const wchar_t* key) {
                std::wstring v = profile.Get(kInfoSection, key).value_or(L"");
                if (v.size() >= kProfileBufferChars)
                    v.resize(kProfileBufferChars - 1);
                return v;
            };
            CopyHistoryText(e.musicTitle, get(L"MusicTitle"));
            CopyHistoryText(e.songId, get(L"SongID"));
            e.totalScore = static_cast<float>(platform::ParseLeadingDouble(get(L"TotalScore")));
            const std::int64_t time = platform::ParseLeadingInt64(get(L"KaraokeTime"));
            // A zero or negative time becomes 0 before conversion.
            e.karaokeTime = FileTimeToSystemTime(time > 0 ? static_cast<std::uint64_t>(time) : 0);
        }
        entries.push_back(e);
    }
    DeleteFilesIn(scratch);
    // Ascending id, independent of the order FindFiles returns.
    std::sort(entries.begin(), entries.end(),
              [](const HistoryEntry& a, const HistoryEntry& b) { return a.recordId < b.recordId; });
    return entries;
}

std::vector<HistoryEntry> CHistorySealer::LoadHistory() {
    {
        // A record still being sealed is listed once it is whole.
        std::lock_guard seal(sealMutex_);
        JoinAll(sealThreads_);
    }
    // Rescan runs under listMutex_, so CachedHistory sees either the old list or the new one.
    std::lock_guard lock(listMutex_);
    list_ = Rescan();
    return list_;
}

std::vector<HistoryEntry> CHistorySealer::GetHistoryList() {
    // Always rescans; CachedHistory returns the last list without scanning.
    return LoadHistory();
}

std::vector<HistoryEntry> CHistorySealer::CachedHistory() const {
    std::lock_guard lock(listMutex_);
    return list_;
}

bool CHistorySealer::DeleteRecord(std::uint32_t id) {
    const std::wstring folder = RecordFolder(HistoryRoot(), id);
    // Reports true only when the folder existed and its tree was removed; the list is rescanned
    // either way.
    const bool existed = platform::FolderExists(folder);
    const bool deleted = existed && platform::DeleteFolderTree(folder);
    LoadHistory();
    return deleted;
}
