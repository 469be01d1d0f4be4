// vokari-cli perform: a whole live performance without the window, through
// the real controller, player, decoder, mixer, evaluation and writers, on
// virtual sound cards: the microphone reads the voice file, the speakers are
// written to Speakers.wav.
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "audio/SoundMixer.h"
#include "cli/ArgumentReader.h"
#include "cli/Cli.h"
#include "cli/Subcommand.h"
#include "content/HlfContainer.h"
#include "evaluation/ScoreEngine.h"
#include "evaluation/ScoreFiles.h"
#include "karaoke/CLyric.h"
#include "karaoke/HistoryService.h"
#include "karaoke/KaraokeController.h"
#include "karaoke/KaraokeEngine.h"
#include "karaoke/KaraokePlayer.h"
#include "karaoke/LyricLoader.h"
#include "karaoke/ScoreEngineEvaluation.h"
#include "karaoke/context/KaraokeContext.h"
#include "platform/audio/AudioEndpoint.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/clock/Clock.h"
#include "platform/debug/DebugLog.h"
#include "platform/folders/Folders.h"
#include "platform/media/MediaSource.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"
#include "platform/thread/Event.h"

namespace {

constexpr int kExitMissingInput = 3;
constexpr int kExitNoMelody = 4;
constexpr int kExitUnwritable = 5;
constexpr int kReadyTimeoutMs = 120000;
constexpr int kTickTimeoutMs = 50;
// Periods per tick of the virtual sound cards when running as fast as
// possible (in lock-step: microphone, speakers, microphone, ...). Half the
// mixer's refill span, so that a refill asked for during a tick is waited
// for before the music ring could run dry.
constexpr unsigned kPeriodsPerTick = SoundMixer::kRefillBlocks / 2;
constexpr int kStallLimitMs = 30000;
// How often a tick that waits for the mixer's reader or the recordings'
// writers looks again.
constexpr int kCatchUpPollUs = 50;
// Blocks the two recordings' queues may hold together before a tick: each
// then has room for the tick's blocks.
constexpr int kRecordingRoom = CBufferArrary::kSlots - static_cast<int>(kPeriodsPerTick) - 1;

const char kUsage[] =
    "usage: vokari-cli perform --music FILE --lyric FILE --voice FILE --out DIR\n"
    "                          [--key K] [--effects on|off] [--realtime]\n"
    "                          [--keep [--data DIR]]\n"
    "\n"
    "Runs a live performance of the song without the window: the backing track\n"
    "is decoded and played, the voice file is the microphone (any format the\n"
    "decoder reads; silence after its end), the voice is scored against the\n"
    "lyric file's reference melody, and everything the speakers get is kept.\n"
    "\n"
    "  --music FILE     the backing track\n"
    "  --lyric FILE     the lyric file with note annotations (plain or enciphered)\n"
    "  --voice FILE     what the singer sings\n"
    "  --out DIR        receives Mixed.wav, Vocal.wav, Speakers.wav and the six\n"
    "                   score data files (created when missing)\n"
    "  --key K          key change of the music in semitones, -4 to 4 (default 0)\n"
    "  --effects on|off echo and reverb on the voice (default on)\n"
    "  --realtime       run at the pace of real sound cards (16 ms blocks on the\n"
    "                   wall clock); by default it runs as fast as the machine allows\n"
    "  --keep           also keep the performance in the history as the karaoke\n"
    "                   window does: writes ResultInfo.ini into DIR of --out and\n"
    "                   seals everything into a new record\n"
    "  --data DIR       the data folder whose \"KTV/\" holds the history (default:\n"
    "                   the program's own, $XDG_DATA_HOME/Vokari/)\n"
    "\n"
    "Prints one JSON object: the total, the five partial scores, the blocks\n"
    "evaluated, the voice blocks dropped and the wall-clock seconds; with\n"
    "--realtime also the lateness of the monitored voice in ms (median, 99th\n"
    "percentile, largest); with --keep the record folder.\n"
    "\n"
    "exit codes: 0 done, 1 the performance failed, 2 usage, 3 an input file is\n"
    "missing or cannot be decoded, 4 the lyric file has no reference melody,\n"
    "5 the output folder cannot be written\n";

std::wstring W(const std::string& s) {
    return platform::FromUtf8(s);
}

class EndOfSong final : public IKaraokeControllerListener {
  public:
    void OnPlayerEvent(int event) override {
        if (event == kPlayerEventEndOfSong) {
            ended_.Set();
        }
    }
    void OnPlayerNotify(int, int, int) override {}
    platform::Event& Ended() { return ended_; }

