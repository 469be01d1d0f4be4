// vokari-cli views: draws the result views headless to PNG pictures, from
// a kept performance's score files (render) or from a performance sung into
// a score engine here and now (live), as the karaoke window would show them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/ArgumentReader.h"
#include "cli/Subcommand.h"
#include "evaluation/EngineConstants.h"
#include "evaluation/EngineFunctions.h"
#include "evaluation/Melody.h"
#include "evaluation/ScoreEngine.h"
#include "evaluation/views/LivePitchGraphData.h"
#include "evaluation/views/ReplayPitchGraphData.h"
#include "evaluation/views/ResultAreaView.h"
#include "evaluation/views/ResultValues.h"
#include "platform/folders/Folders.h"
#include "platform/text/Utf.h"

namespace {

constexpr const char* kUsage =
    "usage: vokari-cli views render --replay DIR --out FILE.png [--phase graph|results|waiting]\n"
    "                               [--position MS] [--large] [--language Enu|Chs|Cht]\n"
    "                               [--program DIR]\n"
    "       vokari-cli views live --lyric FILE --voice FILE.wav --record DIR --at MS\n"
    "                             --graph FILE.png --results FILE.png [--large]\n"
    "                             [--language Enu|Chs|Cht] [--program DIR]\n"
    "render draws a kept performance's folder of score files; live sings the voice\n"
    "(48000 Hz 16-bit WAV, mono or stereo) into a score engine, draws the live graph at\n"
    "the given time, sings on to the end, writes the score files into the record\n"
    "folder and draws the result panels read back from them.\n";

std::wstring AsFolder(const std::string& path) {
    std::wstring folder = platform::FromUtf8(path);
    if (!folder.empty() && folder.back() != L'/') {
        folder += L'/';
    }
    return folder;
}

std::optional<int> Number(const std::string& text) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 0 || v > 24L * 3600 * 1000) {
        return std::nullopt;
    }
    return static_cast<int>(v);
}

struct Picture {
    ResultAreaView area;
    platform::Surface surface;
};

void SetupArea(ResultAreaView& area, const cli::ArgumentReader& options) {
    const std::wstring program =
        options.Has("--program") ? AsFolder(options.Get("--program")) : platform::ProgramFolder();
    area.Setup(program, options.Flag("--large"),
               evaluation::views::ResultCaptions::Load(
                   program, platform::FromUtf8(options.Get("--language", "Enu"))));
}

bool Save(ResultAreaView& area, const ResultAreaView::Frame& frame, const std::string& path,
          std::ostream& err) {
    const evaluation::views::ResultLayout& l = area.Layout();
    platform::Surface surface(l.areaWidth, l.areaHeight);
    {
        platform::Graphics g(surface);
        area.Paint(g, {0, 0, static_cast<float>(l.areaWidth), static_cast<float>(l.areaHeight)},
                   frame);
    }
    if (!surface.SavePng(platform::FromUtf8(path))) {
        err << "views: cannot write '" << path << "'\n";
        return false;
    }
    return true;
}

int Render(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const cli::ArgumentReader options(
        args, {"--replay", "--out", "--phase", "--position", "--language", "--program"},
        {"--large"});
    const std::optional<int> position = Number(options.Get("--position", "0"));
    const std::string phase = options.Get("--phase", "graph");
    if (!options.Ok() || !options.Has("--replay") || !options.Has("--out") || !position ||
        (phase != "graph" && phase != "results" && phase != "waiting")) {
        err << (options.Ok() ? "" : options.Error() + "\n") << kUsage;
        return 2;
    }
    evaluation::views::ReplayPitchGraphData data;
    if (data.Load(AsFolder(options.Get("--replay"))) != evaluation::ScoreReadResult::kOk) {
        err << "views: no evaluation in '" << options.Get("--replay") << "'\n";
    }
    ResultAreaView area;
    SetupArea(area, options);
    area.SetLive(false);
    area.Graph().SetData(&data);
    area.Graph().SetHighestCode(data.HighestCode());
    area.Graph().SetPosition(*position);
    const evaluation::views::ResultValues& values = data.Results();
    area.Panels().SetResults(values);
    area.SetPhase(phase == "results"   ? ResultAreaView::Phase::Results
                  : phase == "waiting" ? ResultAreaView::Phase::Preparing
                                       : ResultAreaView::Phase::Singing);
    if (!Save(area, {*position, true}, options.Get("--out"), err)) {
        return 1;
    }
    out << "total " << values.total;
    if (phase == "graph") {
        out << " counted " << area.Graph().ShownCount();
    }
    out << "\n";
    return 0;
}

