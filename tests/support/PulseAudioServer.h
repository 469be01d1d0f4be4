#pragma once
// A private PulseAudio server for tests that play and record through the
// default sound device: a null sink "speakers" is the default output, and
// the monitor of a second null sink "micsink" is the default input, so what
// is played into "micsink" is what the program hears from its microphone.
// Silence flows into the microphone all the time, keeping its clock running
// before and after a singer.
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class PulseAudioServer {
  public:
    // The server's runtime files live in workDir/name.
    explicit PulseAudioServer(const std::filesystem::path& workDir,
                              const std::string& name = "pulse");
    ~PulseAudioServer();
    PulseAudioServer(const PulseAudioServer&) = delete;
    PulseAudioServer& operator=(const PulseAudioServer&) = delete;

    bool Running() const { return running_; }
    // "PULSE_SERVER=..." and the runtime folders, for a child's environment.
    std::vector<std::string> Environment() const;
    // Points this process (and every child it starts) at the server.
    void Export() const;
    // Plays a WAV file into the microphone; the returned pid file ends it
    // through testing_support::Kill.
    std::filesystem::path PlayIntoMicrophone(const std::filesystem::path& wav,
                                             const std::string& name = "singer") const;
    void Stop();

  private:
    std::filesystem::path workDir_, run_, server_, silence_;
    std::string socket_;
    bool running_ = false;
};

}  // namespace testing_support