  private:
    platform::Event ended_{platform::Event::Mode::ManualReset};
};

// Collects the mixer's lateness lines ("... Elapsed N.") while it lives and
// drops the other diagnostic lines.
class LatenessSink final : public platform::DebugSink {
  public:
    LatenessSink() : previous_(platform::SetDebugSink(this)) {}
    ~LatenessSink() override { platform::SetDebugSink(previous_); }
    void Write(std::string_view line) override {
        const std::size_t at = line.find("Elapsed ");
        if (line.starts_with("Capture add buffer at") && at != std::string_view::npos) {
            std::lock_guard<std::mutex> guard(mutex_);
            values_.push_back(std::atoi(std::string(line.substr(at + 8)).c_str()));
        }
    }
    std::vector<int> Values() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return values_;
    }

  private:
    platform::DebugSink* previous_;
    mutable std::mutex mutex_;
    std::vector<int> values_;
};

// Restores the process-wide settings the performance changed.
struct Restore {
    ~Restore() {
        SetKaraokeEngineFactory(nullptr);
        platform::AudioEndpoint::SetDefault(platform::AudioDirection::Capture, nullptr);
        platform::AudioEndpoint::SetDefault(platform::AudioDirection::Render, nullptr);
        if (!staging.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(staging, ec);
        }
    }
    std::filesystem::path staging;
};

std::string Number(double v) {
    if (!std::isfinite(v)) {
        return "0";
    }
    return platform::Format("{:.4f}", v);
}

int Fail(std::ostream& err, int code, const std::string& message) {
    err << "vokari-cli perform: " << message << "\n";
    return code;
}

// --keep: the data folder given, else the program's own.
std::wstring KeepDataFolder(const std::string& given) {
    std::wstring folder = given.empty() ? std::wstring() : W(given);
    if (folder.empty()) {
        const std::wstring common = platform::CommonDataFolder();
        if (common.empty()) {
            return {};
        }
        folder = common + (common.back() == L'/' ? L"" : L"/") + L"Vokari/";
    }
    return folder.back() == L'/' ? folder : folder + L'/';
}

// The end of the performance as the karaoke window has it: the results in
// the output folder get their "ResultInfo.ini" and are sealed into a new
// record of the history, waited for. The record folder, empty on failure.
std::wstring KeepInHistory(CKaraokeContext& context, const std::filesystem::path& outDir,
                           const std::wstring& dataFolder, const std::string& lyric) {
    const std::wstring results = W(outDir.string() + "/");
    const std::wstring root = dataFolder + L"KTV/";
    if (!platform::MakeWholePath(root)) {
        return {};
    }
    CLyric document;
    context.SetMusicTitle(LoadLyricFile(document, W(lyric)).musicTitle);
    context.SetHistoryRoot(root);
    context.SetTempFolder(results);
    context.SetRecordFolder(results);
    std::wstring record = KeepPerformance(context);
    if (CHistorySealer* sealer = GetHistorySealer(); sealer != nullptr && !record.empty()) {
        for (const int result : sealer->WaitSealed()) {
            if (result != CHistorySealer::kDone) {
                record.clear();
            }
        }
    }
    DeleteHistorySealer();
    return record;
}

std::string JsonEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += platform::Format("\\u{:04x}", static_cast<int>(c));
        } else {
            out += c;
        }
    }
    return out;
}

bool Decodable(const std::string& path, std::string& why) {
    std::shared_ptr<platform::MediaSource> source;
    const platform::HResult hr = platform::MediaSource::Open(path, &source);
    if (platform::Failed(hr) || source == nullptr) {
        why = "cannot be decoded";
        return false;
    }
    return true;
}

// What the command line asks for.
struct PerformOptions {
    std::string music;
    std::string lyric;
    std::string voice;
    std::filesystem::path outDir;
    int key = 0;
    bool effects = true;
    bool realtime = false;
    bool keep = false;
    std::wstring dataFolder;  // with keep
};

void Usage(std::ostream& err, const std::string& message) {
    err << "vokari-cli perform: " << message << "\n\n" << kUsage;
}

