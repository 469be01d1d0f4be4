#pragma once
// The base of every page handler. It places embedded pages, keeps the
// handler's navigation area ("FrameContent") with its page cache, forwards
// refreshes and notifications to its child pages, shows the network error
// messages and runs the global search. Every control of the handler's own
// document reports to it.
//
// Navigation never opens a window itself: a page that becomes current is
// activated (and may then open the waiting dialog) from the loop after the
// navigation has returned and released the handler lock. A page that is
// destroyed leaves the page cache with it.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/DownloadManagerListener.h"
#include "pages/CDynamicObject.h"
#include "pages/CTextBoxMenu.h"
#include "pages/IHandler.h"

class CLayerWnd;
class CWaitingWorker;
class CxSkinPanel;
class IHandlerEnvironment;

class CBaseHandler : public IHandler, public CDynamicObject, public IDownloadManagerListener {
  public:
    static constexpr const wchar_t* kFrameContent = L"FrameContent";
    static constexpr const wchar_t* kSearchBox = L"InputKey";
    static constexpr const wchar_t* kSearchPage = L"SingerSongList";
    static constexpr const wchar_t* kExceptionPanel = L"PanelException";
    // Where page handlers place their message boxes: offsets from the main
    // window's top-left.
    static constexpr int kMessageOffsetX = 360;
    static constexpr int kMessageOffsetY = 185;
    static constexpr int kListWaitMs = 200000;
    // Message-box style of a title with a text, and of one message.
    static constexpr int kStyleTitleAndText = 1;
    static constexpr int kStyleMessage = 3;
    // Message-box type of an error with a close button.
    static constexpr int kTypeError = 16;

    explicit CBaseHandler(std::wstring name = {});
    ~CBaseHandler() override;
    CBaseHandler(const CBaseHandler&) = delete;
    CBaseHandler& operator=(const CBaseHandler&) = delete;

    // The program's environment, installed once at start-up.
    static void SetEnvironment(IHandlerEnvironment* environment);
    static IHandlerEnvironment* Environment();

    // ---- IHandler ----
    std::wstring GetName() override { return name_; }
    using CDynamicObject::OnLoaded;
    // Refreshes the child pages and redraws.
    void OnLoaded() override;
    void Attach(IxSkinObject* root) override { CDynamicObject::Attach(root); }
    bool EmbedPage(const std::wstring& name, const platform::Rect& rect, bool visible) override;
    void Refresh() override;
    IHandler* FindChildPage(const std::wstring& name) override;
    void ShowNetworkError(int resultCode) override;
    void Broadcast(int code) override;
    void Navigate(const std::wstring& page, bool reload) override;
    void NavigateWithSearch(const std::wstring& page, const std::wstring& key) override;
    void Search() override;
    std::wstring GetDefaultPage() override { return {}; }
    void OnPageShown() override {}
    CLayerDialog* GetWindow() override;
    void HideException() override;
    bool KeepAlive() override { return false; }
    void OnHide() override {}
    void OnShow() override {}
    void OnClose() override {}
    void OnActivate() override {}
    void SetSearchKey(const std::wstring&) override {}

    // ---- control listeners: nothing by default ----
    void OnPanelScroll(const std::wstring&, int, int) override {}
    void OnClick(const std::wstring&) override {}
    void OnRightClick(const std::wstring&) override {}
    void OnDoubleClick(const std::wstring&) override {}
    void OnComboSelChange(const std::wstring&, int) override {}
    void OnComboCloseUp(const std::wstring&) override {}
    void OnComboEnter(const std::wstring&, const std::wstring&) override {}
    void OnComboEditChanged(const std::wstring&) override {}
    void OnSelChanged(const std::wstring&, int) override {}
    void OnHighlight(const std::wstring&, int) override {}
    // Enter in the search box runs the search.
    void OnEnter(const std::wstring& name, const std::wstring& text) override;
    // A text box's context menu.
    void OnContextMenu(const std::wstring& name) override;
    void OnTextChanged(const std::wstring&) override {}
    void OnFocusLost(const std::wstring&, const std::wstring&) override {}
    void OnMenuCommand(const std::wstring&, int) override {}
    void OnMenuSelect(const std::wstring&, int, const std::wstring&) override {}
    void OnPosChanged(const std::wstring&, double, int) override {}
    int CanChange(const std::wstring&, int) override { return 1; }
    void OnSelect(const std::wstring&, int) override {}
    void OnScrollPosChanged(const std::wstring&, int, int) override {}
    int CanScrollChange(const std::wstring&, int) override { return 1; }

