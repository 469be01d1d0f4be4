/*
 * Downloads one file over http or ftp into a temporary file beside the target and renames it into
 * place once complete. Run parses the URL and probes the server with one connection, making up to
 * three attempts under one deadline. It then picks the target path, and Transfer either resumes
 * from a trailer at the end of the temporary file or creates the file afresh and splits the
 * content into ranges, which the connections fetch one after another on the calling thread. Finish
 * then keeps, completes or deletes the temporary file. Stop may come from another thread, so lock_
 * guards the probe, the connection list and the final path.
 */
#include "catalogue/DownloadMTR.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>

#include "catalogue/DownloadFtp.h"
#include "catalogue/DownloadHttp.h"
#include "catalogue/DownloadUrl.h"
#include "platform/debug/DebugLog.h"
#include "platform/net/Connectivity.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace fs = std::filesystem;

namespace {

constexpr int kProbeAttempts = 3;
constexpr int kRetryWaitMs = 100;
// The upper bound both for SetCount and for the range count read back from a trailer.
constexpr int kMaxCount = 16;
// Each trailer record holds three 4-byte little-endian fields: start, length and received.
constexpr std::int64_t kRecordBytes = 12;

// Only the characters of a are lowered, so b must already be lower case: L"FTP" matches L"ftp",
// but nothing matches L"Ftp" given as b.
bool EqualNoCase(const std::wstring& a, const wchar_t* b) {
    const std::size_t n = std::wcslen(b);
    if (a.size() != n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<wchar_t>(std::towlower(a[i])) != b[i]) {
            return false;
        }
    }
    return true;
}

// Keeps the low 32 bits and writes them little-endian: 0x01020304 becomes the bytes 04 03 02 01.
void PutInt32(char* out, std::int64_t value) {
    const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

// The inverse of PutInt32; the bytes are read as unsigned so that a high byte such as 0xFF does
// not sign-extend into the other bytes.
std::int32_t GetInt32(const char* in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    }
    return static_cast<std::int32_t>(v);
}

// Gives -1 for a missing or unreadable file, so it never equals a real length of zero or more.
std::int64_t FileSize(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

}  // namespace

CDownloadMTR::CDownloadMTR(IDownloadTaskListener* owner, std::int64_t declaredSize)
    : owner_(owner), declaredSize_(declaredSize) {}

CDownloadMTR::~CDownloadMTR() {
    // Stops the probe and the connections before they are destroyed under the lock.
    Stop();
    std::lock_guard lock(lock_);
    connections_.clear();
    probe_.reset();
}

// Out-of-range counts leave count_ unchanged. A valid trailer read at resume time still overrides
// it with the file's own count.
bool CDownloadMTR::SetCount(int count) {
    if (count < 1 || count > kMaxCount) {
        return false;
    }
    count_ = count;
    return true;
}

void CDownloadMTR::SetCredentials(const std::wstring& user, const std::wstring& password) {
    user_ = user;
    password_ = password;
}

void CDownloadMTR::Stop() {
    // The flag is set before the lock is taken. A probe or connection created later under the lock
    // therefore sees it and is stopped as soon as it is made.
    stopped_ = true;
    std::lock_guard lock(lock_);
    if (probe_) {
        probe_->Stop();
    }
    for (auto& c : connections_) {
        c->Stop();
    }
}

std::wstring CDownloadMTR::FinalPath() const {
    std::lock_guard lock(lock_);
    return finalPath_;
}

// Without an owner, events are dropped. Connection -1 marks an event about the task as a whole.
void CDownloadMTR::Send(int connection, int code, std::int64_t value, const std::wstring& text) {
    if (owner_ != nullptr) {
        DownloadEvent e;
        e.connection = connection;
        e.code = code;
        e.value = value;
        e.text = text;
        e.sender = this;
        owner_->OnDownloadEvent(e);
    }
}

void CDownloadMTR::OnConnectionEvent(int index, int code, std::int64_t value,
                                     const std::wstring& text) {
    // Remembers a name announced by a connection; Run uses it only when no file name was set.
    if (code == kEventFileName) {
        redirectName_ = text;
    }
    Send(index, code, value, text);
}