// The options, or an exit code (usage or failure) with its message written.
std::optional<int> ReadOptions(std::span<const std::string> args, std::ostream& err,
                               PerformOptions& o) {
    const cli::ArgumentReader options(
        args, {"--music", "--lyric", "--voice", "--out", "--key", "--effects", "--data"},
        {"--realtime", "--keep"});
    if (!options.Ok()) {
        Usage(err, options.Error());
        return cli::kExitUsage;
    }
    for (const char* required : {"--music", "--lyric", "--voice", "--out"}) {
        if (!options.Has(required) || options.Get(required).empty()) {
            Usage(err, std::string(required) + " is required");
            return cli::kExitUsage;
        }
    }
    o.realtime = options.Flag("--realtime");
    o.keep = options.Flag("--keep");
    const std::string k = options.Get("--key", "0");
    char* end = nullptr;
    const long v = std::strtol(k.c_str(), &end, 10);
    if (k.empty() || *end != '\0' || v < -4 || v > 4) {
        err << "vokari-cli perform: --key takes a whole number from -4 to 4, not '" << k << "'\n";
        return cli::kExitUsage;
    }
    o.key = static_cast<int>(v);
    if (options.Has("--data") && (!o.keep || options.Get("--data").empty())) {
        err << "vokari-cli perform: --data needs a folder and goes with --keep\n";
        return cli::kExitUsage;
    }
    if (o.keep) {
        o.dataFolder = KeepDataFolder(options.Get("--data"));
        if (o.dataFolder.empty()) {
            return Fail(err, cli::kExitFailure,
                        "no data folder for the history (set HOME or XDG_DATA_HOME, or give "
                        "--data)");
        }
    }
    const std::string effects = options.Get("--effects", "on");
    if (effects != "on" && effects != "off") {
        err << "vokari-cli perform: --effects takes on or off, not '" << effects << "'\n";
        return cli::kExitUsage;
    }
    o.effects = effects == "on";
    o.music = options.Get("--music");
    o.lyric = options.Get("--lyric");
    o.voice = options.Get("--voice");
    o.outDir = options.Get("--out");
    return std::nullopt;
}

// Each input must exist and be what it claims to be.
std::optional<int> CheckInputs(const PerformOptions& o, std::ostream& err) {
    for (const auto& [what, path] :
         {std::pair{"music", o.music}, {"lyric", o.lyric}, {"voice", o.voice}}) {
        if (!platform::FileExists(W(path))) {
            return Fail(err, kExitMissingInput,
                        std::string(what) + " file '" + path + "' does not exist");
        }
    }
    std::string why;
    if (!Decodable(o.music, why)) {
        return Fail(err, kExitMissingInput, "music file '" + o.music + "' " + why);
    }
    if (!Decodable(o.voice, why)) {
        return Fail(err, kExitMissingInput, "voice file '" + o.voice + "' " + why);
    }
    return std::nullopt;
}

// The song's reference melody into the process-wide melody.
std::optional<int> LoadMelody(const std::string& lyric, std::ostream& err) {
    CMelody& melody = GetMelody();
    melody.SetKey(0);
    if (melody.Load(W(lyric)) && melody.HasNotes()) {
        return std::nullopt;
    }
    const hlf::Status read = melody.LastReadResult();
    if (read == hlf::Status::Ok) {
        return Fail(err, kExitNoMelody,
                    "lyric file '" + lyric + "' has no reference melody (no note annotations)");
    }
    if (read == hlf::Status::ReadFailure) {
        return Fail(err, kExitMissingInput, "lyric file '" + lyric + "' cannot be read");
    }
    return Fail(err, kExitMissingInput,
                "lyric file '" + lyric + "' is a damaged enciphered container (" +
                    hlf::StatusText(read) + ")");
}

// The results are made in a private folder inside the output folder and
// moved in only when the performance is complete.
std::optional<int> MakeStaging(const std::filesystem::path& outDir, std::ostream& err,
                               Restore& restore) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    const std::filesystem::path staging =
        outDir / (".vokari-perform-" + std::to_string(static_cast<long>(::getpid())));
    if (!std::filesystem::is_directory(outDir) || !platform::MakeWholePath(W(staging.string())) ||
        !platform::WriteFileAtomically(W((staging / "probe").string()), "probe")) {
        std::filesystem::remove_all(staging, ec);
        return Fail(err, kExitUnwritable,
                    "output folder '" + outDir.string() + "' cannot be written");
    }
    restore.staging = staging;
    std::filesystem::remove(staging / "probe", ec);
    return std::nullopt;
}

