#pragma once
// The karaoke window's own texts: "lang/Ondwick<code>.dll" beside the
// program, an INI text file (despite its name) whose section "STRING" holds
// key=text lines. The code follows the system locale: Chinese of Taiwan,
// Hong Kong or Macau "Cht", other Chinese "Chs", everything else "Enu".
// A code whose file is missing or unreadable falls back to "Cht".
#include <map>
#include <string>

class CKaraokeLanguage {
  public:
    static constexpr const wchar_t* kBaseName = L"Ondwick";
    static constexpr const wchar_t* kFallbackCode = L"Cht";
    // The most characters of the section that are read.
    static constexpr std::size_t kMaxSectionChars = 80240;

    // "Enu", "Chs" or "Cht" for a POSIX locale name such as "zh_TW.UTF-8".
    static std::wstring CodeForLocale(const std::string& locale);
    // The locale the program runs in: LC_ALL, else LC_MESSAGES, else LANG.
    static std::string SystemLocale();

    // Loads the texts for code from programFolder (ends with '/'); throws
    // CxSkinControlsException "Language file <folder>lang/Ondwick<code>.dll
    // not exsit." when neither it nor the fallback loads.
    void Load(const std::wstring& programFolder, const std::wstring& code);
    // The code whose file was loaded.
    const std::wstring& Code() const { return code_; }
    // The text of key; empty when the file has none.
    std::wstring Text(const std::wstring& key) const;
    bool Empty() const { return texts_.empty(); }

  private:
    bool LoadFile(const std::wstring& path);
    std::map<std::wstring, std::wstring> texts_;
    std::wstring code_;
};

// The texts of the process (the window and the result views share them);
// loaded by the first window, deleted at subsystem shut-down.
CKaraokeLanguage& GetKaraokeLanguage();
void DeleteKaraokeLanguage();
