/*
 * Holds the behaviour every page handler shares: finding elements in its tree, wiring controls to
 * the handler, embedding pages, and switching a "FrameContent" panel between pages. Every stored
 * element pointer (content_, current_, cache entries, embedded entries) is checked against the
 * live tree before use, through ContentArea, Holds or Contains, so pages removed elsewhere are
 * simply forgotten. Navigate changes the page state under lock_ and bumps navigation_. Activation
 * of the new page is posted to the environment's loop and is skipped if a later navigation, the
 * handler's destruction or the program's exit came first.
 */
#include "pages/CBaseHandler.h"

#include <algorithm>

#include "catalogue/ResultMessageKeys.h"
#include "pages/IHandlerEnvironment.h"
#include "ui/cml/CCmlHandlerHolder.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinComboBox.h"
#include "ui/controls/CxSkinListBox.h"
#include "ui/controls/CxSkinObject.h"
#include "ui/controls/CxSkinPanel.h"
#include "ui/controls/CxSkinScrollbar.h"
#include "ui/controls/CxSkinSlider.h"
#include "ui/controls/CxSkinTab.h"
#include "ui/controls/CxSkinTextBox.h"

namespace {

// One pointer in a function-local static, shared by every handler. SetEnvironment overwrites it,
// and each helper reads it on every call, so helpers return their null results while none is
// installed.
IHandlerEnvironment*& EnvironmentSlot() {
    static IHandlerEnvironment* environment = nullptr;
    return environment;
}

// Returns null for objects that are not CxSkinObject, and for null input, since dynamic_cast of
// null yields null.
CLayerWnd* ElementOf(IxSkinObject* object) {
    auto* skin = dynamic_cast<CxSkinObject*>(object);
    return skin ? skin->Element() : nullptr;
}

// Searches depth-first, pre-order: the element is tested before its children, so among same-named
// elements the one earlier in the tree wins.
CLayerWnd* FindNamed(CLayerWnd& element, const std::wstring& name) {
    if (element.GetWindowName() == name) {
        return &element;
    }
    for (CLayerWnd* child : element.Children()) {
        if (CLayerWnd* found = FindNamed(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

CBaseHandler::CBaseHandler(std::wstring name) : name_(std::move(name)) {}

// The pages are elements of the window's tree and go with it; the handler
// only forgets them.
CBaseHandler::~CBaseHandler() = default;

void CBaseHandler::SetEnvironment(IHandlerEnvironment* environment) {
    EnvironmentSlot() = environment;
}

IHandlerEnvironment* CBaseHandler::Environment() {
    return EnvironmentSlot();
}

// ---- state ----

CLayerWnd* CBaseHandler::RootElement() const {
    return ElementOf(Root());
}

CLayerWnd* CBaseHandler::ContentArea() const {
    CLayerWnd* root = RootElement();
    // content_ counts only while the root still contains it, so a panel taken out of the tree is
    // never used even though the pointer remains.
    return content_ && root && root->Contains(content_) ? content_ : nullptr;
}

bool CBaseHandler::Holds(const CLayerWnd* page) const {
    const CLayerWnd* area = ContentArea();
    // The area itself is not a page; only elements strictly inside it count. A null page or a
    // missing area gives false.
    return page && area && page != area && area->Contains(page);
}

CLayerWnd* CBaseHandler::CurrentPage() const {
    // current_ may point at an element that has left the tree, so it is reported only while it is
    // still held.
    return Holds(current_) ? current_ : nullptr;
}

std::vector<std::wstring> CBaseHandler::CachedPageNames() const {
    std::vector<std::wstring> names;
    for (const Page& page : cache_) {
        if (Holds(page.element)) {
            names.push_back(page.name);
        }
    }
    return names;
}

IHandler* CBaseHandler::HandlerOfPage(CLayerWnd* page) {
    return page ? dynamic_cast<IHandler*>(CCmlHandlerHolder::Find(*page)) : nullptr;
}

CLayerWnd* CBaseHandler::FindElementIn(CLayerWnd& subtree, const std::wstring& name) {
    // An empty name never matches, even if some element's window name is empty.
    return name.empty() ? nullptr : FindNamed(subtree, name);
}

CLayerWnd* CBaseHandler::FindElement(const std::wstring& name) const {
    CLayerWnd* root = RootElement();
    return root && !name.empty() ? FindNamed(*root, name) : nullptr;
}

CLayerDialog* CBaseHandler::GetWindow() {
    CLayerWnd* root = RootElement();
    return root ? root->Host() : nullptr;
}

std::wstring CBaseHandler::LookUpText(const std::wstring& key) const {
    IHandlerEnvironment* environment = Environment();
    return environment ? environment->LookUpText(key) : std::wstring();
}

int CBaseHandler::ShowMessage(int style, const std::wstring& text1,
                              const std::optional<std::wstring>& text2, int type) {
    IHandlerEnvironment* environment = Environment();
    if (!environment) {
        return 2;
    }
    return environment->ShowMessageBox(GetWindow(), style, text1, text2, type, messageX_,
                                       messageY_);
}

int CBaseHandler::RunWithWaitingDialog(const std::function<bool(CWaitingWorker&)>& job,
                                       void* context, const std::wstring& prompt,
                                       bool alternateBackground, const platform::Rect& rect) {
    IHandlerEnvironment* environment = Environment();
    if (!environment || environment->Exiting()) {
        // Without an environment, or once the program is ending, nothing runs and the cancel
        // result is returned.
        return CWaitingWorker::kResultCancel;
    }
    return environment->RunWithWaitingDialog(job, context, prompt, alternateBackground, rect);
}

bool CBaseHandler::Exiting() {
    IHandlerEnvironment* environment = Environment();
    return environment && environment->Exiting();
}

// ---- the document ----

void CBaseHandler::OnContentLoaded() {
    if (CLayerWnd* root = RootElement()) {
        // Controls are wired first, so events raised while a derived OnLoaded sets them up already
        // reach this handler.
        ConnectControls(*root);
    }
    OnLoaded();
}

void CBaseHandler::OnLoaded() {
    Refresh();
}

void CBaseHandler::ConnectControls(CLayerWnd& subtree) {
    ConnectTree(subtree, true);
}

void CBaseHandler::ConnectTree(CLayerWnd& element, bool isRoot) {
    // A page with a handler of its own connects its controls itself.
    if (!isRoot && CCmlHandlerHolder::Find(element)) {
        return;
    }
    if (auto* button = dynamic_cast<CxSkinButton2*>(&element)) {
        // A button that already reports elsewhere keeps its listener; text boxes and sliders below
        // are always taken over.
        if (!button->Listener()) {
            button->SetListener(this);
        }
    } else if (auto* box = dynamic_cast<CxSkinTextBox*>(&element)) {
        box->SetListener(this);
    } else if (auto* slider = dynamic_cast<CxSkinSlider*>(&element)) {
        slider->SetListener(this);
    } else if (auto* combo = dynamic_cast<CxSkinComboBox*>(&element)) {
        // Its button, edit area and list report to the combo box.
        combo->SetListener(this);
        return;
    } else if (auto* list = dynamic_cast<CxSkinListBox*>(&element)) {
        // Its rows and scroll bar report to the list.
        list->SetListener(this);
        return;
    } else if (dynamic_cast<CxSkinScrollbar*>(&element)) {
        // Scroll bars belong to the panel or list that made them.
        return;
    }
    // Tabs and panels get the listener, and their children are still walked below.
    if (auto* tab = dynamic_cast<CxSkinTab*>(&element)) {
        tab->SetListener(static_cast<IxSkinTabListener*>(this));
    }
    if (auto* panel = dynamic_cast<CxSkinPanel*>(&element)) {
        panel->SetListener(static_cast<IxSkinPanelListener*>(this));
    }
    // The loop runs over a copy of the child list, so it does not step through the element's own
    // list while children are being connected.
    for (CLayerWnd* child : std::vector<CLayerWnd*>(element.Children())) {
        ConnectTree(*child, false);
    }
}

bool CBaseHandler::EmbedPage(const std::wstring& name, const platform::Rect& rect, bool visible) {
    CLayerWnd* root = RootElement();
    IHandlerEnvironment* environment = Environment();
    if (!root || name.empty()) {
        return false;
    }
    // The navigation area is created only once; a repeat request while it is in the tree succeeds
    // without any change.
    if (name == kFrameContent) {
        if (ContentArea()) {
            return true;
        }
        auto* area = new CxSkinPanel();
        area->SetName(kFrameContent);
        if (!area->CxSkinCtrl::Create(rect, root, 0)) {
            // A panel that failed to create is freed here, because it never joined the tree that
            // would own it.
            delete area;
            return false;
        }
        area->SetListener(static_cast<IxSkinPanelListener*>(this));
        content_ = area;
        contentRect_ = rect;
        // The base GetDefaultPage is empty and Navigate ignores an empty name, so the area starts
        // blank unless a derived handler names a page.
        Navigate(GetDefaultPage(), false);
        return true;
    }
    if (!environment || !Root()) {
        return false;
    }
    CLayerWnd* page = ElementOf(environment->LoadPage(name, *Root(), rect));
    // The loaded element must lie in the root's tree; a page that is missing or placed elsewhere
    // is not recorded.
    if (!page || !root->Contains(page)) {
        return false;
    }
    page->SetVisible(visible);
    // Recorded so that ChildHandlers and FindChildPage reach it; entries that leave the tree are
    // pruned in ChildHandlers.
    embedded_.push_back({name, page});
    return true;
}

// ---- navigation ----

void CBaseHandler::Navigate(const std::wstring& page, bool reload) {
    if (page.empty() || !ContentArea()) {
        return;
    }
    // Asking again for the page already shown neither reloads nor re-activates it; it only takes a
    // pending search key and refreshes.
    if (page == currentName_ && !reload && CurrentPage()) {
        GiveSearchKey(page, current_);
        if (IHandler* handler = HandlerOfPage(current_)) {
            handler->Refresh();
        }
        return;
    }
    bool activate = false;
    {
        std::lock_guard<std::recursive_mutex> lock(lock_);
        // Each navigation gets a new number, so an activation posted earlier finds a different
        // value and does nothing. For example, a task posted at 4 that runs after navigation_
        // became 5 returns at once.
        ++navigation_;
        ForgetStalePages();
        TakeOutCurrent(reload);
        // A cached page is shown again with OnShow; otherwise the page is loaded fresh. If both
        // fail, current_ stays null because TakeOutCurrent already cleared it.
        if (CLayerWnd* cached = FindCached(page)) {
            if (IHandler* handler = HandlerOfPage(cached)) {
                handler->OnShow();
            }
            cached->SetVisible(true);
            current_ = cached;
            currentName_ = page;
        } else if (CLayerWnd* loaded = LoadPage(page)) {
            current_ = loaded;
            currentName_ = page;
        }
        // A page that failed to load leaves the area hidden; the next page
        // that loads shows it again.
        if (CLayerWnd* area = ContentArea()) {
            area->SetVisible(CurrentPage() != nullptr);
        }
        if (CurrentPage()) {
            GiveSearchKey(page, current_);
            activate = !suppressActivation_;
        }
        // Suppression covers exactly one navigation: it is cleared whether or not a page was
        // shown.
        suppressActivation_ = false;
    }
    // These run after the lock is released, and activation is only posted, never run from here.
    OnPageShown();
    Redraw(ContentArea());
    if (activate) {
        PostActivation();
    }
}

void CBaseHandler::NavigateWithSearch(const std::wstring& page, const std::wstring& key) {
    // Set before Navigate, so that GiveSearchKey inside it finds the key for this page.
    pendingSearch_ = std::make_pair(page, key);
    Navigate(page, false);
    // A page that could not be shown does not take the key later.
    pendingSearch_.reset();
}

void CBaseHandler::GiveSearchKey(const std::wstring& page, CLayerWnd* element) {
    if (!pendingSearch_ || pendingSearch_->first != page) {
        return;
    }
    // The key is copied first because reset destroys the pair that holds it; each key is handed
    // out at most once.
    const std::wstring key = pendingSearch_->second;
    pendingSearch_.reset();
    if (IHandler* handler = HandlerOfPage(element)) {
        handler->SetSearchKey(key);
    }
}

void CBaseHandler::ForgetStalePages() {
    // Stale entries and a stale current_ are dropped, so neither can be hidden, cached or
    // destroyed again later.
    std::erase_if(cache_, [this](const Page& page) { return !Holds(page.element); });
    if (current_ && !Holds(current_)) {
        current_ = nullptr;
        currentName_.clear();
    }
}

void CBaseHandler::TakeOutCurrent(bool reload) {
    if (!current_) {
        return;
    }
    CLayerWnd* page = current_;
    const std::wstring name = currentName_;
    // current_ is cleared before the handler is told, so the old page is never current during
    // OnHide or OnClose.
    current_ = nullptr;
    currentName_.clear();
    IHandler* handler = HandlerOfPage(page);
    // A page is kept only when its handler asks for it and this is not a reload; a reload always
    // destroys it.
    if (handler && handler->KeepAlive() && !reload) {
        if (!FindCached(name)) {
            cache_.push_back({name, page});
        }
        page->SetVisible(false);
        handler->OnHide();
        return;
    }
    // A destroyed page must never be found in the cache again.
    RemoveFromCache(page);
    if (handler) {
        // OnClose runs while the element still exists; DestroyElement follows it.
        handler->OnClose();
    }
    CLayerWnd::DestroyElement(page);
}

void CBaseHandler::RemoveFromCache(const CLayerWnd* page) {
    std::erase_if(cache_, [page](const Page& entry) { return entry.element == page; });
}

CLayerWnd* CBaseHandler::FindCached(const std::wstring& name) const {
    for (const Page& page : cache_) {
        if (page.name == name && Holds(page.element)) {
            return page.element;
        }
    }
    return nullptr;
}

CLayerWnd* CBaseHandler::LoadPage(const std::wstring& name) {
    IHandlerEnvironment* environment = Environment();
    if (!environment || !content_) {
        return nullptr;
    }
    // The page is placed at the content panel's origin with the panel's width and height, because
    // its position is relative to the panel. A 600 by 400 area gives a page from 0,0 of that size.
    const platform::Rect area{0, 0, contentRect_.Width(), contentRect_.Height()};
    CLayerWnd* page = ElementOf(environment->LoadPage(name, *content_, area));
    // A page that did not end up inside the area counts as not loaded.
    return Holds(page) ? page : nullptr;
}

void CBaseHandler::PostActivation() {
    IHandlerEnvironment* environment = Environment();
    if (!environment) {
        return;
    }
    const std::weak_ptr<int> alive = alive_;
    const unsigned navigation = navigation_;
    environment->PostTask([this, alive, navigation] {
        // Only the page of the latest navigation, while the handler lives and
        // the program is not ending.
        IHandlerEnvironment* current = Environment();
        if (alive.expired() || navigation != navigation_ || !current || current->Exiting()) {
            return;
        }
        // CurrentPage is read when the task runs, not when it was posted.
        if (IHandler* handler = HandlerOfPage(CurrentPage())) {
            handler->OnActivate();
        }
    });
}

void CBaseHandler::Redraw(CLayerWnd* element) {
    if (auto* control = dynamic_cast<CxSkinCtrl*>(element)) {
        control->Invalidate(false);
    } else if (element) {
        element->InvalidateRect(nullptr);
    }
}

// ---- child pages ----

std::vector<IHandler*> CBaseHandler::ChildHandlers() {
    // Collects handlers in this order: current page, cached pages, embedded pages. A handler
    // reached through several pages is listed once.
    std::vector<IHandler*> handlers;
    auto add = [&handlers](CLayerWnd* page) {
        IHandler* handler = HandlerOfPage(page);
        if (handler && std::find(handlers.begin(), handlers.end(), handler) == handlers.end()) {
            handlers.push_back(handler);
        }
    };
    add(CurrentPage());
    for (const Page& page : cache_) {
        if (Holds(page.element)) {
            add(page.element);
        }
    }
    CLayerWnd* root = RootElement();
    // As a side effect, embedded entries no longer under the root are pruned here on every call.
    std::erase_if(embedded_,
                  [root](const Page& page) { return !root || !root->Contains(page.element); });
    for (const Page& page : embedded_) {
        add(page.element);
    }
    return handlers;
}

void CBaseHandler::Refresh() {
    for (IHandler* handler : ChildHandlers()) {
        handler->Refresh();
    }
    Redraw(RootElement());
}

void CBaseHandler::Broadcast(int code) {
    for (IHandler* handler : ChildHandlers()) {
        handler->Broadcast(code);
    }
}

IHandler* CBaseHandler::FindChildPage(const std::wstring& name) {
    auto named = [&name](const Page& page) { return page.name == name; };
    // Searches the current page, then the cache, then the embedded pages, then each child handler
    // recursively; the first match wins.
    if (CurrentPage() && currentName_ == name) {
        return HandlerOfPage(current_);
    }
    if (CLayerWnd* cached = FindCached(name)) {
        return HandlerOfPage(cached);
    }
    CLayerWnd* root = RootElement();
    const auto embedded = std::find_if(embedded_.begin(), embedded_.end(), named);
    if (embedded != embedded_.end() && root && root->Contains(embedded->element)) {
        return HandlerOfPage(embedded->element);
    }
    for (IHandler* child : ChildHandlers()) {
        if (IHandler* found = child->FindChildPage(name)) {
            return found;
        }
    }
    return nullptr;
}

// ---- messages and search ----

void CBaseHandler::ShowNetworkError(int resultCode) {
    const ResultMessageKeys keys = ResultMessageKeysFor(resultCode);
    std::optional<std::wstring> text;
    // A result without a text key shows only its title, in the single-message style; a result with
    // one shows both title and text.
    if (keys.textKey) {
        text = LookUpText(keys.textKey);
    }
    ShowMessage(text ? kStyleTitleAndText : kStyleMessage, LookUpText(keys.titleKey), text,
                kTypeError);
}

void CBaseHandler::HideException() {
    // The handler's own exception panel is hidden if it has one. Otherwise the request goes to the
    // main handler, unless this is the main handler, so the request cannot loop back to itself.
    if (CLayerWnd* panel = FindElement(kExceptionPanel)) {
        panel->SetVisible(false);
        return;
    }
    IHandlerEnvironment* environment = Environment();
    IHandler* main = environment ? environment->MainHandler() : nullptr;
    if (main && main != this) {
        main->HideException();
    }
}

void CBaseHandler::Search() {
    auto* box = FindControl<CxSkinTextBox>(kSearchBox);
    const std::wstring key = box ? box->GetText() : std::wstring();
    // A missing or empty search box shows an error and navigates nowhere.
    if (key.empty()) {
        ShowMessage(kStyleMessage, LookUpText(L"ml_Error_Empty_Search_Key"), std::nullopt,
                    kTypeError);
        return;
    }
    IHandlerEnvironment* environment = Environment();
    IHandler* main = environment ? environment->MainHandler() : nullptr;
    (main ? main : this)->NavigateWithSearch(kSearchPage, key);
}

void CBaseHandler::OnContextMenu(const std::wstring& name) {
    // Only text boxes get the menu; other controls are ignored.
    if (auto* box = FindControl<CxSkinTextBox>(name)) {
        textBoxMenu_.Open(*box);
    }
}

void CBaseHandler::OnEnter(const std::wstring& name, const std::wstring&) {
    if (name == kSearchBox) {
        Search();
    }
}
