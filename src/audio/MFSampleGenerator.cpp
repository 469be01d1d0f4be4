/*
 * Decodes one media source on its own thread into 16-bit PCM in a target format, resampling when
 * the native rate differs, and stores it in a growing temp file that the mixer reads. Configure
 * builds the reader, the resampler and the temp file. StartSource clears the mixer's ready flag
 * and starts DecodeLoop; StopSource or Shutdown end decoding, and Shutdown also joins and releases
 * everything. The file goes to the mixer once, either early after ten seconds of audio when
 * earlyHandOver is set or at end of stream. After an early hand-over, new data is published every
 * quarter second. Each hand-over is prepared under lock_ and delivered after lock_ is released.
 */
#include "audio/MFSampleGenerator.h"

#include <filesystem>
#include <system_error>

#include "platform/debug/DebugLog.h"
#include "platform/folders/Folders.h"
#include "platform/media/GrowingFile.h"
#include "platform/media/MediaReader.h"
#include "platform/media/MediaSource.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"
#include "platform/thread/ThreadPriority.h"

using platform::HResult;

namespace {

// "KTV_Temp2/" under the per-user temp folder (never a shared /tmp name).
std::string DefaultTempFolder() {
    // Empty when the platform gives no temp folder; Configure then fails with kAccessDenied.
    const std::wstring base = platform::UserTempFolder();
    if (base.empty()) {
        return {};
    }
    return platform::ToUtf8(base) + "KTV_Temp2/";
}

// The folder and its missing parents, owner-only where this creates them.
bool MakeFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(folder);
    // A folder that already exists is kept with its permissions as they are.
    if (fs::is_directory(path, ec)) {
        return true;
    }
    fs::create_directories(path, ec);
    if (!fs::is_directory(path, ec)) {
        return false;
    }
    // An error while setting permissions is ignored; only the folder's existence decides the
    // result.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
    return true;
}

}  // namespace

MFSampleGenerator::MFSampleGenerator(IMFSampleGeneratorSink* mixer, bool voice)
    : MFSampleGenerator(mixer, voice, Options{}) {}

MFSampleGenerator::MFSampleGenerator(IMFSampleGeneratorSink* mixer, bool voice, Options options)
    : mixer_(mixer), voice_(voice), options_(std::move(options)) {}

// Shutdown joins the decoder first. CloseTempFile checks tempFile_, so a second close here does
// nothing when Shutdown already closed the file.
MFSampleGenerator::~MFSampleGenerator() {
    Shutdown();
    std::lock_guard lock(lock_);
    CloseTempFile();
}

// Sets the mixer's ready flag for this source whether or not data was produced, so nothing waits
// for it forever.
void MFSampleGenerator::ReportReady() {
    if (mixer_ != nullptr) {
        mixer_->SetSourceReady(voice_, true);
    }
}

// Allowed only before the first StartSource or after Shutdown has joined the thread. Accepts only
// 16-bit integer PCM with 1 to 8 channels and a nonzero rate. Every failure resets the reader and
// the resampler and still raises the ready flag. The temp file is created once and reused by later
// configurations.
HResult MFSampleGenerator::Configure(std::shared_ptr<const platform::MediaSource> source,
                                     std::uint32_t framesPerBlock,
                                     const platform::AudioFormat& target) {
    HResult hr = platform::kOk;
    {
        std::lock_guard lock(lock_);
        if (thread_.joinable()) {
            return platform::kUnexpected;  // decoding runs or ran: Shutdown first
        }
        source_ = std::move(source);
        target_ = target;
        reader_.reset();
        resampler_.reset();
        configured_ = false;
        resampling_ = false;
        state_ = ReaderStateStopped;

        if (!source_ || target.bitsPerSample != 16 || target.floatingPoint ||
            target.channels == 0 || target.channels > 8 || target.sampleRate == 0) {
            hr = platform::kInvalidArg;
        }
        if (platform::Succeeded(hr)) {
            platform::DebugOutput("Begin ConfigureStreams.\n");
            platform::MediaReaderOptions readerOptions;
            readerOptions.channels = target.channels;
            readerOptions.bitsPerSample = 16;
            hr = platform::MediaReader::Create(*source_, readerOptions, &reader_);
        }
        if (platform::Succeeded(hr)) {
            const platform::AudioFormat native = reader_->OutputFormat();
            if (native.sampleRate != target.sampleRate) {
                // Without a working resampler the samples would play at the
                // wrong speed: that is a failed configuration, not a pass-through.
                resampler_ = std::make_unique<MFResampler>();
                hr = resampler_->Initialize(native, target);
                resampling_ = platform::Succeeded(hr);
            }
        }
        if (platform::Succeeded(hr)) {
            platform::DebugOutput("ConfigureStreams Succeed.\n");
            // Example: 4 bytes per frame × 768 frames = 3072 bytes per block.
            chunkLength_ = target.BytesPerFrame() * framesPerBlock;
            if (!tempFile_) {
                const std::string folder =
                    options_.tempFolder.empty() ? DefaultTempFolder() : options_.tempFolder;
                if (folder.empty() || !MakeFolder(folder)) {
                    hr = platform::kAccessDenied;
                } else {
                    // Music writes KTEMP1 and voice writes KTEMP2, so the two generators of a
                    // replay can share a folder; a slash is added when the folder lacks one.
                    tempPath_ =
                        folder + (folder.back() == '/' ? "" : "/") + (voice_ ? "KTEMP2" : "KTEMP1");
                    hr = platform::GrowingFile::Create(tempPath_, &tempFile_);
                    if (platform::Succeeded(hr)) {
                        platform::DebugOutput(
                            platform::Format("m_pTempFile({}) Open Succeed.\n",
                                             static_cast<const void*>(tempFile_->Writer())));
                    }
                }
            }
        }
        if (platform::Succeeded(hr)) {
            configured_ = true;
            // Byte counters start over for the new source.
            bytesWritten_ = 0;
            published_ = 0;
        } else {
            reader_.reset();
            resampler_.reset();
            resampling_ = false;
        }
    }
    if (platform::Failed(hr)) {
        // The window waits for the ready flag; a source that cannot be
        // decoded must release it just as a source that cannot be opened.
        ReportReady();
    }
    return hr;
}

