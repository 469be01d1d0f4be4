/*
 * Resolves language keys and picture paths for elements, reporting keys that have no text.
 */
#include "ui/cml/CCmlContext.h"

#include "ui/cml/CmlValues.h"
#include "ui/controls/IxSkinLanguage.h"

bool CCmlContext::IsLanguageKey(const std::wstring& value) {
    // rfind with a start of 0 only matches at the front, so this tests for a prefix.
    return value.rfind(kLanguagePrefix, 0) == 0;
}

std::wstring CCmlContext::Translate(const std::wstring& value, const std::wstring& element,
                                    const std::wstring& attribute) {
    if (!IsLanguageKey(value)) {
        return value;
    }
    std::wstring text;
    // An empty text counts as missing, so the key itself is shown and reported.
    if (language_ && language_->Lookup(value, text) && !text.empty()) {
        return text;
    }
    diagnostics_.Report(CCmlDiagnostics::Kind::MissingKey, element, attribute, value);
    return value;
}

std::wstring CCmlContext::ImagePath(const std::wstring& value) const {
    return cml::ResolveImagePath(skinFolder_, value);
}
