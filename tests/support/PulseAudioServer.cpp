/*
 * Starts a private pulseaudio daemon through Spawn, listening on a Unix socket under
 * workDir/name/pulse, with two 48 kHz null sinks. Once pactl reaches it and makes "speakers" the
 * default sink and the monitor of "micsink" the default source, a pacat stream of zeros keeps
 * feeding micsink. Environment and Export hand the socket to clients, and PlayIntoMicrophone
 * starts paplay on micsink. Stop, also run by the destructor, kills the silence stream before the
 * server.
 */
#include "support/PulseAudioServer.h"

#include <cstdlib>

#include "support/TestSupport.h"
#include "support/WatchedProcess.h"

namespace testing_support {

namespace fs = std::filesystem;

PulseAudioServer::PulseAudioServer(const fs::path& workDir, const std::string& name)
    : workDir_(workDir), run_(workDir / name) {
    fs::create_directories(run_ / "pulse");
    // Replaces every permission bit on the runtime folder, leaving only the owner's.
    fs::permissions(run_, fs::perms::owner_all, fs::perm_options::replace);
    socket_ = (run_ / "pulse" / "native").string();
    server_ =
        Spawn(workDir_, name,
              "pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no "
              "-F /dev/null --load='module-native-protocol-unix socket=" +
                  socket_ +
                  " auth-anonymous=1' --load='module-null-sink sink_name=speakers rate=48000' "
                  "--load='module-null-sink sink_name=micsink rate=48000'");
    const std::string pactl = "PULSE_SERVER='unix:" + socket_ + "' pactl ";
    // Running() turns true only if pactl answers within WaitFor's default 30 s and both defaults
    // are set; otherwise no silence stream starts and silence_ stays an empty path.
    running_ = WaitFor([&] { return Shell(pactl + "info >/dev/null 2>&1") == 0; }) &&
               Shell(pactl + "set-default-sink speakers && " + pactl +
                     "set-default-source micsink.monitor") == 0;
    if (running_) {
        // Raw s16le samples read from /dev/zero are stereo silence at the sinks' rate, streamed
        // without end.
        silence_ = Spawn(workDir_, name + "-silence",
                         "PULSE_SERVER='unix:" + socket_ +
                             "' pacat --playback --device=micsink --raw --format=s16le "
                             "--rate=48000 --channels=2 /dev/zero");
    }
}

PulseAudioServer::~PulseAudioServer() {
    Stop();
}

std::vector<std::string> PulseAudioServer::Environment() const {
    return {"PULSE_SERVER=unix:" + socket_, "PULSE_RUNTIME_PATH=" + (run_ / "pulse").string()};
}

void PulseAudioServer::Export() const {
    for (const std::string& entry : Environment()) {
        // Each entry is split at its first '=', and any value already set is overwritten.
        const auto eq = entry.find('=');
        ::setenv(entry.substr(0, eq).c_str(), entry.c_str() + eq + 1, 1);
    }
}

fs::path PulseAudioServer::PlayIntoMicrophone(const fs::path& wav, const std::string& name) const {
    return Spawn(
        workDir_, name,
        "PULSE_SERVER='unix:" + socket_ + "' paplay --device=micsink '" + wav.string() + "'");
}

void PulseAudioServer::Stop() {
    // Kill does nothing when no pid file exists at the path, so Stop is harmless when the silence
    // stream never started or Stop already ran.
    Kill(silence_);
    Kill(server_);
    running_ = false;
}

}  // namespace testing_support