    // Makes this handler the listener of every control under subtree that
    // has none, leaving out pages with handlers of their own and the parts
    // of composite controls (they report to their control).
    void ConnectControls(CLayerWnd& subtree);

    // ---- state ----
    const std::wstring& CurrentPageName() const { return currentName_; }
    // The page "BtnBack" returns to.
    const std::wstring& PreviousPage() const { return previousPage_; }
    void SetPreviousPage(const std::wstring& page) { previousPage_ = page; }
    // The page shown in the navigation area, or null.
    CLayerWnd* CurrentPage() const;
    // The navigation area, or null before "FrameContent" was placed.
    CLayerWnd* ContentArea() const;
    const platform::Rect& ContentRect() const { return contentRect_; }
    std::vector<std::wstring> CachedPageNames() const;
    // The handler of a page element (its document's handler), or null.
    static IHandler* HandlerOfPage(CLayerWnd* page);
    // The first element named name in subtree (depth first), or null.
    static CLayerWnd* FindElementIn(CLayerWnd& subtree, const std::wstring& name);

  protected:
    void OnContentLoaded() override;
    // The element of the handler's root control, or null.
    CLayerWnd* RootElement() const;
    // The first control named name under the root (depth first), or null.
    template <class Control>
    Control* FindControl(const std::wstring& name) const {
        return dynamic_cast<Control*>(FindElement(name));
    }
    CLayerWnd* FindElement(const std::wstring& name) const;
    // Expires when the handler goes: a caller that ran a nested loop (a
    // modal dialog) checks it before touching the handler again.
    std::weak_ptr<int> AliveToken() const { return alive_; }
    std::wstring LookUpText(const std::wstring& key) const;
    // The message box at the handler's message offsets from the main window.
    int ShowMessage(int style, const std::wstring& text1, const std::optional<std::wstring>& text2,
                    int type);
    // The waiting dialog over the main window while job runs (1 when it
    // returned true, 2 otherwise). The program may have begun to end while
    // the dialog was open: callers check Exiting() before going on.
    int RunWithWaitingDialog(const std::function<bool(CWaitingWorker&)>& job, void* context,
                             const std::wstring& prompt, bool alternateBackground,
                             const platform::Rect& rect);
    static bool Exiting();
    // The page that the next navigation makes current is not activated.
    void SuppressNextActivation() { suppressActivation_ = true; }

    std::recursive_mutex lock_;
    std::wstring cacheName_;
    int listWaitMs_ = kListWaitMs;
    std::wstring previousPage_;
    int messageX_ = kMessageOffsetX;
    int messageY_ = kMessageOffsetY;
    int resultCode_ = 0;

  private:
    struct Page {
        std::wstring name;
        CLayerWnd* element;
    };

    bool Holds(const CLayerWnd* page) const;
    // Forgets cache entries whose elements are no longer in the area.
    void ForgetStalePages();
    void TakeOutCurrent(bool reload);
    void RemoveFromCache(const CLayerWnd* page);
    CLayerWnd* FindCached(const std::wstring& name) const;
    CLayerWnd* LoadPage(const std::wstring& name);
    // Gives the page the pending search key when it is the search's target.
    void GiveSearchKey(const std::wstring& page, CLayerWnd* element);
    void PostActivation();
    // Handlers of the current, cached and embedded pages.
    std::vector<IHandler*> ChildHandlers();
    void ConnectTree(CLayerWnd& element, bool isRoot);
    void Redraw(CLayerWnd* element);

    std::wstring name_;
    std::vector<Page> cache_;
    CLayerWnd* current_ = nullptr;
    std::wstring currentName_;
    platform::Rect contentRect_{};
    CxSkinPanel* content_ = nullptr;
    std::vector<Page> embedded_;
    std::optional<std::pair<std::wstring, std::wstring>> pendingSearch_;
    CTextBoxMenu textBoxMenu_;
    bool suppressActivation_ = false;
    unsigned navigation_ = 0;
    // Tasks posted to the loop hold a weak reference: they do nothing once
    // the handler is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