// The probe's index -1 and any index past the ranges are ignored. The connection reports its
// absolute count, and the total is summed afresh: with {100, 50} and range 1 now at 80, the event
// carries 180.
void CDownloadMTR::OnProgress(int index, std::int64_t received, std::int64_t /*delta*/) {
    if (index < 0 || static_cast<std::size_t>(index) >= progress_.size()) {
        return;
    }
    progress_[static_cast<std::size_t>(index)] = received;
    std::int64_t total = 0;
    for (std::int64_t p : progress_) {
        total += p;
    }
    Send(-1, kEventProgress, total);
}

// Index -1 marks the probe. Every scheme other than ftp gets an http connection; Run has already
// limited the schemes to these two.
std::unique_ptr<CDownloadPub> CDownloadMTR::MakeConnection(int index) {
    std::unique_ptr<CDownloadPub> c;
    if (EqualNoCase(scheme_, L"ftp")) {
        c = std::make_unique<CDownloadFtp>(index, this, options_);
    } else {
        c = std::make_unique<CDownloadHttp>(index, this, options_);
    }
    c->SetUrl(url_);
    c->SetCredentials(user_, password_);
    return c;
}

int CDownloadMTR::ProbeFile() {
    CDownloadPub* probe = nullptr;
    {
        std::lock_guard lock(lock_);
        // The probe is created under the lock so that Stop can reach it. If Stop has already run,
        // the probe is stopped at once.
        probe_ = MakeConnection(-1);
        probe = probe_.get();
        if (stopped_) {
            probe->Stop();
        }
    }
    // The attempts share one deadline: the phase as a whole is bounded.
    const auto deadline = CSocketClient::Clock::now() +
                          std::chrono::milliseconds(std::max(0, options_.probeDeadlineMs));
    probe->SetDeadline(deadline);
    int rc = kDownloadFailed;
    for (int attempt = 0; attempt < kProbeAttempts; ++attempt) {
        // The first attempt always runs, even with a zero deadline; only the retries are cut off
        // by it.
        if (attempt > 0 && CSocketClient::Clock::now() >= deadline) {
            platform::DebugOutput("Download: no answer to the probe in time.\n");
            break;
        }
        if (attempt > 0) {
            platform::Event pause(platform::Event::Mode::ManualReset);
            // A pause of up to 100 ms, taken in 10 ms slices so that a Stop ends it early.
            for (int waited = 0; waited < kRetryWaitMs && !stopped_; waited += 10) {
                pause.Wait(10);
            }
        }
        if (stopped_) {
            return kDownloadStopped;
        }
        rc = probe->Probe();
        // Success, refusal, stop, or a failure the connection marks as final all end the retries.
        // Any other failure is tried again.
        if (rc == kDownloadOk || rc == kDownloadRefused || rc == kDownloadStopped ||
            probe->FailureIsFinal()) {
            break;
        }
    }
    // A Stop that arrived during the last Probe outweighs that attempt's result.
    return stopped_ ? kDownloadStopped : rc;
}

// Layout: the content's length bytes, then count records of 12 bytes, then a 4-byte count. For a
// length of 1000 with 2 ranges, the file is 1000 + 24 + 4 = 1028 bytes.
bool CDownloadMTR::ReadTrailer(const std::string& tempPath, std::int64_t length) {
    const std::int64_t size = FileSize(tempPath);
    // Smaller than content plus a single record and the count cannot hold a trailer.
    if (size < length + kRecordBytes + 4) {
        return false;
    }
    std::ifstream in(tempPath, std::ios::binary);
    char tail[4];
    in.seekg(size - 4);
    if (!in.read(tail, 4)) {
        return false;
    }
    const int count = GetInt32(tail);
    // The size must match the stored count exactly, so a file of another length or a damaged count
    // is rejected.
    if (count < 1 || count > kMaxCount || size != length + kRecordBytes * count + 4) {
        return false;
    }
    std::vector<char> raw(static_cast<std::size_t>(kRecordBytes * count));
    in.seekg(length);
    if (!in.read(raw.data(), static_cast<std::streamsize>(raw.size()))) {
        return false;
    }
    std::vector<RangeRecord> table(static_cast<std::size_t>(count));
    std::int64_t next = 0;
    for (int i = 0; i < count; ++i) {
        RangeRecord& r = table[static_cast<std::size_t>(i)];
        r.start = GetInt32(&raw[static_cast<std::size_t>(i) * 12]);
        r.length = GetInt32(&raw[static_cast<std::size_t>(i) * 12 + 4]);
        r.received = GetInt32(&raw[static_cast<std::size_t>(i) * 12 + 8]);
        // The ranges must tile the file from 0 to its end, in order.
        if (r.start != next || r.length < 0 || r.received < 0 || r.received > r.length) {
            return false;
        }
        next = r.start + r.length;
    }
    // The last range must end exactly at the content length.
    if (next != length) {
        return false;
    }
    // Member state changes only when the whole trailer is valid.
    ranges_ = table;
    count_ = count;
    return true;
}

