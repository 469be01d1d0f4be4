#pragma once
// What the markup layer, the window shell and the page handlers use of a
// skinned dialog.
#include <string>

class IxSkinDialogHandler;

class IxSkinDialog {
  public:
    virtual ~IxSkinDialog() = default;
    virtual void SetTransparency(int percent, bool redraw) = 0;
    virtual int GetTransparency() = 0;
    virtual void SetTitle(const std::wstring& title) = 0;
    // While input is blocked, mouse input to the dialog is discarded.
    virtual void BlockInput(bool blocked) = 0;
    virtual bool IsInputBlocked() = 0;
    virtual void ShowDialog(bool show) = 0;
    // Ends a modal run (or closes a modeless dialog) with result.
    virtual void EndDialog(int result) = 0;
    virtual void SetName(const std::wstring& name) = 0;
    virtual std::wstring GetName() = 0;
    virtual IxSkinDialogHandler* GetPageHandler() = 0;
    virtual void SetAutoHidden(bool autoHidden) = 0;
    virtual void SetOwnerData(void* data) = 0;
};
