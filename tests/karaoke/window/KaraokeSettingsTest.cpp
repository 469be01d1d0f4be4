// The player settings file, the volume state and the window's language
// texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "karaoke/context/CxSkinControlsException.h"
#include "karaoke/window/WindowFixture.h"
#include "platform/profile/ProfileFile.h"
#include "platform/text/Utf.h"

namespace karaokewin_test {
namespace {

// Reads one key from the [Setting] section; "(none)" marks an absent key so a missing write fails
// visibly.
std::wstring Read(const std::wstring& path, const wchar_t* key) {
    platform::ProfileFile file;
    file.Load(path);
    return file.Get(L"Setting", key).value_or(L"(none)");
}

// Creates the parent folders first and writes the bytes as given, so CRLF endings and UTF-8 reach
// the file unchanged.
void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(PlayerSettingsTest, MissingFileIsWrittenWithTheDefaults) {
    testing_support::TempDir dir;
    const std::wstring path = dir.Folder() + L"Player_Setting.ini";
    {
        // With no file present, construction writes one with the defaults; the keys are read while
        // the object still lives.
        CPlayerSettings settings(dir.Folder());
        EXPECT_EQ(settings.Values(), PlayerVolumes{});
        // Volume1 to Volume7 map in turn to music level and mute, microphone level and mute,
        // replay level and mute, and the replay-voice flag.
        const std::pair<const wchar_t*, const wchar_t*> expected[] = {
            {L"Volume1", L"50"},  {L"Volume2", L"0"}, {L"Volume3", L"50"}, {L"Volume4", L"0"},
            {L"Volume5", L"100"}, {L"Volume6", L"0"}, {L"Volume7", L"0"}};
        for (const auto& [key, value] : expected) {
            EXPECT_EQ(Read(path, key), value) << platform::ToUtf8(key);
        }
    }
}

TEST(PlayerSettingsTest, ReadsFlagsAndLevelsHoldsLevelsInRangeAndWritesBackAtTheEnd) {
    testing_support::TempDir dir;
    // 150 is held at 100 and -20 at 0. " 42abc" still reads 42, so a leading space and trailing
    // letters are tolerated, and Volume6 is absent.
    WriteText(dir.Path() / "Player_Setting.ini",
              "[Setting]\r\nVolume1=150\r\nVolume2=7\r\nVolume3=-20\r\nVolume4=0\r\n"
              "Volume5= 42abc\r\nVolume7=1\r\n");
    {
        CPlayerSettings settings(dir.Folder());
        const PlayerVolumes& v = settings.Values();
        EXPECT_EQ(v.musicLevel, 100) << "a level above 100 is held at 100";
        EXPECT_TRUE(v.musicMuted) << "any number but 0 sets a flag";
        EXPECT_EQ(v.micLevel, 0);
        EXPECT_FALSE(v.micMuted);
        EXPECT_EQ(v.replayLevel, 42);
        EXPECT_FALSE(v.replayMuted) << "a missing key keeps its default";
        EXPECT_TRUE(v.replayVoice);
        PlayerVolumes changed = v;
        changed.replayLevel = 64;
        // The file gets the changed values by the time the object is destroyed at the end of this
        // scope, which is why the reads follow the brace.
        settings.SetValues(changed);
    }
    EXPECT_EQ(Read(dir.Folder() + L"Player_Setting.ini", L"Volume5"), L"64");
    // The clamped level is written back as 100, not the 150 that was read.
    EXPECT_EQ(Read(dir.Folder() + L"Player_Setting.ini", L"Volume1"), L"100");
}

TEST(VolumeControllerTest, EveryChangeReachesTheSettingsAndTheListener) {
    testing_support::TempDir dir;
    CPlayerSettings settings(dir.Folder());
    VolumeController volume(&settings);
    struct Counter : IVolumeControllerListener {
        int calls = 0;
        void OnVolumeChanged() override { ++calls; }
    } counter;
    volume.SetListener(&counter);
    FakeController controller;
    // Pushes the three levels to the controller in the order music, microphone, replay (defaults
    // 50, 50, 100), with one listener call each.
    volume.ApplyAll(controller);
    EXPECT_EQ(counter.calls, 3) << "one notice per channel";
    EXPECT_EQ(controller.channels, (std::array<int, 3>{50, 50, 100}));
    // Setting a level both moves the controller's channel and is stored in the settings.
    volume.SetMusicLevel(controller, false, 30);
    EXPECT_EQ(controller.channels[0], 30);
    EXPECT_EQ(settings.Values().musicLevel, 30);
    volume.SetReplayVoice(true);
    EXPECT_TRUE(settings.Values().replayVoice);
    // Three notices from ApplyAll, plus one each for the level and the voice flag, give 5.
    EXPECT_EQ(counter.calls, 5);
}

TEST(KaraokeLanguageTest, LocaleChoosesTheCode) {
    // Matching ignores case, as "ZH_tw" shows. The TW, HK and MO regions give Cht, any other zh
    // gives Chs, and every other locale, C and empty included, gives Enu.
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"zh_TW.UTF-8", L"Cht"}, {"zh_HK", L"Cht"}, {"zh_MO.UTF-8", L"Cht"},
        {"zh_CN.UTF-8", L"Chs"}, {"zh_SG", L"Chs"}, {"zh", L"Chs"},
        {"en_US.UTF-8", L"Enu"}, {"en_GB", L"Enu"}, {"de_DE.UTF-8", L"Enu"},
        {"C", L"Enu"},           {"", L"Enu"},      {"ZH_tw", L"Cht"},
    };
    for (const auto& [locale, code] : cases) {
        EXPECT_EQ(CKaraokeLanguage::CodeForLocale(locale), code) << locale;
    }
}