// Opening with in|out keeps the content already written, where out alone would truncate it; this
// mode also fails when the file does not exist. The records, then the count, are written at offset
// length.
bool CDownloadMTR::WriteTrailer(const std::string& tempPath, std::int64_t length) {
    std::vector<char> raw(ranges_.size() * 12 + 4);
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        PutInt32(&raw[i * 12], ranges_[i].start);
        PutInt32(&raw[i * 12 + 4], ranges_[i].length);
        PutInt32(&raw[i * 12 + 8], ranges_[i].received);
    }
    PutInt32(&raw[ranges_.size() * 12], static_cast<std::int64_t>(ranges_.size()));
    std::fstream out(tempPath, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) {
        return false;
    }
    out.seekp(length);
    out.write(raw.data(), static_cast<std::streamsize>(raw.size()));
    out.flush();
    return static_cast<bool>(out);
}

// A range of unknown length (-1) is never complete. An empty table counts as complete.
bool CDownloadMTR::AllRangesComplete() const {
    for (const RangeRecord& r : ranges_) {
        if (r.length < 0 || r.received < r.length) {
            return false;
        }
    }
    return true;
}

bool CDownloadMTR::NameIsUsable(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L"..";
}

int CDownloadMTR::Run() {
    // Clears the previous run's result and per-run state; stopped_ is left as it is.
    finished_ = false;
    result_ = kDownloadOk;
    ResetRunState();
    Send(-1, kEventStarted, -1);
    const auto parsed = download::ParseUrl(url_);
    if (!parsed) {
        platform::DebugOutput(
            platform::Format("Download: invalid URL {}\n", platform::ToUtf8(url_)));
        return Finish(kDownloadFailed);
    }
    scheme_ = parsed->scheme;
    if (!EqualNoCase(scheme_, L"http") && !EqualNoCase(scheme_, L"ftp")) {
        platform::DebugOutput(
            platform::Format("Download: unsupported address {}\n", platform::ToUtf8(url_)));
        // https is reported as a refusal, and any other scheme as a failure.
        return Finish(EqualNoCase(scheme_, L"https") ? kDownloadRefused : kDownloadFailed);
    }
    // Checked only when no explicit name was given, because only then does the URL path name the
    // file.
    if (fileName_.empty() && !NameIsUsable(download::UrlFileName(parsed->path))) {
        // Nothing to name the file after: refused before any request.
        platform::DebugOutput("Download: the address names no file.\n");
        return Finish(kDownloadFileError);
    }
    const int probed = ProbeFile();
    if (probed != kDownloadOk) {
        return Finish(probed);
    }
    // ProbeFile returned Ok, so probe_ holds the connection that answered.
    contentLength_ = probe_->ContentLength();
    supportsRanges_ = probe_->SupportsRanges();
    lastModified_ = probe_->LastModified();
    // A limit of zero or less means no limit. An unknown length (-1) always passes.
    if (options_.maxFileBytes > 0 && contentLength_ > options_.maxFileBytes) {
        platform::DebugOutput(
            platform::Format("Download: {} bytes announced, more than the {} accepted.\n",
                             contentLength_, options_.maxFileBytes));
        return Finish(kDownloadRefused);
    }
    const std::wstring name =
        fileName_.empty() && !redirectName_.empty() ? redirectName_ : fileName_;
    const std::wstring target = download::TargetPath(folder_, name, parsed->path);
    // Whatever follows the folder must be a usable name: folder "d/" with target "d/" leaves ""
    // and is refused. The min keeps substr inside the string.
    if (!NameIsUsable(target.substr(std::min(folder_.size(), target.size())))) {
        platform::DebugOutput("Download: the address names no file.\n");
        return Finish(kDownloadFileError);
    }
    {
        std::lock_guard lock(lock_);
        // Set under the lock because FinalPath may read it from another thread.
        finalPath_ = target;
    }
    return Finish(Transfer());
}