// The samples of a 48000 Hz 16-bit PCM WAV file as stereo (a mono file's
// samples doubled); empty for any other file.
std::vector<short> ReadVoice(const std::string& path) {
    std::string bytes;
    if (!platform::ReadWholeFile(platform::FromUtf8(path), bytes) || bytes.size() < 12 ||
        bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return {};
    }
    const auto le = [&bytes](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) {
            v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        }
        return v;
    };
    std::uint32_t channels = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = le(at + 4, 4);
        const std::size_t body = at + 8;
        if (size > bytes.size() - body) {
            break;
        }
        if (bytes.compare(at, 4, "fmt ") == 0 && size >= 16) {
            const bool pcm = le(body, 2) == 1 && le(body + 4, 4) == 48000 && le(body + 14, 2) == 16;
            channels = pcm ? le(body + 2, 2) : 0;
        } else if (bytes.compare(at, 4, "data") == 0 && (channels == 1 || channels == 2)) {
            std::vector<short> samples(size / 2);
            std::memcpy(samples.data(), bytes.data() + body, samples.size() * 2);
            if (channels == 1) {
                std::vector<short> stereo(samples.size() * 2);
                for (std::size_t i = 0; i < samples.size(); ++i) {
                    stereo[2 * i] = stereo[2 * i + 1] = samples[i];
                }
                return stereo;
            }
            return samples;
        }
        at = body + size + (size & 1);
    }
    return {};
}

int Live(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const cli::ArgumentReader options(args,
                                      {"--lyric", "--voice", "--record", "--at", "--graph",
                                       "--results", "--language", "--program"},
                                      {"--large"});
    const std::optional<int> at = Number(options.Get("--at", "0"));
    if (!options.Ok() || !at || !options.Has("--lyric") || !options.Has("--voice") ||
        !options.Has("--record") || !options.Has("--graph") || !options.Has("--results")) {
        err << (options.Ok() ? "" : options.Error() + "\n") << kUsage;
        return 2;
    }
    CMelody melody;
    if (!melody.Load(platform::FromUtf8(options.Get("--lyric"))) || !melody.HasNotes()) {
        err << "views: no reference melody in '" << options.Get("--lyric") << "'\n";
        return 3;
    }
    const std::vector<short> voice = ReadVoice(options.Get("--voice"));
    if (voice.empty()) {
        err << "views: '" << options.Get("--voice") << "' is not a 48000 Hz stereo WAV\n";
        return 3;
    }
    ScoreEngine engine;
    engine.SetMelody(&melody);
    if (!engine.Start()) {
        err << "views: the score engine did not start\n";
        return 1;
    }
    ResultAreaView area;
    SetupArea(area, options);
    area.SetLive(true);
    const evaluation::views::LivePitchGraphData data(engine);
    area.Graph().SetData(&data);
    int lowest = 0, highest = 0;
    melody.PitchRange(lowest, highest);
    area.Graph().SetHighestCode(highest);

    const std::size_t block = 2 * evaluation::kCaptureHop;
    std::vector<short> in(block), voiceOut(block), monitor(block);
    bool drawn = false;
    for (std::size_t k = 0; k + block <= voice.size(); k += block) {
        std::copy_n(voice.begin() + static_cast<std::ptrdiff_t>(k), block, in.begin());
        engine.ProcessBlock(in.data(), voiceOut.data(), evaluation::kCaptureHop, monitor.data());
        const int now = engine.CurrentTimeMs();
        if (!drawn && now >= *at) {
            area.Graph().SetPosition(now);
            if (!Save(area, {now, true}, options.Get("--graph"), err)) {
                return 1;
            }
            drawn = true;
        }
    }
    const std::wstring record = AsFolder(options.Get("--record"));
    if (!platform::MakeWholePath(record) || !engine.SaveResults(record)) {
        err << "views: cannot write the score files into '" << options.Get("--record") << "'\n";
        return 1;
    }
    evaluation::views::ReplayPitchGraphData files;
    files.Load(record);
    const evaluation::views::ResultValues& values = files.Results();
    area.Panels().SetResults(values);
    area.SetPhase(ResultAreaView::Phase::Results);
    if (!Save(area, {0, true}, options.Get("--results"), err)) {
        return 1;
    }
    out << "total " << values.total << " pitch " << values.pitch << " stability "
        << values.stability << " performance " << values.performance << " vibrato "
        << values.vibrato << " portamento " << values.portamento << "\n";
    return drawn ? 0 : 1;
}

int RunViews(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && args[0] == "render") {
        return Render(args.subspan(1), out, err);
    }
    if (!args.empty() && args[0] == "live") {
        return Live(args.subspan(1), out, err);
    }
    err << kUsage;
    return 2;
}

const bool registered = cli::RegisterSubcommand(
    {"views", "draw the pitch graph and the result panels to PNG", kUsage, &RunViews});

}  // namespace
