#pragma once
// The language dictionary as the controls see it: the current language's
// text for a key. The program installs its dictionary at start-up.
#include <string>

class IxSkinLanguage {
  public:
    virtual ~IxSkinLanguage() = default;
    // False when the key has no text in the current language.
    virtual bool Lookup(const std::wstring& key, std::wstring& text) = 0;
};