void CDownloadMTR::ResetRunState() {
    std::lock_guard lock(lock_);
    finalPath_.clear();
    redirectName_.clear();
    ranges_.clear();
    useTrailer_ = false;
    discardTemp_ = false;
}

int CDownloadMTR::Transfer() {
    const std::string finalPath = platform::ToUtf8(finalPath_);
    const std::string tempPath = platform::ToUtf8(finalPath_ + kDownloadTempSuffix);
    std::error_code ec;
    // Restart deletes both files, ignoring errors. Otherwise, a regular file already of the
    // announced size ends the run with no transfer.
    if (restart_) {
        fs::remove(finalPath, ec);
        fs::remove(tempPath, ec);
    } else if (contentLength_ >= 0 && FileSize(finalPath) == contentLength_ &&
               fs::is_regular_file(finalPath, ec)) {
        // The file is already complete: a leftover temporary file goes, and
        // never replaces it.
        fs::remove(tempPath, ec);
        return kDownloadOk;
    }
    const int prepared = PrepareTemp(tempPath);
    if (prepared != kDownloadOk) {
        return prepared;
    }
    // Progress starts from the bytes already resumed, so the first total includes them.
    progress_.assign(ranges_.size(), 0);
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        progress_[i] = ranges_[i].received;
    }
    // With zero bytes, or a resumed trailer whose ranges are all full, no connection is opened.
    if (contentLength_ == 0 || (useTrailer_ && AllRangesComplete())) {
        return kDownloadOk;  // nothing left to ask for
    }
    return RunConnections();
}

int CDownloadMTR::PrepareTemp(const std::string& tempPath) {
    std::error_code ec;
    // A trailer is used only when ranges are supported and the length is known, positive and fits
    // the 32-bit fields. Otherwise one connection fetches the whole file.
    useTrailer_ = supportsRanges_ && contentLength_ > 0 && contentLength_ <= INT32_MAX;
    if (!useTrailer_) {
        count_ = 1;
    }
    const bool resumed = useTrailer_ && ReadTrailer(tempPath, contentLength_);
    if (resumed) {
        return kDownloadOk;
    }
    if (useTrailer_ && fs::exists(tempPath, ec)) {
        platform::DebugOutput("Download: the temporary file does not fit; starting again.\n");
    }
    {
        // Truncation discards any leftover that could not be resumed.
        std::ofstream create(tempPath, std::ios::binary | std::ios::trunc);
        if (!create) {
            platform::DebugOutput("Download: the temporary file cannot be created.\n");
            return kDownloadFileError;
        }
    }
    if (useTrailer_) {
        // The file is sized to content plus trailer up front. Connections can then write at any
        // offset, and the trailer sits right after the content.
        fs::resize_file(
            tempPath, static_cast<std::uintmax_t>(contentLength_ + kRecordBytes * count_ + 4), ec);
        if (ec) {
            return kDownloadFileError;
        }
    }
    std::int64_t start = 0;
    for (int i = 0; i < count_; ++i) {
        RangeRecord r;
        r.start = start;
        if (contentLength_ < 0) {
            r.length = -1;
        } else {
            // The first range takes the remainder: 10 bytes over 3 ranges give lengths 4, 3, 3
            // starting at 0, 4, 7. An unknown length makes a single range of length -1.
            r.length = contentLength_ / count_ + (i == 0 ? contentLength_ % count_ : 0);
        }
        start += r.length;
        ranges_.push_back(r);
    }
    if (useTrailer_ && !WriteTrailer(tempPath, contentLength_)) {
        return kDownloadFileError;
    }
    return kDownloadOk;
}

