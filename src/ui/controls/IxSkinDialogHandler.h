#pragma once
// The page handler attached to a skinned dialog, as the dialog sees it.
class CxSkinDialog;

class IxSkinDialogHandler {
  public:
    virtual ~IxSkinDialogHandler() = default;
    // The dialog's markup has been built.
    virtual void OnLoaded(CxSkinDialog& dialog) = 0;
    // The dialog's window is going away; its elements still exist.
    virtual void OnWindowDestroyed(CxSkinDialog& dialog) = 0;
};