// Without a configuration it raises ready, so no waiter hangs, and fails. It returns kFalse once
// started, ended, or while a thread object remains, so Shutdown must come before another start.
// attached_ being set marks that no hand-over has happened yet.
HResult MFSampleGenerator::StartSource() {
    std::unique_lock lock(lock_);
    if (!configured_) {
        lock.unlock();
        ReportReady();
        return platform::kUnexpected;
    }
    const ReaderState state = state_.load();
    if (state == ReaderStatePreRoll || state == ReaderStatePlaying || state == ReaderStateEnded ||
        thread_.joinable()) {
        return platform::kFalse;
    }
    if (mixer_ != nullptr) {
        mixer_->SetSourceReady(voice_, false);
    }
    attached_ = mixer_;
    state_ = ReaderStatePreRoll;
    running_ = true;
    // If the thread cannot be created, the state returns to Stopped and ready is raised.
    try {
        thread_ = std::thread(&MFSampleGenerator::DecodeLoop, this);
    } catch (const std::system_error& e) {
        running_ = false;
        state_ = ReaderStateStopped;
        const HResult hr = platform::kOutOfMemory;
        platform::DebugOutput(
            platform::Format("hr = m_MFSourceReader->ReadSample( "
                             "MF_SOURCE_READER_FIRST_AUDIO_STREAM, 0, nullptr, nullptr, "
                             "nullptr, nullptr ); return {:x}.\n",
                             static_cast<std::uint32_t>(hr)));
        lock.unlock();
        ReportReady();
        return hr;
    }
    platform::DebugOutput("Set m_ReaderState = ReaderStatePreRoll;.\n");
    return platform::kOk;
}

// Only changes the state. DecodeLoop sees it after its current Read and finishes, closing the temp
// file; nothing is joined here.
HResult MFSampleGenerator::StopSource() {
    std::lock_guard lock(lock_);
    platform::DebugOutput("MFSampleGenerator::StopSource.\n");
    state_ = ReaderStateStopped;
    return platform::kOk;
}

// An Ended state is left as it is. The join runs without lock_, because DecodeLoop takes lock_ on
// every pass.
HResult MFSampleGenerator::Shutdown() {
    {
        std::lock_guard lock(lock_);
        const ReaderState state = state_.load();
        if (state == ReaderStatePreRoll || state == ReaderStatePlaying) {
            state_ = ReaderStateStopped;
        }
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard lock(lock_);
    if (configured_) {
        reader_.reset();
        resampler_.reset();
        resampling_ = false;
        configured_ = false;
    }
    CloseTempFile();
    return platform::kOk;
}

// Waits for DecodeLoop to clear running_. A negative timeout waits without limit; otherwise the
// result is false on timeout.
bool MFSampleGenerator::WaitUntilDone(int timeoutMs) {
    std::unique_lock lock(lock_);
    if (timeoutMs < 0) {
        done_.wait(lock, [this] { return !running_; });
        return true;
    }
    return done_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !running_; });
}

void MFSampleGenerator::CloseTempFile() {
    if (tempFile_) {
        // Readers behind the writer see the end now instead of waiting.
        tempFile_->Finish();
        tempFile_.reset();
    }
}

