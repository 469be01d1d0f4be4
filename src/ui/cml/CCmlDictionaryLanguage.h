#pragma once
// The program's language dictionary as the controls and the markup layer
// ask it: the text of a key in the loaded culture.
#include "ui/controls/IxSkinLanguage.h"

class CLanguageDictionary;

class CCmlDictionaryLanguage : public IxSkinLanguage {
  public:
    explicit CCmlDictionaryLanguage(const CLanguageDictionary& dictionary)
        : dictionary_(dictionary) {}
    // False when the key has no text (or an empty one).
    bool Lookup(const std::wstring& key, std::wstring& text) override;

  private:
    const CLanguageDictionary& dictionary_;
};
