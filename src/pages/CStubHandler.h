#pragma once
// An inert page handler for building documents outside the program (skin
// tools): it answers to a handler name, reacts to no event, and places an
// embedded page by building its document into the rectangle, so that what
// a window shows can be looked at without the program around it.
#include <string>

#include "pages/CDynamicObject.h"

class CCmlController;

class CStubHandler : public CDynamicObject {
  public:
    CStubHandler(std::wstring name, CCmlController& controller);

    bool EmbedPage(const std::wstring& name, const platform::Rect& rect, bool visible) override;
    const std::wstring& Name() const { return name_; }

    // Registers a stub under every handler name not registered yet.
    static void RegisterStubs(CCmlController& controller);

  private:
    std::wstring name_;
    CCmlController& controller_;
};
