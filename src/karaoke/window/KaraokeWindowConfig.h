#pragma once
// Everything one karaoke window is opened with: the controller, the volume
// state, the texts, the lyric document and the steps of the finish, so that
// the program and tests can each give their own.
#include <functional>
#include <string>

#include "karaoke/ILyric.h"

class IKaraokeWindowController;
class VolumeController;
class CKaraokeLanguage;

struct KaraokeWindowConfig {
    IKaraokeWindowController* controller = nullptr;
    VolumeController* volume = nullptr;
    CKaraokeLanguage* language = nullptr;
    // The language code to load (CKaraokeLanguage::CodeForLocale).
    std::wstring languageCode = L"Enu";
    ILyric* lyric = nullptr;  // null: no lyrics
    bool lyricValid = false;
    bool replay = false;
    bool largeLayout = false;
    std::wstring programFolder;  // ends with '/'
    int blockDurationMs = 16;
    // The folder the performance's files are in (the record folder).
    std::function<std::wstring()> recordFolder;
    // Writes "ResultInfo.ini" and seals the performance into the history;
    // false when nothing could be kept.
    std::function<bool()> keepPerformance;
    // Pause a playing performance when the system is about to sleep.
    bool watchSleep = false;
    // Shows a message to the user in a "Notify" box and returns when it is
    // closed; null: the message goes to the debug output only.
    std::function<void(const std::wstring& text)> notify;
};
