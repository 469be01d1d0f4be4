#pragma once
// The player's volume choices kept in "Player_Setting.ini" beside the
// program, section "Setting", keys "Volume1" to "Volume7". A missing file is
// written at once with the defaults; levels read from it are held to
// 0..100, so that a hand-edited file can never ask the mixer for a level it
// refuses.
#include <string>

struct PlayerVolumes {
    int musicLevel = 50;       // Volume1
    bool musicMuted = false;   // Volume2
    int micLevel = 50;         // Volume3
    bool micMuted = false;     // Volume4
    int replayLevel = 100;     // Volume5
    bool replayMuted = false;  // Volume6
    bool replayVoice = false;  // Volume7: 1 the voice recording, 0 the mixed one
    bool operator==(const PlayerVolumes&) const = default;
};

class CPlayerSettings {
  public:
    static constexpr const wchar_t* kFileName = L"Player_Setting.ini";
    static constexpr const wchar_t* kSection = L"Setting";

    // programFolder ends with '/'. Reads the file (creating it first when it
    // is missing).
    explicit CPlayerSettings(std::wstring programFolder);
    // Writes the values back.
    ~CPlayerSettings();
    CPlayerSettings(const CPlayerSettings&) = delete;
    CPlayerSettings& operator=(const CPlayerSettings&) = delete;

    const PlayerVolumes& Values() const { return values_; }
    void SetValues(const PlayerVolumes& values) { values_ = values; }
    // False when the file cannot be written (a read-only program folder).
    bool Save() const;
    const std::wstring& Path() const { return path_; }

  private:
    void Read();
    std::wstring path_;
    PlayerVolumes values_;
};

// The process's settings, created on first use from the karaoke context's
// program folder; DeletePlayerSettings writes and deletes them.
CPlayerSettings* GetPlayerSettings();
void DeletePlayerSettings();
