#pragma once
// The object a CDynamicClass makes: a page handler as the markup layer
// sees it. It keeps the root control it was attached to, and gives the
// content-loaded notification exactly once per built document, whichever
// of the markup layer and the dialog reports the build first.
#include "ui/cml/IEventListener.h"

class CDynamicObject : public IEventListener {
  public:
    ~CDynamicObject() override = default;

    // ---- IEventListener ----
    void Attach(IxSkinObject* root) override;
    void NotifyLoaded() override { GiveLoaded(); }
    bool EmbedPage(const std::wstring&, const platform::Rect&, bool) override { return false; }
    // ---- IxSkinDialogHandler ----
    void OnLoaded(CxSkinDialog&) override { GiveLoaded(); }
    void OnWindowDestroyed(CxSkinDialog&) override { OnWindowGoing(); }

    IxSkinObject* Root() const { return root_; }
    // How many built documents the handler was told about.
    int LoadedCount() const { return loadedCount_; }

  protected:
    // The handler's work once its document is built.
    virtual void OnContentLoaded() {}
    // Its window is going away; the elements still exist.
    virtual void OnWindowGoing() {}

  private:
    void GiveLoaded();

    IxSkinObject* root_ = nullptr;
    bool loadedOwed_ = false;
    int loadedCount_ = 0;
};
