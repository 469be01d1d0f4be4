/*
 * Keeps the player's volume values, starting from the player settings when there are any, and
 * applies them to the karaoke controller through Volume requests on the music, record and replay
 * channels. Each change goes through Changed, which writes the values back to the settings and
 * tells the listener. One instance is created on demand by GetVolumeController and released by
 * DeleteVolumeController.
 */
#include "karaoke/window/VolumeController.h"

#include <algorithm>
#include <memory>

namespace {
// Builds a request that sets the channel, clamped to 0 ... 100.
void SetChannel(IKaraokeController& controller, int channel, int value) {
    VolumeRequest request{true, channel, std::clamp(value, 0, 100)};
    controller.Volume(&request);
}
}  // namespace

VolumeController::VolumeController(CPlayerSettings* settings) : settings_(settings) {
    if (settings_ != nullptr) {
        values_ = settings_->Values();
    }
}

// A read request. A nonzero return from Volume gives -1 instead of a level.
int VolumeController::ReadChannel(IKaraokeController& controller, int channel) {
    VolumeRequest request{false, channel, 0};
    return controller.Volume(&request) == 0 ? request.value : -1;
}

// A muted channel is set to 0 while its stored level stays, so unmuting restores it. The listener
// is told once per channel, three times in all.
void VolumeController::ApplyAll(IKaraokeController& controller) {
    SetChannel(controller, kVolumeMusic, values_.musicMuted ? 0 : values_.musicLevel);
    Changed();
    SetChannel(controller, kVolumeRecord, values_.micMuted ? 0 : values_.micLevel);
    Changed();
    SetChannel(controller, kVolumeReplay, values_.replayMuted ? 0 : values_.replayLevel);
    Changed();
}

// Decides by the level the controller reports, not by the muted flag. A reading of 60 mutes the
// channel to 0; a reading of 0 restores the stored level. A failed read (-1) also mutes. The
// result is the level read afterwards.
int VolumeController::Toggle(IKaraokeController& controller, int channel, int PlayerVolumes::*level,
                             bool PlayerVolumes::*muted) {
    if (ReadChannel(controller, channel) != 0) {
        SetChannel(controller, channel, 0);
        values_.*muted = true;
    } else {
        SetChannel(controller, channel, values_.*level);
        values_.*muted = false;
    }
    Changed();
    return ReadChannel(controller, channel);
}

int VolumeController::ToggleMusic(IKaraokeController& controller, bool replay) {
    return replay ? Toggle(controller, kVolumeReplay, &PlayerVolumes::replayLevel,
                           &PlayerVolumes::replayMuted)
                  : Toggle(controller, kVolumeMusic, &PlayerVolumes::musicLevel,
                           &PlayerVolumes::musicMuted);
}

int VolumeController::ToggleMicrophone(IKaraokeController& controller) {
    return Toggle(controller, kVolumeRecord, &PlayerVolumes::micLevel, &PlayerVolumes::micMuted);
}

// Setting a level always unmutes the channel.
void VolumeController::SetMusicLevel(IKaraokeController& controller, bool replay, int level) {
    level = std::clamp(level, 0, 100);
    if (replay) {
        values_.replayLevel = level;
        values_.replayMuted = false;
        SetChannel(controller, kVolumeReplay, level);
    } else {
        values_.musicLevel = level;
        values_.musicMuted = false;
        SetChannel(controller, kVolumeMusic, level);
    }
    Changed();
}

void VolumeController::SetMicrophoneLevel(IKaraokeController& controller, int level) {
    values_.micLevel = std::clamp(level, 0, 100);
    values_.micMuted = false;
    SetChannel(controller, kVolumeRecord, values_.micLevel);
    Changed();
}

// Only stores and reports the choice; no channel is changed.
void VolumeController::SetReplayVoice(bool voiceOnly) {
    values_.replayVoice = voiceOnly;
    Changed();
}

void VolumeController::Changed() {
    if (settings_ != nullptr) {
        settings_->SetValues(values_);
    }
    if (listener_ != nullptr) {
        listener_->OnVolumeChanged();
    }
}

namespace {
std::unique_ptr<VolumeController> g_volume;
}

// Created on first use with the player settings, which may be null. In that case values keep their
// defaults and are not stored.
VolumeController* GetVolumeController() {
    if (!g_volume) {
        g_volume = std::make_unique<VolumeController>(GetPlayerSettings());
    }
    return g_volume.get();
}

void DeleteVolumeController() {
    g_volume.reset();
}
