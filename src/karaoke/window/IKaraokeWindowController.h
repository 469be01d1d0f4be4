#pragma once
// What the karaoke window asks of the karaoke controller: its operations,
// the key steps, the effect switch and the player's state. The program's
// adapter forwards to KaraokeController; tests give their own.
#include "karaoke/KaraokeController.h"

class IKaraokeWindowController : public IKaraokeController {
  public:
    // 0 ... 8; step 4 is the song's own key.
    virtual int KeyStep() const = 0;
    virtual bool KeyUp() = 0;
    virtual bool KeyDown() = 0;
    // Live: echo and reverb off and on together; replay: the voice
    // recording alone or the mixed one.
    virtual void ToggleEffect() = 0;
    virtual bool EffectsOn() const = 0;
    virtual bool ReplayVoiceOnly() const = 0;
    // 1 playing, 2 paused, 3 stopped (also when no performance started).
    virtual int PlayerState() const = 0;
};

// The window's view of the process's KaraokeController.
class KaraokeControllerAdapter final : public IKaraokeWindowController {
  public:
    explicit KaraokeControllerAdapter(KaraokeController& controller) : c_(controller) {}
    void SetListener(IKaraokeControllerListener* listener) override { c_.SetListener(listener); }
    void Play() override { c_.Play(); }
    void Pause() override { c_.Pause(); }
    void Resume() override { c_.Resume(); }
    void Stop() override { c_.Stop(); }
    int Volume(VolumeRequest* request) override { return c_.Volume(request); }
    std::int64_t GetPosition() override { return c_.GetPosition(); }
    std::int64_t GetDuration() override { return c_.GetDuration(); }
    void Seek(int blocks) override { c_.Seek(blocks); }
    void Open() override { c_.Open(); }
    void CloseSources() override { c_.CloseSources(); }
    bool IsReady() override { return c_.IsReady(); }
    int CloseSourceFiles() override { return c_.CloseSourceFiles(); }
    int KeyStep() const override { return c_.KeyStep(); }
    bool KeyUp() override { return c_.KeyUp(); }
    bool KeyDown() override { return c_.KeyDown(); }
    void ToggleEffect() override { c_.ToggleEffect(); }
    bool EffectsOn() const override { return c_.EffectsOn(); }
    bool ReplayVoiceOnly() const override { return c_.ReplayVoiceOnly(); }
    int PlayerState() const override { return c_.PlayerState(); }

  private:
    KaraokeController& c_;
};
