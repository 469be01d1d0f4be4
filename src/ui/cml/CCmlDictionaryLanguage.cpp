/*
 * Adapts the language dictionary to the skin-language lookup, treating an empty text as a missing
 * key.
 */
#include "ui/cml/CCmlDictionaryLanguage.h"

#include "app/startup/CLanguageDictionary.h"

bool CCmlDictionaryLanguage::Lookup(const std::wstring& key, std::wstring& text) {
    text = dictionary_.Lookup(key);
    return !text.empty();
}