std::int64_t MediaDurationMs(const std::string& path) {
    std::shared_ptr<platform::MediaSource> source;
    platform::MediaSource::Open(path, &source);
    return source != nullptr ? source->DurationMs() : 0;
}

// The virtual sound cards: the voice file is the microphone, the speakers
// are written to Speakers.wav. Without realtime they share a manual clock
// (returned) that the performance moves.
std::shared_ptr<platform::VirtualAudioClock> InstallSoundCards(const PerformOptions& o,
                                                               const std::filesystem::path& staging,
                                                               std::int64_t durationMs) {
    auto clock = o.realtime ? nullptr : std::make_shared<platform::VirtualAudioClock>();
    auto microphone = std::make_shared<platform::VirtualAudioDevice>("microphone");
    microphone->SetCaptureFile(o.voice, false, clock != nullptr);
    auto speakers = std::make_shared<platform::VirtualAudioDevice>("speakers");
    speakers->SetRenderCapacity(static_cast<std::size_t>((durationMs + 10000) * 48));
    speakers->SetRenderFile((staging / "Speakers.wav").string(), clock != nullptr);
    if (clock != nullptr) {
        microphone->UseClock(clock);
        speakers->UseClock(clock);
    }
    using platform::AudioDirection;
    using platform::AudioEndpoint;
    AudioEndpoint::SetDefault(AudioDirection::Capture,
                              AudioEndpoint::Virtual(AudioDirection::Capture, microphone));
    AudioEndpoint::SetDefault(AudioDirection::Render,
                              AudioEndpoint::Virtual(AudioDirection::Render, speakers));
    SetKaraokeEngineFactory(nullptr);  // the program's own parts, the score engine with them
    return clock;
}

// Offline, the mixer reads its time from the devices' manual clock, so its
// lateness counts the periods moved, as live where the microphone's clock
// drives everything, and never depends on how busy the machine is. Every
// other part is the program's own.
class DeviceClockEngineFactory final : public IKaraokeEngineFactory {
  public:
    DeviceClockEngineFactory(IKaraokeEngineFactory& program,
                             const platform::VirtualAudioClock& devices)
        : program_(program), time_(devices) {}

    std::unique_ptr<SoundMixer> CreateMixer() override {
        return std::make_unique<SoundMixer>(time_);
    }
    std::unique_ptr<ICaptureClient> CreateCapture(SoundMixer& mixer) override {
        return program_.CreateCapture(mixer);
    }
    std::unique_ptr<IRenderClient> CreateRender(SoundMixer& mixer) override {
        return program_.CreateRender(mixer);
    }
    AudioResult ResolveMedia(const std::wstring& path,
                             std::shared_ptr<const platform::MediaSource>* source,
                             std::int64_t* durationMs) override {
        return program_.ResolveMedia(path, source, durationMs);
    }
    IKaraokeEvaluation* Evaluation() override { return program_.Evaluation(); }
    IKeyShifterModule* KeyShifter() override { return program_.KeyShifter(); }

  private:
    class DeviceTime final : public platform::Clock {
      public:
        explicit DeviceTime(const platform::VirtualAudioClock& devices) : devices_(devices) {}
        std::uint64_t NowMs() const noexcept override { return devices_.ElapsedMs(); }

      private:
        const platform::VirtualAudioClock& devices_;
    };

    IKaraokeEngineFactory& program_;
    DeviceTime time_;
};

void CloseSong(KaraokeController& controller) {
    controller.CloseSources();
    controller.CloseSourceFiles();  // ends the player: the speakers' file is written
    controller.SetListener(nullptr);
}

// Opens the song and starts playing it live; the song's duration, or an
// exit code.
std::variant<std::int64_t, int> StartSong(KaraokeController& controller, EndOfSong& listener,
                                          const PerformOptions& o, std::ostream& err) {
    const auto started = std::chrono::steady_clock::now();
    controller.SetListener(&listener);
    controller.SetKeyStep(KaraokeController::kKeyStepZero + o.key);
    if (!o.effects && controller.EffectsOn()) {
        controller.ToggleEffect();
    }
    controller.Open();
    const auto readyBy = started + std::chrono::milliseconds(kReadyTimeoutMs);
    while (!controller.IsReady() && std::chrono::steady_clock::now() < readyBy) {
        platform::SleepMs(2);
    }
    const std::int64_t songMs = controller.GetDuration();
    if (!controller.IsReady() || songMs <= 0) {
        CloseSong(controller);
        return Fail(err, kExitMissingInput, "music file '" + o.music + "' cannot be decoded");
    }
    controller.Play();
    if (controller.PlayerState() != KaraokePlayer::kStatePlaying) {
        CloseSong(controller);
        return Fail(err, cli::kExitFailure, "the performance could not start");
    }
    return songMs;
}

