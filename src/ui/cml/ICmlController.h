#pragma once
// The single entry point of the markup layer: builds markup documents into
// windows and as new content under a parent.
#include <string>

#include "platform/ui/UiTypes.h"

class ICmlObject;
class IxSkinObject;

class ICmlController {
  public:
    // Builds the document as new content under parent, placed in rect
    // (parent's coordinates); the control of the document's root element,
    // or null. The element tree is released before returning.
    virtual IxSkinObject* LoadContent(const std::wstring& path, ICmlObject* parent,
                                      const platform::Rect& rect) = 0;
    // Builds the document into an existing window; true when it was built.
    virtual bool LoadWindow(const std::wstring& path, IxSkinObject* target,
                            const platform::Rect* rect) = 0;
    // Destroys the controller (nothing for null).
    virtual void Release() = 0;
    virtual ~ICmlController() = default;
};
