#pragma once
// A page handler: it receives the events of its page's controls (it is
// every control listener of the skin toolkit) and fills them with data.
// The operations used across the program; the base gives each a default.
#include <string>

#include "platform/ui/UiTypes.h"
#include "ui/controls/IxSkinButtonListener.h"
#include "ui/controls/IxSkinComboBoxListener.h"
#include "ui/controls/IxSkinListBoxListener.h"
#include "ui/controls/IxSkinMenuListener.h"
#include "ui/controls/IxSkinPanelListener.h"
#include "ui/controls/IxSkinScrollbarListener.h"
#include "ui/controls/IxSkinSliderListener.h"
#include "ui/controls/IxSkinTabListener.h"
#include "ui/controls/IxSkinTextBoxListener.h"

class IxSkinObject;
class CLayerDialog;

// The listener interfaces of the list controls with rows of controls join
// the bases as those controls land.
class IHandler : public IxSkinPanelListener,
                 public IxSkinButtonListener,
                 public IxSkinComboBoxListener,
                 public IxSkinListBoxListener,
                 public IxSkinTextBoxListener,
                 public IxSkinMenuListener,
                 public IxSkinSliderListener,
                 public IxSkinTabListener,
                 public IxSkinScrollbarListener {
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

    // ---- a page's life in a navigation area ----
    // Whether the page stays in the page cache when another page is shown.
    virtual bool KeepAlive() = 0;
    // The page was hidden into the cache, came back from it, or is about to
    // be destroyed.
    virtual void OnHide() = 0;
    virtual void OnShow() = 0;
    virtual void OnClose() = 0;
    // The page became current and may start loading its content. Runs from
    // the loop after the navigation has returned, never inside it.
    virtual void OnActivate() = 0;
    // The page is to show the results of a search for key.
    virtual void SetSearchKey(const std::wstring& key) = 0;
    // Navigates to page and gives its handler key before it is activated,
    // whether the page is loaded, comes from the cache or is already shown.
    virtual void NavigateWithSearch(const std::wstring& page, const std::wstring& key) = 0;
};