// Moves the manual clock until the song ends; false on a stall.
bool DriveToEnd(KaraokeController& controller, EndOfSong& listener,
                platform::VirtualAudioClock& clock, std::int64_t songMs) {
    // As fast as the machine allows, a few periods at a time.
    // A tick that times out is the render side having ended at the
    // song's end (it moves nothing more); only a long run of them is a
    // stall.
    // The mixer's reader thread refills half the music ring every 50
    // blocks; faster than real time it must be waited for, or the music
    // would pause and the speakers get silence.
    SoundMixer* mixer = controller.Player()->Mixer();
    const std::uint64_t refillBase = mixer->CompletedRefills();
    int stalls = 0;
    while (!listener.Ended().Wait(0)) {
        // The recordings' writers likewise: a tick must find room in their
        // queues, or the recordings would lose blocks.
        const std::uint64_t requested = mixer->BlockCounter() / SoundMixer::kRefillBlocks;
        const auto waitUntil =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kStallLimitMs);
        while ((mixer->CompletedRefills() - refillBase < requested ||
                mixer->QueuedRecordingBlocks() > kRecordingRoom) &&
               std::chrono::steady_clock::now() < waitUntil) {
            std::this_thread::sleep_for(std::chrono::microseconds(kCatchUpPollUs));
        }
        // Near the end one period at a time: the microphone is not to
        // run ahead of the song's end by more than the last block.
        const std::int64_t left = songMs - mixer->GetPosition();
        const unsigned periods = left > 16 * (kPeriodsPerTick + 1) ? kPeriodsPerTick : 1;
        if (clock.Tick(periods, kTickTimeoutMs)) {
            stalls = 0;
        } else if (++stalls * kTickTimeoutMs > kStallLimitMs) {
            return false;
        }
    }
    return true;
}

// Into place, the recordings last: whoever sees Mixed.wav sees a whole
// performance.
std::optional<int> MoveResults(const std::filesystem::path& staging,
                               const std::filesystem::path& outDir, std::ostream& err) {
    const wchar_t* const names[] = {evaluation::kPitchDataFile,
                                    evaluation::kScoreFile,
                                    evaluation::kFeatureTrackFile,
                                    evaluation::kPitchData2File,
                                    evaluation::kVolumeDataFile,
                                    evaluation::kMaxFeatureCountFile,
                                    L"Speakers.wav",
                                    L"Vocal.wav",
                                    L"Mixed.wav"};
    std::error_code ec;
    for (const wchar_t* name : names) {
        const std::string n = platform::ToUtf8(name);
        std::filesystem::rename(staging / n, outDir / n, ec);
        if (ec) {
            return Fail(err, kExitUnwritable,
                        "cannot move " + n + " into '" + outDir.string() + "': " + ec.message());
        }
    }
    return std::nullopt;
}

// What the performance measured, for the JSON line.
struct PerformFigures {
    std::uint64_t blocks = 0;
    std::uint64_t dropped = 0;
    double seconds = 0;
    std::vector<int> lateness;
    std::wstring record;
};

void PrintJson(std::ostream& out, const evaluation::RadarValues& r, const PerformOptions& o,
               PerformFigures& f) {
    out << "{\"total\":" << Number(r.total) << ",\"pitch\":" << Number(r.pitch)
        << ",\"vibrato\":" << Number(r.vibrato) << ",\"portamento\":" << Number(r.portamento)
        << ",\"performance\":" << Number(r.performance) << ",\"stability\":" << Number(r.stability)
        << ",\"blocks\":" << f.blocks << ",\"dropped\":" << f.dropped
        << ",\"seconds\":" << Number(f.seconds);
    if (o.realtime) {
        std::vector<int>& late = f.lateness;
        std::sort(late.begin(), late.end());
        auto at = [&late](double q) {
            return late.empty()
                       ? 0
                       : late[std::min(late.size() - 1, static_cast<std::size_t>(q * late.size()))];
        };
        out << ",\"lateness_ms\":[" << at(0.5) << "," << at(0.99) << ","
            << (late.empty() ? 0 : late.back()) << "]";
    }
    if (o.keep) {
        out << ",\"record\":\"" << JsonEscaped(platform::ToUtf8(f.record)) << "\"";
    }
    out << "}\n";
}

