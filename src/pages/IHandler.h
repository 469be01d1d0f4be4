#pragma once
// A page handler: it receives the events of its page's controls (it is
// every control listener of the skin toolkit) and fills them with data.
// The operations used across the program; the base gives each a default.
#include <string>

#include "platform/ui/UiTypes.h"
#include "ui/controls/IxSkinButtonListener.h"

class IxSkinObject;
class CLayerDialog;

// The listener interfaces of the panel, combo box, list box, text box,
// menu, slider, tab, lists and scroll bar join the bases as their
// controls land.
class IHandler : public IxSkinButtonListener {
  public:
    ~IHandler() override = default;
    virtual std::wstring GetName() = 0;
    // The handler's document is built (once per build).
    virtual void OnLoaded() = 0;
    virtual void Attach(IxSkinObject* root) = 0;
    virtual bool EmbedPage(const std::wstring& name, const platform::Rect& rect, bool visible) = 0;
    virtual void Refresh() = 0;
    virtual IHandler* FindChildPage(const std::wstring& name) = 0;
    virtual void ShowNetworkError(int resultCode) = 0;
    virtual void Broadcast(int code) = 0;
    virtual void Navigate(const std::wstring& page, bool reload) = 0;
    virtual void Search() = 0;
    virtual std::wstring GetDefaultPage() = 0;
    virtual void OnPageShown() = 0;
    virtual CLayerDialog* GetWindow() = 0;
    virtual void HideException() = 0;
};