class LanguageFolder : public ::testing::Test {
  protected:
    void Write(const char* code, const std::string& body) {
        // Language files live under lang, with the code between the fixed name and ".dll"; their
        // content is INI text.
        WriteText(dir_.Path() / "lang" / (std::string("Ondwick") + code + ".dll"), body);
    }
    testing_support::TempDir dir_;
    CKaraokeLanguage language_;
};

TEST_F(LanguageFolder, ReadsTheStringSectionSplitAtTheFirstEquals) {
    // Only the [STRING] section counts, and each value is split at the first '=', so "a=b"
    // survives and Y from another section reads empty.
    Write("Enu",
          "; comment\r\n[STRING]\r\nIDC_STATIC_PLAY=Play\r\nIDS_X=a=b\r\n[OTHER]\r\nY=z\r\n");
    language_.Load(dir_.Folder(), L"Enu");
    EXPECT_EQ(language_.Code(), L"Enu");
    EXPECT_EQ(language_.Text(L"IDC_STATIC_PLAY"), L"Play");
    EXPECT_EQ(language_.Text(L"IDS_X"), L"a=b");
    EXPECT_EQ(language_.Text(L"Y"), L"");
}

TEST_F(LanguageFolder, MissingFileFallsBackToCht) {
    // The Cht text is written as UTF-8 bytes and reads back as wide characters.
    Write("Cht", "[STRING]\nIDC_STATIC_PLAY=\xE6\x92\xAD\xE6\x94\xBE\n");
    // Chs has no file, so Load falls back to Cht and reports that code.
    language_.Load(dir_.Folder(), L"Chs");
    EXPECT_EQ(language_.Code(), L"Cht");
    EXPECT_EQ(language_.Text(L"IDC_STATIC_PLAY"), L"\u64AD\u653E");
}

TEST_F(LanguageFolder, FileWithoutTextsCountsAsMissing) {
    // A file without a [STRING] section is treated as missing, so Load falls back to Cht.
    Write("Enu", "[OTHER]\nA=b\n");
    Write("Cht", "[STRING]\nA=c\n");
    language_.Load(dir_.Folder(), L"Enu");
    EXPECT_EQ(language_.Code(), L"Cht");
}

TEST_F(LanguageFolder, NeitherFileGivesTheMessageAsSpelt) {
    try {
        // No file exists at all, so the thrown message names the Cht fallback path.
        language_.Load(dir_.Folder(), L"Enu");
        FAIL() << "no exception";
    } catch (const CxSkinControlsException& e) {
        EXPECT_EQ(e.Message(),
                  L"Language file " + dir_.Folder() + L"lang/OndwickCht.dll not exsit.");
    }
}

// Checks the program's own language files under BinFolder(): each code must load itself, not the
// fallback, and give non-empty text for every listed key.
TEST(KaraokeLanguageTest, TheProgramsThreeFilesHoldEveryKeyTheWindowUses) {
    for (const wchar_t* code : {L"Enu", L"Chs", L"Cht"}) {
        CKaraokeLanguage language;
        language.Load(BinFolder(), code);
        EXPECT_EQ(language.Code(), code);
        for (const wchar_t* key :
             {L"IDC_STATIC_PLAY", L"IDC_STATIC_STOP", L"IDC_STATIC_BACK", L"IDC_STATIC_PITCH",
              L"IDS_STATIC_LOADING", L"IDS_STATIC_ANALYSIS", L"IDS_NOTIFY_NO_DEVICE"}) {
            EXPECT_FALSE(language.Text(key).empty())
                << platform::ToUtf8(code) << " " << platform::ToUtf8(key);
        }
    }
}

}  // namespace
}  // namespace karaokewin_test
