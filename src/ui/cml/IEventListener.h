#pragma once
// A page handler as the markup layer talks to it: the handler a document
// names gets its root control, hears once that the document is built, and
// places embedded pages. It is also the page handler of a skinned dialog.
#include <string>

#include "platform/ui/UiTypes.h"
#include "ui/controls/IxSkinDialogHandler.h"

class IxSkinObject;

class IEventListener : public IxSkinDialogHandler {
  public:
    // The root control of the document that named the handler. Each call
    // starts a new build: its content-loaded notification is owed once.
    virtual void Attach(IxSkinObject* root) = 0;
    // The document is built. Runs the handler's OnLoaded when it is owed
    // and not yet given; the dialog's own notification of the same build
    // (IxSkinDialogHandler::OnLoaded) finds it given and does nothing.
    virtual void NotifyLoaded() = 0;
    // Places the page name in rect (the parent's coordinates); false when
    // nothing was placed.
    virtual bool EmbedPage(const std::wstring& name, const platform::Rect& rect, bool visible) = 0;
};