// The performance itself, from the open song to the stopped player: the
// exit code, kExitOk when the song reached its end and the results were
// saved.
int Perform(const PerformOptions& o, const std::filesystem::path& staging,
            std::unique_ptr<LatenessSink> lateness, PerformFigures& f, std::ostream& err) {
    const std::int64_t durationMs = MediaDurationMs(o.music);
    const auto clock = InstallSoundCards(o, staging, durationMs);
    std::optional<DeviceClockEngineFactory> offline;
    if (clock != nullptr) {
        offline.emplace(GetKaraokeEngineFactory(), *clock);
        SetKaraokeEngineFactory(&*offline);
    }
    struct FactoryReset {
        ~FactoryReset() { SetKaraokeEngineFactory(nullptr); }
    } factoryReset;

    CKaraokeContext* context = GetKaraokeContext();
    KaraokeController* controller = GetKaraokeController();
    if (context == nullptr || controller == nullptr) {
        return Fail(err, cli::kExitFailure, "the karaoke subsystem is not available");
    }
    try {
        context->SetReplay(false);
        context->SetBlockDuration(16);
        context->SetTempFolder(W(staging.string() + "/"));
        context->SetMusicPath(W(o.music));
        context->SetLyricPath(W(o.lyric));
    } catch (...) {
        return Fail(err, kExitMissingInput, "the input files cannot be opened");
    }

    EndOfSong listener;
    const auto started = std::chrono::steady_clock::now();
    const auto song = StartSong(*controller, listener, o, err);
    if (const int* code = std::get_if<int>(&song)) {
        return *code;
    }
    const std::int64_t songMs = std::get<std::int64_t>(song);
    const bool ended = clock != nullptr ? DriveToEnd(*controller, listener, *clock, songMs)
                                        : listener.Ended().Wait(static_cast<int>(songMs + 60000));
    f.dropped = controller->Player() != nullptr && controller->Player()->Mixer() != nullptr
                    ? controller->Player()->Mixer()->DroppedBlocks()
                    : 0;
    controller->Stop();
    const bool saved = GetScoreEngineEvaluation().LastSaveSucceeded();
    f.blocks = GetScoreEngine().BlocksProcessed();
    CloseSong(*controller);
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    f.lateness = lateness->Values();
    lateness.reset();
    if (!ended) {
        return Fail(err, cli::kExitFailure, "the performance did not reach the end of the song");
    }
    if (!saved) {
        return Fail(err, kExitUnwritable, "the score data files could not be written");
    }
    return cli::kExitOk;
}

int RunPerform(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    PerformOptions o;
    if (const auto code = ReadOptions(args, err, o)) {
        return *code;
    }
    if (const auto code = CheckInputs(o, err)) {
        return *code;
    }
    Restore restore;
    // The engine's diagnostic lines are not for the user: only the lateness
    // of the monitored voice is kept from them.
    auto lateness = std::make_unique<LatenessSink>();
    if (const auto code = LoadMelody(o.lyric, err)) {
        return *code;
    }
    if (const auto code = MakeStaging(o.outDir, err, restore)) {
        return *code;
    }
    PerformFigures figures;
    if (const int code = Perform(o, restore.staging, std::move(lateness), figures, err);
        code != cli::kExitOk) {
        return code;
    }
    if (const auto code = MoveResults(restore.staging, o.outDir, err)) {
        return *code;
    }
    evaluation::ScoreFileSet results;
    if (evaluation::ReadScoreFiles(W(o.outDir.string()), results) !=
        evaluation::ScoreReadResult::kOk) {
        return Fail(err, kExitUnwritable, "the score data files cannot be read back");
    }
    if (o.keep) {
        CKaraokeContext* context = GetKaraokeContext();
        figures.record = KeepInHistory(*context, o.outDir, o.dataFolder, o.lyric);
        if (figures.record.empty()) {
            return Fail(err, cli::kExitFailure,
                        "the performance could not be kept in the history under '" +
                            platform::ToUtf8(o.dataFolder) + "KTV/'");
        }
    }
    PrintJson(out, results.radar, o, figures);
    return cli::kExitOk;
}

const bool registered = cli::RegisterSubcommand(
    {"perform", "a whole live performance of a song on virtual sound cards, with its scores",
     kUsage, &RunPerform});

}  // namespace
