#pragma once
// What every element object of a build shares: the skin folder pictures are
// resolved against, the language for "ml_" texts, the handler registry and
// the findings of the build.
#include <string>

#include "ui/cml/CCmlDiagnostics.h"

class IxSkinLanguage;
class ICmlHandlerFactory;
class ICmlController;

class CCmlContext {
  public:
    static constexpr const wchar_t* kLanguagePrefix = L"ml_";

    // skinFolder ends with '/'.
    void SetSkinFolder(const std::wstring& folder) { skinFolder_ = folder; }
    const std::wstring& SkinFolder() const { return skinFolder_; }
    void SetLanguage(IxSkinLanguage* language) { language_ = language; }
    void SetHandlers(ICmlHandlerFactory* handlers) { handlers_ = handlers; }
    ICmlHandlerFactory* Handlers() const { return handlers_; }
    void SetController(ICmlController* controller) { controller_ = controller; }
    ICmlController* Controller() const { return controller_; }
    CCmlDiagnostics& Diagnostics() { return diagnostics_; }

    // A value beginning with "ml_" becomes its text in the language; a key
    // without text (or without a language) stays as it is, reported once
    // per use on behalf of element's attribute.
    std::wstring Translate(const std::wstring& value, const std::wstring& element,
                           const std::wstring& attribute);
    static bool IsLanguageKey(const std::wstring& value);
    // The resolved path of a picture value.
    std::wstring ImagePath(const std::wstring& value) const;

  private:
    std::wstring skinFolder_;
    IxSkinLanguage* language_ = nullptr;
    ICmlHandlerFactory* handlers_ = nullptr;
    ICmlController* controller_ = nullptr;
    CCmlDiagnostics diagnostics_;
};
