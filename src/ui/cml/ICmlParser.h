#pragma once
// Walks a markup document, applies the styles of the loaded dictionaries
// and drives its listener.
#include <string>

#include "platform/ui/UiTypes.h"

class ICmlObject;

class ICmlParser {
  public:
    // Without a rectangle the document is built into object itself; with
    // one, its root becomes a new element under object, placed in rect.
    // The root object, or null when nothing was built.
    virtual ICmlObject* Parse(const std::wstring& path, ICmlObject* object,
                              const platform::Rect* rect) = 0;
    // Loads the merged-dictionary list and every dictionary it names; false
    // when the list cannot be read.
    virtual bool LoadDictionary(const std::wstring& path) = 0;
    // Releases every dictionary and the parser.
    virtual void Release() = 0;
    // The folder relative dictionary sources are found in (ends with '/').
    virtual void SetBasePath(const std::wstring& path) = 0;

  protected:
    virtual ~ICmlParser() = default;
};