int CDownloadMTR::RunConnections() {
    {
        std::lock_guard lock(lock_);
        connections_.clear();
        // One connection per range. Each copies the probe's request state and writes into the
        // temporary file, and each is created under the lock so that Stop reaches it.
        for (int i = 0; i < count_; ++i) {
            auto c = MakeConnection(i);
            c->CopyRequestState(*probe_);
            c->SetLocalPath(finalPath_ + kDownloadTempSuffix);
            if (stopped_) {
                c->Stop();
            }
            connections_.push_back(std::move(c));
        }
        running_ = count_;
    }
    int result = kDownloadOk;
    // ranges_ holds count_ entries, from either PrepareTemp or ReadTrailer, so each range has its
    // connection at the same index.
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        RangeRecord& r = ranges_[i];
        if (r.length >= 0 && r.received >= r.length) {
            --running_;
            continue;
        }
        CDownloadPub& c = *connections_[i];
        // Fetches the range from where it stopped. received is read back even on failure, so the
        // trailer KeepForResume writes records the progress.
        const int rc = c.Download(r.start, r.length, r.received);
        r.received = c.Received();
        --running_;
        // The first failure ends the loop, and later ranges are not attempted.
        if (rc != kDownloadOk) {
            // A file past the size limit is of no use to a later run.
            discardTemp_ = c.ExceededLimit();
            result = rc;
            break;
        }
    }
    return result;
}

int CDownloadMTR::Finish(int result) {
    // A Stop overrides every result. With no final path, the run ended before any file was
    // touched.
    if (stopped_) {
        result = kDownloadStopped;
    }
    if (!finalPath_.empty()) {
        if (result == kDownloadOk) {
            // Complete may still fail; the result then falls through to KeepForResume.
            result = Complete();
        }
        if (result != kDownloadOk) {
            result = KeepForResume(result);
        }
    }
    result_ = result;
    finished_ = true;
    Send(-1, kEventFinished, result);
    return result;
}

int CDownloadMTR::KeepForResume(int result) {
    // A failed run leaves a temporary file that a later run can resume
    // (with its trailer) or nothing: without a trailer a later run starts
    // from the beginning anyway.
    const std::string tempPath = platform::ToUtf8(finalPath_ + kDownloadTempSuffix);
    std::error_code ec;
    if (!fs::exists(tempPath, ec)) {
        return result;
    }
    // The file is kept only when a trailer is in use, the run did not mark it useless, there are
    // ranges, and the trailer is rewritten successfully. In every other case it is deleted, and
    // the result passes through unchanged.
    const bool keep =
        useTrailer_ && !discardTemp_ && !ranges_.empty() && WriteTrailer(tempPath, contentLength_);
    if (!keep) {
        fs::remove(tempPath, ec);
    }
    return result;
}

int CDownloadMTR::Complete() {
    const std::string finalPath = platform::ToUtf8(finalPath_);
    const std::string tempPath = platform::ToUtf8(finalPath_ + kDownloadTempSuffix);
    std::error_code ec;
    if (fs::exists(tempPath, ec)) {
        if (useTrailer_) {
            // Cutting the file to the content length drops the trailer.
            fs::resize_file(tempPath, static_cast<std::uintmax_t>(contentLength_), ec);
        }
        // rename() replaces an older target of another size.
        fs::rename(tempPath, finalPath, ec);
        if (ec) {
            platform::DebugOutput("Download: the file cannot be moved into place.\n");
            return kDownloadFileError;
        }
        // lastModified_ is seconds since the epoch, with 0 meaning unknown. A failure to set the
        // time is ignored.
        if (lastModified_ != 0) {
            const auto when = std::chrono::file_clock::from_sys(
                std::chrono::system_clock::time_point(std::chrono::seconds(lastModified_)));
            fs::last_write_time(finalPath, when, ec);
        }
    } else if (contentLength_ == 0 && !fs::exists(finalPath, ec)) {
        std::ofstream empty(finalPath, std::ios::binary);
        if (!empty) {
            return kDownloadFileError;
        }
    }
    return kDownloadOk;
}
