#pragma once
// The user's volume choices for the karaoke window: music, microphone and
// replay levels with their mute marks, and the replay source. Every change
// is applied through the controller's volume channels, copied into the
// player settings and told to the one listener (the window).
#include "karaoke/KaraokeController.h"
#include "karaoke/window/CPlayerSettings.h"

class IVolumeControllerListener {
  public:
    virtual ~IVolumeControllerListener() = default;
    virtual void OnVolumeChanged() = 0;
};

class VolumeController {
  public:
    // Starts from the stored settings (null: the defaults).
    explicit VolumeController(CPlayerSettings* settings);

    void SetListener(IVolumeControllerListener* listener) { listener_ = listener; }
    const PlayerVolumes& Values() const { return values_; }

    // All three channels: each level, or 0 while muted. Done for every new
    // window, so that a new player starts at the user's levels.
    void ApplyAll(IKaraokeController& controller);
    // The music button: channel 2 in a replay, else channel 0. A channel
    // that is not silent is muted, a silent one gets its stored level back.
    // Returns the channel's value read back (for the slider).
    int ToggleMusic(IKaraokeController& controller, bool replay);
    // The microphone button, the same on channel 1.
    int ToggleMicrophone(IKaraokeController& controller);
    // A level slider moved: the level is stored, unmuted and applied.
    void SetMusicLevel(IKaraokeController& controller, bool replay, int level);
    void SetMicrophoneLevel(IKaraokeController& controller, int level);
    void SetReplayVoice(bool voiceOnly);
    // The channel's current value, -1 when the controller cannot say.
    static int ReadChannel(IKaraokeController& controller, int channel);

  private:
    int Toggle(IKaraokeController& controller, int channel, int PlayerVolumes::*level,
               bool PlayerVolumes::*muted);
    void Changed();

    CPlayerSettings* settings_;
    PlayerVolumes values_;
    IVolumeControllerListener* listener_ = nullptr;
};

// The process's volume state, created on first use from the player
// settings; deleted at subsystem shut-down.
VolumeController* GetVolumeController();
void DeleteVolumeController();