// Runs with lock_ held, called from DecodeLoop. Returns false only when the file is missing or a
// write fails, and that ends the stream.
bool MFSampleGenerator::Append(std::span<const std::byte> pcm, HandOverSlot* handOver) {
    if (pcm.empty()) {
        return true;
    }
    std::FILE* file = tempFile_ ? tempFile_->Writer() : nullptr;
    if (file == nullptr) {
        return false;
    }
    if (std::fwrite(pcm.data(), 1, pcm.size(), file) != pcm.size()) {
        return false;
    }
    const std::uint64_t written = bytesWritten_.fetch_add(pcm.size()) + pcm.size();
    // Example at 192000 bytes per second: a publish happens each time at least 48000 new bytes
    // have gathered.
    if (attached_ == nullptr) {
        // Handed over already: the reader sees the samples once published,
        // a quarter of a second at a time (the end is published by
        // CloseTempFile); a read ahead of that waits for it.
        if (written - published_ < target_.BytesPerSecond() / 4) {
            return true;
        }
        published_ = written;
        return tempFile_->Publish();
    }
    // With earlyHandOver at 192000 bytes per second, the file is published once 1920000 bytes are
    // written and a reader is opened. If no reader opens, the hand-over is tried again on the next
    // chunk.
    const std::uint64_t threshold = std::uint64_t{target_.BytesPerSecond()} * 10;
    if (options_.earlyHandOver && written >= threshold) {
        if (!tempFile_->Publish()) {
            return false;
        }
        std::FILE* reader = tempFile_->OpenReader();
        if (reader != nullptr) {
            handOver->file = reader;
            handOver->ready = true;
            attached_ = nullptr;
        }
    }
    return true;
}

// When no hand-over has happened, the writer handle itself is handed over. After an early
// hand-over, closing the temp file lets the reader see the end.
void MFSampleGenerator::EndOfStream(HandOverSlot* handOver) {
    state_ = ReaderStateEnded;
    if (attached_ != nullptr && tempFile_) {
        // The whole file, still open and positioned at its end.
        handOver->file = tempFile_->ReleaseWriter();
        handOver->ready = true;
        attached_ = nullptr;
    } else if (attached_ != nullptr) {
        handOver->ready = true;  // nothing to give, but no one may wait for ever
        attached_ = nullptr;
    }
    CloseTempFile();
}

// Runs without lock_. With no mixer, a handed-over file is closed here, since nothing else would
// close it.
void MFSampleGenerator::Deliver(const HandOverSlot& handOver) {
    if (mixer_ == nullptr) {
        if (handOver.file != nullptr) {
            std::fclose(handOver.file);
        }
        return;
    }
    // The file first: a mixer that sees the flag finds its file.
    if (handOver.file != nullptr) {
        mixer_->SetSourceFile(handOver.file, voice_);
    }
    if (handOver.ready) {
        mixer_->SetSourceReady(voice_, true);
    }
}

// Each pass reads one chunk outside lock_. Under lock_ it then stops on a changed state, appends
// the PCM, or ends the stream on any result other than kOk. The hand-over is delivered after the
// lock is released, and done_ is signalled on exit.
void MFSampleGenerator::DecodeLoop() {
    platform::SetCurrentThreadName("vk-decode");
    bool lowered = false;
    for (;;) {
        HandOverSlot handOver;
        bool finished = false;
        // Read runs without lock_, so StopSource or Shutdown can change state_ during it; the
        // change is seen once this read returns.
        HResult hr = reader_->Read(&decoded_);
        {
            std::lock_guard lock(lock_);
            const ReaderState state = state_.load();
            if (state != ReaderStatePreRoll && state != ReaderStatePlaying) {
                platform::DebugOutput(platform::Format(
                    "m_ReaderState != ReaderStatePlaying && m_ReaderState != ReaderStatePreRoll, "
                    "m_ReaderState = {}.\n",
                    static_cast<int>(state)));
                // A stop closes the temp file without preparing any hand-over.
                CloseTempFile();
                finished = true;
            } else if (hr == platform::kOk) {
                std::span<const std::byte> pcm(decoded_);
                bool ok = true;
                if (resampling_) {
                    ok = platform::Succeeded(resampler_->Resample(decoded_, &converted_));
                    pcm = converted_;
                }
                if (!ok || !Append(pcm, &handOver)) {
                    // A converter or a write that fails ends the stream where it is.
                    EndOfStream(&handOver);
                    finished = true;
                }
            } else {
                // End of stream, or a read or decode error treated as one.
                if (resampling_ && platform::Succeeded(resampler_->Drain(&converted_))) {
                    // Drained tail samples are appended if possible; the stream ends whatever the
                    // result.
                    Append(converted_, &handOver);
                }
                EndOfStream(&handOver);
                finished = true;
            }
        }
        Deliver(handOver);
        if (finished) {
            break;
        }
        // Priority is lowered once, after the first delivered file handle.
        if (handOver.file != nullptr && !lowered) {
            // The window waits for the first 10 s at full speed; the rest is
            // decoded beside the live performance and must never compete
            // with the audio threads.
            platform::SetCurrentThreadPriority(platform::ThreadPriority::BelowNormal);
            lowered = true;
        }
    }
    // running_ is cleared under lock_, so WaitUntilDone cannot check its predicate and miss the
    // notify.
    std::lock_guard lock(lock_);
    running_ = false;
    done_.notify_all();
}
